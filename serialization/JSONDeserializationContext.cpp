/*
 * Walks a parsed JSON tree with a cursor made of the current node, its container kind and the
 * index of its next item. begin saves the enclosing cursor on containerStack_ and moves into a
 * child, and end restores it, so the calls must pair by kind. Value reads go through locate, which
 * takes array elements in order and object members by key, and then check the node's type and, for
 * integers and floats, its range. Failures go to fail, which records them and may throw. Strings
 * returned point into the tree, and blobs into blobs_.
 */
#include "serialization/JSONDeserializationContext.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "framework/Base64.h"
#include "framework/IOUtilities.h"
#include "serialization/JSONParser.h"

namespace {

// The largest doubles below 2^63 and 2^64: the inclusive upper bounds of the 64-bit ranges.
const double maximumInt64 = std::nextafter(0x1p63, 0.0);
// Converting the integer maximum itself would round up to 2^64; a number equal to that would then
// pass the range check and overflow the cast.
const double maximumUInt64 = std::nextafter(0x1p64, 0.0);

// Reads a 64-bit integer from a string that is entirely one decimal integer (optionally after
// white space and a sign, as the formatted-input conversions accept). Nothing when the string
// holds anything else; `outOfRange` tells a well-formed integer that does not fit.
template <class Integer>
std::optional<Integer> parseDecimal(std::string_view text, bool& outOfRange) {
    outOfRange = false;
    size_t index = 0;
    // strchr also matches the zero that ends its list, so a zero character in the text has to be
    // excluded separately.
    while (index < text.size() && std::strchr(" \t\n\v\f\r", text[index]) != nullptr &&
           text[index] != '\0') {
        index++;
    }
    bool negative = false;
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
        negative = text[index] == '-';
        index++;
    }
    std::string_view digits = text.substr(index);
    // A lone sign, a second sign, a fraction, an exponent or trailing white space gives nothing
    // here. With digits alone left, from_chars can fail only because the number is too large for
    // 64 bits.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        outOfRange = true;
        return std::nullopt;
    }
    if constexpr (std::is_signed_v<Integer>) {
        // The negative side reaches one further: 9223372036854775808 is accepted only after a
        // minus sign.
        uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
        if (magnitude > limit) {
            outOfRange = true;
            return std::nullopt;
        }
        // Taking one off before the conversion keeps the magnitude 2^63 within int64_t: it becomes
        // -9223372036854775807, and the final -1 gives the minimum. For "-0" the subtraction wraps
        // round to -1 as int64_t, which yields 1 - 1 = 0.
        return negative ? static_cast<Integer>(-static_cast<int64_t>(magnitude - 1) - 1)
                        : static_cast<Integer>(magnitude);
    } else {
        // "-0" is still zero, so it is accepted for an unsigned type; any other negative value is
        // out of range.
        if (negative && magnitude != 0) {
            outOfRange = true;
            return std::nullopt;
        }
        return static_cast<Integer>(magnitude);
    }
}

// The member name of an object's subitem (a tree built by hand may lack one).
const char* keyOf(const JSONNode& member) {
    return member.key ? member.key->c_str() : "";
}

// A key as a reason names it: "key" in quotes, or "element" for an array's.
std::string named(const char* key) {
    return key != nullptr ? "\"" + std::string(key) + "\"" : std::string("an element");
}

// The articles let the words fit after "is" and "not" in a reason, as in: "speed" is a string, not
// a number.
const char* typeName(JSONNodeType type) {
    switch (type) {
        case JSON_TYPE_OBJECT:
            return "an object";
        case JSON_TYPE_ARRAY:
            return "an array";
        case JSON_TYPE_STRING:
            return "a string";
        case JSON_TYPE_NUMBER:
            return "a number";
        case JSON_TYPE_BOOLEAN:
            return "true or false";
        default:
            return "null";
    }
}

