/*
 * Turns JSON text into a JSONNode tree. loadString drops a leading byte-order mark and hands the
 * text to parseDocument, which asks a Tokenizer for one token at a time and adds each value to the
 * innermost open container; loadFile reads a file's bytes and goes the same way. The tokenizer
 * only finds where strings and numbers begin and end, so their contents are converted afterwards
 * by unescapeJSONString and convertNumber. Parsing stops at the first error, which fillError
 * records as a position, a code and a message, and the partial tree is discarded.
 */
#include "serialization/JSONParser.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <locale.h>

#include "framework/IOUtilities.h"
#include "framework/UTFUtilities.h"

namespace {

// The literals, strings and numbers are whole tokens, so the parser never looks at single
// characters. UNREADABLE stands for anything that starts no token or breaks off inside one.
enum class Token {
    OPEN_BRACKET,
    CLOSE_BRACKET,
    OPEN_BRACE,
    CLOSE_BRACE,
    COLON,
    COMMA,
    NULL_LITERAL,
    TRUE_LITERAL,
    FALSE_LITERAL,
    STRING,
    NUMBER,
    END_OF_INPUT,
    UNREADABLE,
};

// These four bytes are the only white space JSON allows between tokens; a library test such as
// isspace would accept more and depend on the locale.
bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the text one token at a time. After next(), `start` is where the token begins and
// `position` is just after it; a string token's contents lie between contentStart and
// contentEnd. An unreadable token that ran into the end of the text (an unterminated string,
// a number cut short) sets `reachedEnd`: the document is truncated rather than wrong.
class Tokenizer {
  public:
    // Keeps only a view, so the text must outlive the tokenizer.
    explicit Tokenizer(std::string_view text) : text_(text) {}

    Token type = Token::END_OF_INPUT;
    size_t start = 0;
    size_t position = 0;
    size_t contentStart = 0;
    size_t contentEnd = 0;
    bool reachedEnd = false;

    // Classifies the next token by its first character. An unreadable token leaves `position` at
    // its start, so calling next() again would find it again; the parser therefore has to stop
    // there.
    void next() {
        while (position < text_.size() && isWhiteSpace(text_[position])) {
            position++;
        }
        start = position;
        // Cleared for each token, so that the flag describes the current token only.
        reachedEnd = false;
        if (position >= text_.size()) {
            type = Token::END_OF_INPUT;
            return;
        }
        switch (text_[position]) {
            case '[':
                single(Token::OPEN_BRACKET);
                return;
            case ']':
                single(Token::CLOSE_BRACKET);
                return;
            case '{':
                single(Token::OPEN_BRACE);
                return;
            case '}':
                single(Token::CLOSE_BRACE);
                return;
            case ':':
                single(Token::COLON);
                return;
            case ',':
                single(Token::COMMA);
                return;
            case 'n':
                literal("null", Token::NULL_LITERAL);
                return;
            case 't':
                literal("true", Token::TRUE_LITERAL);
                return;
            case 'f':
                literal("false", Token::FALSE_LITERAL);
                return;
            case '"':
                string();
                return;
            default:
                if (text_[position] == '-' || isDigit(text_[position])) {
                    number();
                } else {
                    type = Token::UNREADABLE;
                }
                return;
        }
    }

    std::string_view tokenText() const { return text_.substr(start, position - start); }
    // Meaningful only while the current token is a string: other tokens leave the content bounds
    // of the last string in place.
    std::string_view content() const {
        return text_.substr(contentStart, contentEnd - contentStart);
    }

  private:
    void single(Token token) {
        type = token;
        position++;
    }

    void literal(std::string_view letters, Token token) {
        // substr shortens itself at the end of the text, so a cut-off "nul" compares unequal
        // without reading past the end. What follows the letters is not examined: in "nullx" the x
        // becomes the next token and fails there.
        if (text_.substr(position, letters.size()) == letters) {
            type = token;
            position += letters.size();
        } else {
            type = Token::UNREADABLE;
        }
    }

    // Looks for the closing quote without decoding anything. For the text "a\"b" with its quotes,
    // the escaped quote is skipped, the quote at offset 6 - 1 = 5 closes the string, and the
    // contents span offsets 1 to 5, escapes included.
    void string() {
        size_t index = position + 1;
        while (index < text_.size()) {
            // Without the cast, bytes of 0x80 and up could be negative and be taken for control
            // bytes below.
            unsigned char c = static_cast<unsigned char>(text_[index]);
            if (c == '"') {
                type = Token::STRING;
                contentStart = position + 1;
                contentEnd = index;
                position = index + 1;
                return;
            }
            if (c == '\\') {
                // Steps over the escaped byte too, so an escaped quote does not end the string and
                // an escaped backslash does not escape what follows it. This may move past the end
                // of the text, which the loop condition then catches.
                index += 2;
            } else if (c < 0x20 && c != '\t') {
                // A raw control byte is malformed wherever it stands, so reachedEnd stays false.
                // Tab is let through because the emitter writes it raw.
                type = Token::UNREADABLE;
                return;
            } else {
                index++;
            }
        }
        type = Token::UNREADABLE;
        reachedEnd = true;
    }

