/*
 * Turns a JSON tree into compact, single-line or multi-line text and can store that text in a
 * file. writeString checks the root, reserves room from an estimate, then walks the tree with its
 * own stack of containers and positions instead of recursion, so deep nesting costs heap rather
 * than call stack. Strings and keys pass through appendEscaped, numbers through appendNumber. The
 * first error ends the work, discards the partial text and fills the optional error record.
 */
#include "serialization/JSONEmitter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/IOUtilities.h"

namespace {

void appendEscaped(std::string& out, std::string_view bytes) {
    static const char hexDigits[] = "0123456789ABCDEF";
    for (char c : bytes) {
        // Unsigned, so that UTF-8 bytes of 0x80 and above are copied unchanged; as a signed char
        // they would be negative and pass for control characters below 0x20.
        unsigned char byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += '\t';
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += hexDigits[byte >> 4];
                    out += hexDigits[byte & 0xF];
                } else {
                    out += c;
                }
                break;
        }
    }
}

void appendNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "null";
        return;
    }
    // JSON has no infinity, so it is written as a literal beyond the range of a double, which
    // overflows to infinity when converted back.
    if (std::isinf(value)) {
        out += value < 0 ? "-1e999" : "1e999";
        return;
    }
    // The same digits as "%.29g", independent of the process's locale.
    char buffer[64];
    // 29 significant digits exceed the 17 a double needs to be read back exactly, and trailing
    // zeros are dropped: 0.5 gives "0.5" and 3.0 gives "3". The longest result has 36 characters,
    // so it fits the buffer.
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 29);
    out.append(buffer, result.ptr);
}

void appendTabs(std::string& out, size_t count) {
    out.append(count, '\t');
}

// Returns false so that a bool caller can return the call itself; error may be null when no
// details are wanted.
bool fail(JSONEmissionError* error, const JSONNode* node, uint32_t code, const char* description) {
    if (error != nullptr) {
        error->node = node;
        error->code = code;
        error->description = description;
    }
    return false;
}

// About the length of the text: exact for structure, keys and strings without escapes, a
// typical width for numbers. Reserving it up front spares large documents the repeated
// regrowing (and touching of fresh memory) that would otherwise dominate their emission.
size_t estimateLength(const JSONNode& root, JSONEmitterFormat format) {
    bool multiLine = format == JSON_EMITTER_FORMAT_MULTI_LINE;
    size_t length = 0;
    // Containers wait here with their depth; their order does not matter because lengths are only
    // added up. {"a": "b"} in multi-line form counts 4 for the root, 3 for separator and tab, 5
    // for the key and 3 for the value: 15 for a text of 13 characters.
    std::vector<std::pair<const JSONNode*, size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [container, depth] = pending.back();
        pending.pop_back();
        length += 2 + (multiLine ? 2 + depth : 0);
        for (const JSONNode& item : container->subitems) {
            length += 2 + (multiLine ? depth + 1 : 0);
            if (item.key) {
                length += item.key->size() + 4;
            }
            switch (item.type) {
                case JSON_TYPE_STRING:
                    length += item.string.size() + 2;
                    break;
                case JSON_TYPE_OBJECT:
                case JSON_TYPE_ARRAY:
                    pending.push_back({&item, depth + 1});
                    break;
                default:
                    length += 24;
                    break;
            }
        }
    }
    return length;
}

void openContainer(std::string& out, const JSONNode& node, JSONEmitterFormat format) {
    out += node.type == JSON_TYPE_OBJECT ? '{' : '[';
    // The line break is written for an empty container too, which is why the closing step in
    // writeString adds one only after items.
    if (format == JSON_EMITTER_FORMAT_MULTI_LINE) {
        out += '\n';
    }
}

}  // namespace

std::string escapeJSONString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    appendEscaped(out, bytes);
    return out;
}

namespace JSONEmitter {

std::optional<std::string> writeString(const JSONNode& root, JSONEmitterFormat format,
                                       JSONEmissionError* outError) {
    if (root.type != JSON_TYPE_OBJECT && root.type != JSON_TYPE_ARRAY) {
        fail(outError, &root, JSON_EMISSION_ERROR_INVALID_NODE_TYPE, "Invalid root node type");
        return std::nullopt;
    }
    bool multiLine = format == JSON_EMITTER_FORMAT_MULTI_LINE;
    std::string out;
    out.reserve(estimateLength(root, format));
    openContainer(out, root, format);

    struct Level {
        const JSONNode* container;
        size_t index;
    };
    std::vector<Level> stack{{&root, 0}};
    while (!stack.empty()) {
        // Refers into stack, so it must not be used after push_back or pop_back; container and
        // item refer to the tree and stay valid.
        Level& level = stack.back();
        const JSONNode& container = *level.container;
        size_t depth = stack.size() - 1;
        if (level.index == container.subitems.size()) {
            if (multiLine) {
                if (!container.subitems.empty()) {
                    out += '\n';
                }
                appendTabs(out, depth);
            }
            out += container.type == JSON_TYPE_OBJECT ? '}' : ']';
            stack.pop_back();
            continue;
        }

        const JSONNode& item = container.subitems[level.index];
        if (level.index > 0) {
            out += ',';
            if (format == JSON_EMITTER_FORMAT_SINGLE_LINE) {
                out += ' ';
            } else if (multiLine) {
                out += '\n';
            }
        }
        // Advanced before a nested container is pushed: the push may move the stack's storage, and
        // the walk must come back to the next item, not this one.
        level.index++;
        if (multiLine) {
            appendTabs(out, depth + 1);
        }
        if (container.type == JSON_TYPE_OBJECT) {
            // Only members of an object need a key; a key on an array element is ignored.
            if (!item.key) {
                fail(outError, &item, JSON_EMISSION_ERROR_NULL_KEY, "Null key string");
                return std::nullopt;
            }
            out += '"';
            appendEscaped(out, *item.key);
            out += "\":";
            if (format != JSON_EMITTER_FORMAT_COMPACT) {
                out += ' ';
            }
        }
        switch (item.type) {
            case JSON_TYPE_STRING:
                out += '"';
                appendEscaped(out, item.string);
                out += '"';
                break;
            case JSON_TYPE_NUMBER:
                appendNumber(out, item.number);
                break;
            case JSON_TYPE_BOOLEAN:
                out += item.boolean ? "true" : "false";
                break;
            case JSON_TYPE_NULL:
                out += "null";
                break;
            case JSON_TYPE_OBJECT:
            case JSON_TYPE_ARRAY:
                openContainer(out, item, format);
                stack.push_back({&item, 0});
                break;
            default:
                fail(outError, &item, JSON_EMISSION_ERROR_INVALID_NODE_TYPE, "Invalid node type");
                return std::nullopt;
        }
    }
    return out;
}

bool writeFile(const JSONNode& root, JSONEmitterFormat format, const std::string& path,
               JSONEmissionError* outError) {
    std::optional<std::string> text = writeString(root, format, outError);
    if (!text) {
        return false;
    }
    // Reached only with a complete text, so an invalid tree leaves the file at path untouched.
    if (!writeFileSimple(path, text->data(), text->size())) {
        char description[64];
        std::snprintf(description, sizeof description, "writeFileSimple failed with errno %d",
                      errno);
        return fail(outError, &root, JSON_EMISSION_ERROR_WRITE_FAILED, description);
    }
    return true;
}

}  // namespace JSONEmitter