// Why a file could not be read as JSON: the file missing or unreadable, or where its text is
// not JSON.
std::string parseFailure(const JSONParseError& error) {
    // These two failures have no position in the text, so the description stands alone.
    if (error.code == JSON_PARSE_ERROR_FILE_NOT_FOUND ||
        error.code == JSON_PARSE_ERROR_OUT_OF_MEMORY) {
        return error.description;
    }
    return std::string(error.description) + " at line " + std::to_string(error.lineIndex + 1) +
           ", column " + std::to_string(error.lineCharIndex + 1);
}

// Tells whether a value comes back unchanged from a double. The maximum rounds up to 2^63, which
// cannot be cast back, so the bound is tested before the cast. 9007199254740992 survives;
// 9007199254740993 rounds to its neighbour and does not.
bool survivesDouble(int64_t value) {
    double number = static_cast<double>(value);
    return number < 0x1p63 && static_cast<int64_t>(number) == value;
}

bool survivesDouble(uint64_t value) {
    double number = static_cast<double>(value);
    return number < 0x1p64 && static_cast<uint64_t>(number) == value;
}

}  // namespace

std::unique_ptr<JSONDeserializationContext> JSONDeserializationContext::createWithFile(
    const std::string& path) {
    JSONParseError error;
    // Successful calls do not reset errno, so it is cleared to keep an earlier operation's error
    // from being mixed up with this load's.
    errno = 0;
    auto context = std::make_unique<JSONDeserializationContext>(JSONParser::loadFile(path, &error));
    // The constructor has already set the status for a null tree but knows no cause; the reason is
    // added here, where the parse error is still at hand.
    if (context->status != SERIALIZATION_ERROR_OK) {
        if (error.code == JSON_PARSE_ERROR_FILE_NOT_FOUND) {
            context->failureReason = readFailure(JSONParser::MAX_FILE_SIZE);
        } else {
            context->failureReason = parseFailure(error);
        }
    }
    return context;
}

std::unique_ptr<JSONDeserializationContext> JSONDeserializationContext::openResourceFile(
    const char* path) {
    std::unique_ptr<JSONDeserializationContext> context = createWithFile(path);
    if (context->status != SERIALIZATION_ERROR_OK) {
        std::fprintf(stderr, "Error: Couldn't load %s as a json file (error %s)\n", path,
                     context->statusText().c_str());
        return nullptr;
    }
    return context;
}

std::unique_ptr<JSONDeserializationContext> JSONDeserializationContext::createWithString(
    std::string_view text) {
    JSONParseError error;
    auto context =
        std::make_unique<JSONDeserializationContext>(JSONParser::loadString(text, &error));
    if (context->status != SERIALIZATION_ERROR_OK) {
        context->failureReason = parseFailure(error);
    }
    return context;
}

std::unique_ptr<JSONDeserializationContext> JSONDeserializationContext::createWithJSONNode(
    const JSONNode* root) {
    return std::make_unique<JSONDeserializationContext>(root != nullptr ? root->copy() : nullptr);
}

// Takes over the tree, which is not altered afterwards, so node pointers and strings taken from it
// hold for the reader's lifetime. The status is set directly instead of through fail, which leaves
// failureReason empty for the factories to fill.
JSONDeserializationContext::JSONDeserializationContext(std::unique_ptr<JSONNode> root)
    : rootNode_(std::move(root)) {
    if (!rootNode_) {
        status = JSON_SERIALIZATION_ERROR_INVALID_JSON;
    }
}

const char* JSONDeserializationContext::errorString(int32_t code) const {
    return JSONSerialization::errorString(code);
}