    // Skips one or more digits from `index`; false when there is none.
    bool digits(size_t& index) {
        // Only running out of text counts as truncation: "1." at the end sets reachedEnd, while
        // "1.x" is simply wrong.
        if (index >= text_.size()) {
            reachedEnd = true;
            return false;
        }
        if (!isDigit(text_[index])) {
            return false;
        }
        while (index < text_.size() && isDigit(text_[index])) {
            index++;
        }
        return true;
    }

    void number() {
        // Assumed unreadable until the whole number has been checked, so every early return below
        // reports failure with `position` unmoved.
        type = Token::UNREADABLE;
        size_t index = position;
        if (text_[index] == '-') {
            index++;
        }
        // A leading zero must be the whole integer part. In "012" only the 0 is taken here, and
        // the check of the following character then rejects the number.
        if (index < text_.size() && text_[index] == '0') {
            index++;
        } else if (!digits(index)) {
            return;
        }
        if (index < text_.size() && text_[index] == '.') {
            index++;
            if (!digits(index)) {
                return;
            }
        }
        if (index < text_.size() && (text_[index] == 'e' || text_[index] == 'E')) {
            index++;
            if (index < text_.size() && (text_[index] == '+' || text_[index] == '-')) {
                index++;
            }
            if (!digits(index)) {
                return;
            }
        }
        // Rejects a number that runs straight into more number-like characters, such as "1.2.3" or
        // "1-2", instead of splitting it in two. Any other follower is left for the next token.
        if (index < text_.size()) {
            char after = text_[index];
            if (after == '+' || after == '-' || after == '.' || after == 'e' || after == 'E' ||
                isDigit(after)) {
                return;
            }
        }
        type = Token::NUMBER;
        position = index;
    }

    std::string_view text_;
};

// The standard string-to-double conversion, whatever locale the process runs in. Numbers too
// large or too small for a double become infinities or zeros (or subnormals) as strtod makes
// them.
double convertNumber(std::string_view text) {
    // from_chars ignores the locale and needs no terminator, which suits a view into the middle of
    // the document. When the value is out of range it reports an error and leaves `value`
    // untouched, so strtod_l has to supply the infinity or the tiny value; "1e999" takes that
    // path.
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        return value;
    }
    // Created once, on first use, and kept for later calls.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod_l reads up to a terminator, which the view does not have, so the digits are copied.
    std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, cLocale);
}

// Finds the line by scanning from the beginning, a cost paid only on failure, so the tokenizer
// need not count lines. For "{", a line feed, two spaces and x, the x has charIndex 4, lineIndex 1
// and lineCharIndex 2.
void fillError(JSONParseError* error, std::string_view text, size_t charIndex, int32_t code,
               const char* description) {
    if (error == nullptr) {
        return;
    }
    size_t lineStart = 0;
    int32_t line = 0;
    for (size_t index = 0; index < charIndex && index < text.size(); index++) {
        if (text[index] == '\n') {
            line++;
            lineStart = index + 1;
        }
    }
    error->charIndex = charIndex;
    error->lineIndex = line;
    error->lineCharIndex = static_cast<int32_t>(charIndex - lineStart);
    error->code = code;
    // Only the pointer is stored, so the description must outlive the error; the callers here pass
    // string literals.
    error->description = description;
}

// Reads four characters of a \u escape as the formatted-input conversion "%4x" does.
bool readEscapeUnit(std::string_view digits, char16_t& unit) {
    // Four hexadecimal digits are converted directly: "00E9" gives 14 * 16 + 9 = 233. `digits`
    // must hold exactly four characters, since the fallback copies four.
    unsigned int value = 0;
    bool allHex = true;
    for (char c : digits) {
        unsigned int digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned int>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned int>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned int>(c - 'A' + 10);
        } else {
            allHex = false;
            break;
        }
        value = value * 16 + digit;
    }
    // sscanf starts afresh and overwrites the partial value. It is more lenient than the loop:
    // "12zz" gives 0x12 and "0x1F" gives 0x1F, while "zz12" converts nothing and fails.
    if (!allHex) {
        // The fifth byte stays zero and terminates the copy.
        char buffer[5] = {};
        std::memcpy(buffer, digits.data(), 4);
        if (std::sscanf(buffer, "%4x", &value) != 1) {
            return false;
        }
    }
    unit = static_cast<char16_t>(value);
    return true;
}

}  // namespace