std::string JSONDeserializationContext::where() const {
    // An empty stack means that at most the top-level container is open, and that one has no name.
    if (currentNode_ == nullptr || containerStack_.empty()) {
        return "";
    }
    // Each open container was entered from the enclosing one at nextIndex - 1.
    std::string path;
    // The stack runs from the outermost container inwards. For a structure opened as the third
    // element of the root's "enemies", it holds the root, saved at that member's index + 1, and
    // the array, saved at 3, which gives "enemies[2]".
    for (size_t level = 0; level < containerStack_.size(); level++) {
        const OpenContainer& enclosing = containerStack_[level];
        const size_t index = enclosing.nextIndex - 1;
        if (enclosing.node->type == JSON_TYPE_ARRAY) {
            path += "[" + std::to_string(index) + "]";
        } else if (index < enclosing.node->subitems.size()) {
            path += (path.empty() ? "" : ".") + std::string(keyOf(enclosing.node->subitems[index]));
        }
    }
    return " in " + path;
}

const JSONNode* JSONDeserializationContext::locate(const char* key, size_t* outIndex) {
    if (!rootNode_) {
        fail(JSON_SERIALIZATION_ERROR_INVALID_JSON);
        return nullptr;
    }
    // currentNode_ still points at the root after the top-level container is closed, so finished_
    // has to be tested as well.
    if (currentNode_ == nullptr || finished_) {
        fail(SERIALIZATION_ERROR_NO_CONTAINER_STARTED);
        return nullptr;
    }
    const std::vector<JSONNode>& items = currentNode_->subitems;
    if (currentNode_->type == JSON_TYPE_ARRAY) {
        // The element is used up even if the caller then rejects its type or range, so the next
        // read moves on to the following one.
        size_t index = nextIndex_++;
        if (index >= items.size()) {
            fail(SERIALIZATION_ERROR_END_OF_CONTAINER, "too few elements" + where());
            return nullptr;
        }
        if (outIndex != nullptr) {
            *outIndex = index;
        }
        return &items[index];
    }
    if (key == nullptr) {
        fail(SERIALIZATION_ERROR_NULL_KEY);
        return nullptr;
    }
    // Keys handed out by readNextDictionaryKey are the members' own texts: try addresses first.
    size_t found = JSON_SUBITEM_NOT_FOUND;
    // Where a dictionary holds the same name twice, the address picks out the very member whose
    // key was handed out, which a comparison of texts could not do.
    for (size_t index = 0; index < items.size(); index++) {
        if (keyOf(items[index]) == key) {
            found = index;
            break;
        }
    }
    if (found == JSON_SUBITEM_NOT_FOUND) {
        found = currentNode_->subitemIndexForKey(key);
    }
    if (found == JSON_SUBITEM_NOT_FOUND) {
        fail(SERIALIZATION_ERROR_KEY_NOT_FOUND, "missing " + named(key) + where());
        return nullptr;
    }
    if (outIndex != nullptr) {
        *outIndex = found;
    }
    return &items[found];
}

const JSONNode* JSONDeserializationContext::locateOfType(const char* key, JSONNodeType type) {
    const JSONNode* node = locate(key);
    // A null node has already had its failure recorded by locate; testing it again would overwrite
    // that code.
    if (node != nullptr && node->type != type) {
        fail(SERIALIZATION_ERROR_INCORRECT_TYPE,
             named(key) + " is " + typeName(node->type) + ", not " + typeName(type) + where());
        return nullptr;
    }
    return node;
}