std::optional<std::string> unescapeJSONString(std::string_view escaped) {
    std::string result;
    // No escape produces more bytes than it occupies, so this one reservation is enough.
    result.reserve(escaped.size());
    size_t index = 0;
    while (index < escaped.size()) {
        size_t backslash = escaped.find('\\', index);
        if (backslash != index) {
            // Bytes other than the backslash are copied unchanged, a run at a time.
            size_t end = backslash == std::string_view::npos ? escaped.size() : backslash;
            result.append(escaped.substr(index, end - index));
            index = end;
            continue;
        }
        // A backslash with nothing after it escapes nothing. String tokens cannot end this way,
        // but other callers may pass such bytes.
        if (index + 1 >= escaped.size()) {
            return std::nullopt;
        }
        char letter = escaped[index + 1];
        if (letter != 'u') {
            switch (letter) {
                case 'b':
                    result.push_back('\b');
                    break;
                case 'f':
                    result.push_back('\f');
                    break;
                case 'n':
                    result.push_back('\n');
                    break;
                case 'r':
                    result.push_back('\r');
                    break;
                case 't':
                    result.push_back('\t');
                    break;
                default:
                    result.push_back(letter);
                    break;
            }
            index += 2;
            continue;
        }
        std::u16string units;
        while (index + 1 < escaped.size() && escaped[index] == '\\' && escaped[index + 1] == 'u') {
            // An escape takes six bytes: the backslash, the u and four digits. This also
            // guarantees readEscapeUnit its four characters.
            if (escaped.size() - index < 6) {
                return std::nullopt;
            }
            char16_t unit;
            if (!readEscapeUnit(escaped.substr(index + 2, 4), unit)) {
                return std::nullopt;
            }
            units.push_back(unit);
            index += 6;
        }
        if (!utf16StringIsWellFormed(units.data(), units.size())) {
            return std::nullopt;
        }
        result += utf16StringToUTF8String(units.data(), units.size());
    }
    return result;
}