const JSONNode* JSONDeserializationContext::begin(const char* key, JSONContainerType kind) {
    if (!rootNode_) {
        fail(JSON_SERIALIZATION_ERROR_INVALID_JSON);
        return nullptr;
    }
    if (finished_) {
        fail(SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS);
        return nullptr;
    }
    // Structures and dictionaries are both JSON objects, so the kind is kept beside the node: end
    // and the dictionary key calls can tell them apart only by it.
    JSONNodeType type = kind == CONTAINER_TYPE_ARRAY ? JSON_TYPE_ARRAY : JSON_TYPE_OBJECT;
    // With no container open yet, the root itself is opened and the key is ignored.
    const JSONNode* node = rootNode_.get();
    size_t index = 0;
    if (currentNode_ != nullptr) {
        node = locate(key, &index);
        if (node == nullptr) {
            return nullptr;
        }
    }
    if (node->type != type) {
        fail(SERIALIZATION_ERROR_INCORRECT_TYPE,
             (currentNode_ != nullptr ? named(key) : std::string("the document")) + " is " +
                 typeName(node->type) + ", not " + typeName(type) + where());
        return nullptr;
    }
    // The cursor moves only after the type check, so a refused begin leaves the enclosing
    // container current.
    if (currentNode_ != nullptr) {
        // Saving index + 1 makes an enclosing array resume after this child. In a dictionary it
        // also moves the walk over the keys: once member 2 has been opened and closed,
        // readNextDictionaryKey gives member 3, wherever the walk stood before.
        containerStack_.push_back({currentNode_, index + 1, currentContainerType_});
    }
    currentNode_ = node;
    currentContainerType_ = kind;
    nextIndex_ = 0;

    // Sorting brings equal names together, so one pass over neighbours finds a repeat. The views
    // borrow the tree's strings, and a member without a key counts as an empty name. Dictionaries
    // skip this check and may repeat names.
    if (kind == CONTAINER_TYPE_STRUCTURE) {
        std::vector<std::string_view> names;
        names.reserve(node->subitems.size());
        for (const JSONNode& member : node->subitems) {
            names.push_back(member.key ? std::string_view(*member.key) : std::string_view());
        }
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
            // By now the cursor is inside the structure, so where() names the structure itself,
            // which stays open despite the failure.
            fail(JSON_SERIALIZATION_ERROR_DUPLICATE_STRUCTURE_KEY, "a key appears twice" + where());
        }
    }
    return node;
}

void JSONDeserializationContext::end(JSONContainerType kind) {
    if (!rootNode_) {
        fail(JSON_SERIALIZATION_ERROR_INVALID_JSON);
        return;
    }
    // An empty stack is normal while the top-level container is open; it is an underflow only
    // before the first begin or after the last end.
    if (containerStack_.empty() && (currentNode_ == nullptr || finished_)) {
        fail(SERIALIZATION_ERROR_CONTAINER_UNDERFLOW);
        return;
    }
    // After this failure, or the one for unread elements, the container is still open and the
    // cursor unchanged.
    if (currentContainerType_ != kind) {
        fail(SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH);
        return;
    }
    // nextIndex_ counts the elements taken: after three reads from an array of four, 3 < 4 fails
    // here. An index that ran past the end does not fail again.
    if (kind == CONTAINER_TYPE_ARRAY && nextIndex_ < currentNode_->subitems.size()) {
        fail(JSON_SERIALIZATION_ERROR_UNREAD_ARRAY_ELEMENTS, "unexpected elements" + where());
        return;
    }
    if (containerStack_.empty()) {
        finished_ = true;
        return;
    }
    // This is a reference into the stack, so its fields must be copied out before pop_back
    // destroys the entry.
    const OpenContainer& enclosing = containerStack_.back();
    currentNode_ = enclosing.node;
    nextIndex_ = enclosing.nextIndex;
    currentContainerType_ = enclosing.kind;
    containerStack_.pop_back();
}

void JSONDeserializationContext::beginStructure(const char* key) {
    begin(key, CONTAINER_TYPE_STRUCTURE);
}

size_t JSONDeserializationContext::beginDictionary(const char* key) {
    // Zero stands for an empty container as well as for a failure; only status tells the two
    // apart.
    const JSONNode* node = begin(key, CONTAINER_TYPE_DICTIONARY);
    return node != nullptr ? node->count() : 0;
}

size_t JSONDeserializationContext::beginArray(const char* key) {
    const JSONNode* node = begin(key, CONTAINER_TYPE_ARRAY);
    return node != nullptr ? node->count() : 0;
}

void JSONDeserializationContext::endStructure() {
    end(CONTAINER_TYPE_STRUCTURE);
}

void JSONDeserializationContext::endDictionary() {
    end(CONTAINER_TYPE_DICTIONARY);
}

void JSONDeserializationContext::endArray() {
    end(CONTAINER_TYPE_ARRAY);
}

bool JSONDeserializationContext::readBoolean(const char* key) {
    const JSONNode* node = locateOfType(key, JSON_TYPE_BOOLEAN);
    return node != nullptr && node->boolean;
}

double JSONDeserializationContext::readNumber(const char* key, double minimum, double maximum) {
    const JSONNode* node = locateOfType(key, JSON_TYPE_NUMBER);
    if (node == nullptr) {
        return 0.0;
    }
    // The negated form also refuses a NaN, for which both comparisons are false. The test comes
    // before any fraction is cut: for an int8_t, 126.9 passes and becomes 126, while 127.5 is
    // refused.
    if (!(node->number >= minimum && node->number <= maximum)) {
        // Each number takes at most 16 characters, as in -1.23456789e+308, and the fixed words
        // take 18, so the text fits.
        char range[96];
        std::snprintf(range, sizeof range, " is %.9g, outside %.9g to %.9g", node->number, minimum,
                      maximum);
        fail(SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE, named(key) + range + where());
        return 0.0;
    }
    return node->number;
}

// Exact even for int64_t, whose minimum is a power of two.
template <class Integer>
static double lowest() {
    return static_cast<double>(std::numeric_limits<Integer>::min());
}

// Used only for types of up to 32 bits, whose maximum a double holds exactly; the 64-bit readers
// pass their own bounds.
template <class Integer>
static double highest() {
    return static_cast<double>(std::numeric_limits<Integer>::max());
}

// This and the narrow readers below rely on readNumber for the range, because casting a double
// that does not fit the integer type is undefined.
int8_t JSONDeserializationContext::readInt8(const char* key) {
    return static_cast<int8_t>(readNumber(key, lowest<int8_t>(), highest<int8_t>()));
}

uint8_t JSONDeserializationContext::readUInt8(const char* key) {
    return static_cast<uint8_t>(readNumber(key, 0.0, highest<uint8_t>()));
}

int16_t JSONDeserializationContext::readInt16(const char* key) {
    return static_cast<int16_t>(readNumber(key, lowest<int16_t>(), highest<int16_t>()));
}

uint16_t JSONDeserializationContext::readUInt16(const char* key) {
    return static_cast<uint16_t>(readNumber(key, 0.0, highest<uint16_t>()));
}

int32_t JSONDeserializationContext::readInt32(const char* key) {
    return static_cast<int32_t>(readNumber(key, lowest<int32_t>(), highest<int32_t>()));
}

uint32_t JSONDeserializationContext::readUInt32(const char* key) {
    return static_cast<uint32_t>(readNumber(key, 0.0, highest<uint32_t>()));
}

template <class Integer>
Integer JSONDeserializationContext::readWideInteger(const char* key, double maximum) {
    // Two node types are acceptable here, so the type is tested below instead of by locateOfType.
    const JSONNode* node = locate(key);
    if (node == nullptr) {
        return 0;
    }
    if (node->type == JSON_TYPE_NUMBER) {
        if (!(node->number >= lowest<Integer>() && node->number <= maximum)) {
            fail(SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE);
            return 0;
        }
        return static_cast<Integer>(node->number);
    }
    if (node->type == JSON_TYPE_STRING) {
        bool outOfRange = false;
        std::optional<Integer> value = parseDecimal<Integer>(node->string, outOfRange);
        // A string is taken only where a number would lose digits: "9007199254740993" is read,
        // while "5" ends in the type failure below.
        if (value && !survivesDouble(*value)) {
            return *value;
        }
        // A whole number too large for the type is reported as such; any other refused string
        // falls through to the type failure.
        if (outOfRange) {
            fail(SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE);
            return 0;
        }
    }
    fail(SERIALIZATION_ERROR_INCORRECT_TYPE);
    return 0;
}

int64_t JSONDeserializationContext::readInt64(const char* key) {
    return readWideInteger<int64_t>(key, maximumInt64);
}