namespace JSONParser {

namespace {

// Keeps the open containers in a vector rather than recursing, so deep nesting uses heap memory
// and not the call stack. Each turn of the loop either closes a container or reads one separator,
// key and value.
std::unique_ptr<JSONNode> parseDocument(std::string_view text, JSONParseError* outError) {
    Tokenizer tokens(text);
    // Returns a null pointer, so a failure can be recorded and returned in one statement.
    auto failAt = [&](size_t charIndex, int32_t code, const char* description) {
        fillError(outError, text, charIndex, code, description);
        return nullptr;
    };

    auto root = std::make_unique<JSONNode>();
    tokens.next();
    if (tokens.type == Token::OPEN_BRACKET) {
        root->type = JSON_TYPE_ARRAY;
    } else if (tokens.type == Token::OPEN_BRACE) {
        root->type = JSON_TYPE_OBJECT;
    } else {
        return failAt(tokens.start, JSON_PARSE_ERROR_ROOT_NOT_FOUND,
                      "Didn't find \"[\" or \"{\" at beginning of document");
    }

    // Only the innermost open container ever grows, so pointers to the enclosing ones stay
    // valid while it is open.
    std::vector<JSONNode*> enclosing;
    JSONNode* current = root.get();
    for (;;) {
        tokens.next();
        bool isObject = current->type == JSON_TYPE_OBJECT;
        Token closing = isObject ? Token::CLOSE_BRACE : Token::CLOSE_BRACKET;
        // Tested before any comma is read, which admits empty containers but not trailing commas:
        // in "[1,]" the bracket after the comma is met where a value is due and fails.
        if (tokens.type == closing) {
            if (enclosing.empty()) {
                break;
            }
            // The closed container is already among its parent's subitems, so going back to the
            // parent is all that is left to do.
            current = enclosing.back();
            enclosing.pop_back();
            continue;
        }

        // Having subitems is what shows that a separator is due, so no separate state is kept. It
        // also holds after a nested container closes, because that container was added to its
        // parent when it opened.
        if (!current->subitems.empty()) {
            if (tokens.type != Token::COMMA) {
                if (tokens.type == Token::END_OF_INPUT) {
                    return failAt(tokens.start, JSON_PARSE_ERROR_UNEXPECTED_EOF,
                                  "Unexpected end of file when seeking comma");
                }
                return failAt(tokens.start, JSON_PARSE_ERROR_UNEXPECTED_TOKEN,
                              "Unexpected token when seeking comma");
            }
            tokens.next();
        } else if (tokens.type == Token::COMMA) {
            return failAt(tokens.start, JSON_PARSE_ERROR_UNEXPECTED_TOKEN,
                          isObject ? "Unexpected comma when seeking key"
                                   : "Unexpected comma when seeking value");
        }

        std::optional<std::string> key;
        if (isObject) {
            if (tokens.type != Token::STRING) {
                // An unterminated key string counts as an unexpected end of file, not as a key of
                // the wrong kind.
                if (tokens.type == Token::END_OF_INPUT || tokens.reachedEnd) {
                    return failAt(tokens.start, JSON_PARSE_ERROR_UNEXPECTED_EOF,
                                  "Unexpected end of file when seeking object key");
                }
                return failAt(tokens.start, JSON_PARSE_ERROR_KEY_NOT_STRING,
                              "Didn't get object key string when expected");
            }
            // The contents must be taken before the tokenizer moves on, as a string value would
            // replace their bounds.
            key = unescapeJSONString(tokens.content());
            if (!key) {
                return failAt(tokens.start, JSON_PARSE_ERROR_INVALID_STRING,
                              "Couldn't unescape key string");
            }
            tokens.next();
            if (tokens.type != Token::COLON) {
                return failAt(tokens.start, JSON_PARSE_ERROR_KEY_WITHOUT_COLON,
                              "Object key not followed by colon");
            }
            tokens.next();
        }

        JSONNode value;
        switch (tokens.type) {
            case Token::NULL_LITERAL:
                value.type = JSON_TYPE_NULL;
                break;
            case Token::TRUE_LITERAL:
            case Token::FALSE_LITERAL:
                value.type = JSON_TYPE_BOOLEAN;
                value.boolean = tokens.type == Token::TRUE_LITERAL;
                break;
            case Token::NUMBER:
                value.type = JSON_TYPE_NUMBER;
                value.number = convertNumber(tokens.tokenText());
                break;
            case Token::STRING: {
                std::optional<std::string> string = unescapeJSONString(tokens.content());
                if (!string) {
                    return failAt(tokens.start, JSON_PARSE_ERROR_INVALID_STRING,
                                  "Couldn't unescape value string");
                }
                value.type = JSON_TYPE_STRING;
                value.string = std::move(*string);
                break;
            }
            case Token::OPEN_BRACKET:
                // Containers are added empty and filled once they are in the tree.
                value.type = JSON_TYPE_ARRAY;
                break;
            case Token::OPEN_BRACE:
                value.type = JSON_TYPE_OBJECT;
                break;
            default:
                if (tokens.type == Token::END_OF_INPUT || tokens.reachedEnd) {
                    return failAt(tokens.start, JSON_PARSE_ERROR_UNEXPECTED_EOF,
                                  "Unexpected end of file when seeking value");
                }
                return failAt(tokens.start, JSON_PARSE_ERROR_UNEXPECTED_TOKEN,
                              "Unexpected token when seeking value");
        }
        // Inside an array the key is absent, and so it stays on the node. Repeated keys are not
        // looked for; each one becomes a member of its own.
        value.key = std::move(key);
        current->subitems.push_back(std::move(value));
        // The tokenizer has not moved since the value was read, so its type still tells whether a
        // container was opened. The pointer is taken only after push_back, which may have
        // relocated the subitems.
        if (tokens.type == Token::OPEN_BRACKET || tokens.type == Token::OPEN_BRACE) {
            enclosing.push_back(current);
            current = &current->subitems.back();
        }
    }

    // Only white space may follow the root's closing bracket.
    tokens.next();
    if (tokens.type != Token::END_OF_INPUT) {
        return failAt(tokens.start, JSON_PARSE_ERROR_UNEXPECTED_TOKEN,
                      "Extra data after expected end of file");
    }
    return root;
}

}  // namespace

std::unique_ptr<JSONNode> loadString(std::string_view text, JSONParseError* outError) {
    // A byte-order mark that an editor put before the document is no part of it; positions
    // count from after it, as the editor shows them.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // The tree is owned by a unique_ptr inside parseDocument, so by the time the handler runs,
    // unwinding has already released the partial tree.
    try {
        return parseDocument(text, outError);
    } catch (const std::bad_alloc&) {
        // A document of many small values takes far more memory than its text.
        if (outError != nullptr) {
            *outError = JSONParseError{};
            outError->code = JSON_PARSE_ERROR_OUT_OF_MEMORY;
            outError->description = "The document needs more memory than there is to read it";
        }
        return nullptr;
    }
}

std::unique_ptr<JSONNode> loadFile(const std::string& path, JSONParseError* outError) {
    std::optional<std::vector<uint8_t>> bytes = readFileLimited(path, MAX_FILE_SIZE);
    if (!bytes) {
        if (outError != nullptr) {
            // The position fields are left as the caller had them, since no text was read to which
            // they could refer.
            outError->code = JSON_PARSE_ERROR_FILE_NOT_FOUND;
            outError->description = "File not found";
        }
        return nullptr;
    }
    // The tree keeps its own copies of keys and strings, so the file's bytes can be released on
    // return.
    return loadString(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                      outError);
}

}  // namespace JSONParser