uint64_t JSONDeserializationContext::readUInt64(const char* key) {
    return readWideInteger<uint64_t>(key, maximumUInt64);
}

float JSONDeserializationContext::readFloat(const char* key) {
    // The bounds are the largest finite float, so 1e39 fails as out of range instead of turning
    // into infinity.
    return static_cast<float>(readNumber(key, -3.4028234663852886e38, 3.4028234663852886e38));
}

double JSONDeserializationContext::readDouble(const char* key) {
    const JSONNode* node = locateOfType(key, JSON_TYPE_NUMBER);
    return node != nullptr ? node->number : 0.0;
}

int32_t JSONDeserializationContext::readEnumeration(const char* key, EnumerationNames pairs) {
    const JSONNode* node = locateOfType(key, JSON_TYPE_STRING);
    if (node == nullptr) {
        return 0;
    }
    bool found = false;
    int32_t result = 0;
    // The loop goes on after a match so that the whole table is checked: a repeated value or name
    // in `pairs` fails the read whichever name the document holds.
    for (size_t index = 0; index < pairs.size(); index++) {
        for (size_t earlier = 0; earlier < index; earlier++) {
            if (pairs[index].value == pairs[earlier].value) {
                fail(SERIALIZATION_ERROR_DUPLICATE_ENUM_VALUE);
                return 0;
            }
            if (std::strcmp(pairs[index].name, pairs[earlier].name) == 0) {
                fail(SERIALIZATION_ERROR_DUPLICATE_ENUM_NAME);
                return 0;
            }
        }
        if (!found && node->string == pairs[index].name) {
            found = true;
            result = pairs[index].value;
        }
    }
    if (!found) {
        fail(SERIALIZATION_ERROR_ENUM_NOT_NAMED,
             "unknown value \"" + node->string + "\" for " + named(key) + where());
        return 0;
    }
    return result;
}

uint64_t JSONDeserializationContext::readBitfield(const char* key, unsigned width, BitNames names) {
    const JSONNode* node = locateOfType(key, JSON_TYPE_ARRAY);
    if (node == nullptr) {
        return 0;
    }
    const std::vector<JSONNode>& elements = node->subitems;
    if (elements.size() > width) {
        fail(JSON_SERIALIZATION_ERROR_BITFIELD_ARRAY_TOO_LONG);
        return 0;
    }
    for (size_t index = 0; index < elements.size(); index++) {
        if (elements[index].type != JSON_TYPE_STRING) {
            fail(SERIALIZATION_ERROR_INCORRECT_TYPE);
            return 0;
        }
        // Repeats are looked for among the elements themselves, before any name is matched, so a
        // repeated unknown name also reports a duplicate.
        for (size_t earlier = 0; earlier < index; earlier++) {
            if (elements[index].string == elements[earlier].string) {
                fail(SERIALIZATION_ERROR_DUPLICATE_BIT);
                return 0;
            }
        }
    }
    // Names beyond the width have no bit to stand for and are not matched. The limit also keeps
    // the shift below 64.
    size_t nameCount = std::min<size_t>(names.size(), width);
    uint64_t bits = 0;
    size_t matchedElements = 0;
    for (const JSONNode& element : elements) {
        bool matched = false;
        // There is no early exit, so a name listed twice sets both bits: "x" against a, x, x gives
        // 2 | 4 = 6.
        for (size_t bit = 0; bit < nameCount; bit++) {
            if (element.string == names[bit]) {
                bits |= uint64_t{1} << bit;
                matched = true;
            }
        }
        // Elements are counted, not bits, so one that matched two names cannot make up for one
        // that matched none.
        matchedElements += matched ? 1 : 0;
    }
    // Unlike the checks above, this one still returns the bits that matched: "b" and "z" against
    // the names a, b give 2 along with the failure.
    if (matchedElements < elements.size()) {
        fail(SERIALIZATION_ERROR_UNNAMED_BIT);
    }
    return bits;
}

// The casts in these wrappers lose nothing, as readBitfield sets no bit at or above the width it
// is given.
uint8_t JSONDeserializationContext::readBitfield8(const char* key, BitNames names) {
    return static_cast<uint8_t>(readBitfield(key, 8, names));
}

uint16_t JSONDeserializationContext::readBitfield16(const char* key, BitNames names) {
    return static_cast<uint16_t>(readBitfield(key, 16, names));
}

uint32_t JSONDeserializationContext::readBitfield32(const char* key, BitNames names) {
    return static_cast<uint32_t>(readBitfield(key, 32, names));
}

uint64_t JSONDeserializationContext::readBitfield64(const char* key, BitNames names) {
    return readBitfield(key, 64, names);
}

const char* JSONDeserializationContext::readString(const char* key) {
    const JSONNode* node = locateOfType(key, JSON_TYPE_STRING);
    // Null means failure; an empty string in the document gives a pointer to an empty text.
    return node != nullptr ? node->string.c_str() : nullptr;
}

const uint8_t* JSONDeserializationContext::readBlob(const char* key, size_t* outLength) {
    const JSONNode* node = locateOfType(key, JSON_TYPE_STRING);
    if (node == nullptr) {
        return nullptr;
    }
    const std::string& text = node->string;
    // The first call has no buffer and only yields the decoded length; the second fills a block of
    // that size.
    size_t length = decodeBase64(text.data(), text.size(), nullptr, 0);
    // An empty blob still gets one byte, so its pointer is not null and cannot be mistaken for a
    // failure.
    auto block = std::make_unique<uint8_t[]>(std::max<size_t>(length, 1));
    decodeBase64(text.data(), text.size(), block.get(), length);
    if (outLength != nullptr) {
        *outLength = length;
    }
    // Growing the vector moves the owning pointers but not the blocks, so blobs handed out earlier
    // stay where they are.
    blobs_.push_back(std::move(block));
    return blobs_.back().get();
}

const char* JSONDeserializationContext::readNextDictionaryKey() {
    if (!rootNode_) {
        fail(JSON_SERIALIZATION_ERROR_INVALID_JSON);
        return nullptr;
    }
    if (currentNode_ == nullptr || finished_) {
        fail(SERIALIZATION_ERROR_NO_CONTAINER_STARTED);
        return nullptr;
    }
    if (currentContainerType_ != CONTAINER_TYPE_DICTIONARY) {
        fail(SERIALIZATION_ERROR_INVALID_OPERATION);
        return nullptr;
    }
    // Running past the last key is a failure, not a quiet end, so callers should bound their loop
    // by the count from beginDictionary.
    if (nextIndex_ >= currentNode_->subitems.size()) {
        fail(SERIALIZATION_ERROR_END_OF_CONTAINER);
        return nullptr;
    }
    // Reading a plain value by key leaves nextIndex_ alone, so values can be read between calls
    // without disturbing the walk.
    return keyOf(currentNode_->subitems[nextIndex_++]);
}

bool JSONDeserializationContext::hasDictionaryKey(const char* key) {
    if (!rootNode_) {
        fail(JSON_SERIALIZATION_ERROR_INVALID_JSON);
        return false;
    }
    if (currentNode_ == nullptr || finished_) {
        fail(SERIALIZATION_ERROR_NO_CONTAINER_STARTED);
        return false;
    }
    if (currentContainerType_ != CONTAINER_TYPE_DICTIONARY) {
        fail(SERIALIZATION_ERROR_INVALID_OPERATION);
        return false;
    }
    if (key == nullptr) {
        fail(SERIALIZATION_ERROR_NULL_KEY);
        return false;
    }
    // A missing key is an answer here and leaves status untouched, whereas reading an absent
    // member fails; optional members are therefore tested first.
    return currentNode_->subitemIndexForKey(key) != JSON_SUBITEM_NOT_FOUND;
}
