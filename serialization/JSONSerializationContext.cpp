/*
 * Builds a JSONNode tree from a sequence of begin, write and end calls, then hands it to
 * JSONEmitter or returns a copy. The value writers go through append, which adds to the innermost
 * open container and enforces the key rules. The current container and its kind are held in two
 * fields, and the enclosing ones wait on a stack. Mistakes are reported through fail, and the
 * writeTo calls refuse to produce output unless the status is still OK and the single top-level
 * container has been closed.
 */
#include "serialization/JSONSerializationContext.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "framework/Base64.h"

std::unique_ptr<JSONSerializationContext> JSONSerializationContext::create() {
    return std::make_unique<JSONSerializationContext>();
}

const char* JSONSerializationContext::errorString(int32_t code) const {
    return JSONSerialization::errorString(code);
}

// Returns the stored node so that containers and bitfields can be filled in place, or null after a
// failure. The pointer holds only until the same container gets another subitem, since that may
// move the array's storage. Inside an array the key is ignored.
JSONNode* JSONSerializationContext::append(const char* key, JSONNode node) {
    if (currentNode_ == nullptr) {
        fail(SERIALIZATION_ERROR_NO_CONTAINER_STARTED);
        return nullptr;
    }
    if (currentNode_->type != JSON_TYPE_ARRAY) {
        if (key == nullptr) {
            fail(SERIALIZATION_ERROR_NULL_KEY);
            return nullptr;
        }
        // Structures and dictionaries both become JSON objects, but only a structure refuses a
        // repeated key; a dictionary keeps both members. The search is linear, so writing n
        // members costs on the order of n squared comparisons.
        if (currentContainerType_ == CONTAINER_TYPE_STRUCTURE) {
            for (const JSONNode& member : currentNode_->subitems) {
                // The key can be read without a test because every member of an object was added
                // below with its key set.
                if (*member.key == key) {
                    fail(JSON_SERIALIZATION_ERROR_DUPLICATE_STRUCTURE_KEY);
                    return nullptr;
                }
            }
        }
        node.key = key;
    }
    currentNode_->subitems.push_back(std::move(node));
    return &currentNode_->subitems.back();
}

void JSONSerializationContext::begin(const char* key, JSONContainerType kind) {
    JSONNodeType nodeType = kind == CONTAINER_TYPE_ARRAY ? JSON_TYPE_ARRAY : JSON_TYPE_OBJECT;
    if (currentNode_ == nullptr) {
        // A root that exists while nothing is open means the top-level container was already
        // closed, and a document has just one. The key is not used for the root.
        if (rootNode_) {
            fail(SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS);
            return;
        }
        rootNode_ = std::make_unique<JSONNode>(nodeType);
        currentNode_ = rootNode_.get();
        currentContainerType_ = kind;
        return;
    }
    JSONNode* container = append(key, JSONNode(nodeType));
    if (container == nullptr) {
        return;
    }
    // The enclosing pointer stays valid while it waits on the stack, because only the innermost
    // container receives subitems until it is closed.
    containerStack_.emplace_back(currentNode_, currentContainerType_);
    currentNode_ = container;
    currentContainerType_ = kind;
}

void JSONSerializationContext::end(JSONContainerType kind) {
    if (currentNode_ == nullptr) {
        fail(SERIALIZATION_ERROR_CONTAINER_UNDERFLOW);
        return;
    }
    // The kind is compared, not the node type, so ending a dictionary as a structure is caught
    // even though both are JSON objects.
    if (currentContainerType_ != kind) {
        fail(SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH);
        return;
    }
    if (containerStack_.empty()) {
        // Closing the root leaves rootNode_ in place. That pair of states, a root but no current
        // node, is what checkComplete accepts as finished.
        currentNode_ = nullptr;
        return;
    }
    std::tie(currentNode_, currentContainerType_) = containerStack_.back();
    containerStack_.pop_back();
}

void JSONSerializationContext::beginStructure(const char* key) {
    begin(key, CONTAINER_TYPE_STRUCTURE);
}

void JSONSerializationContext::beginDictionary(const char* key) {
    begin(key, CONTAINER_TYPE_DICTIONARY);
}

void JSONSerializationContext::beginArray(const char* key) {
    begin(key, CONTAINER_TYPE_ARRAY);
}

void JSONSerializationContext::endStructure() {
    end(CONTAINER_TYPE_STRUCTURE);
}

void JSONSerializationContext::endDictionary() {
    end(CONTAINER_TYPE_DICTIONARY);
}

void JSONSerializationContext::endArray() {
    end(CONTAINER_TYPE_ARRAY);
}

void JSONSerializationContext::writeNumber(const char* key, double value) {
    append(key, JSONNode::makeNumber(value));
}

void JSONSerializationContext::writeBoolean(const char* key, bool value) {
    append(key, JSONNode::makeBoolean(value));
}

void JSONSerializationContext::writeInt8(const char* key, int8_t value) {
    writeNumber(key, value);
}

void JSONSerializationContext::writeUInt8(const char* key, uint8_t value) {
    writeNumber(key, value);
}

void JSONSerializationContext::writeInt16(const char* key, int16_t value) {
    writeNumber(key, value);
}

void JSONSerializationContext::writeUInt16(const char* key, uint16_t value) {
    writeNumber(key, value);
}

void JSONSerializationContext::writeInt32(const char* key, int32_t value) {
    writeNumber(key, value);
}

void JSONSerializationContext::writeUInt32(const char* key, uint32_t value) {
    writeNumber(key, value);
}

// A 64-bit integer is a number when a double holds it exactly, else the string of its digits.
void JSONSerializationContext::writeInt64(const char* key, int64_t value) {
    double number = static_cast<double>(value);
    // The range test must come before the cast. The largest int64_t rounds up to 2^63 as a double,
    // and converting that back would be undefined. 9007199254740993, which is 2^53 + 1, rounds to
    // 9007199254740992, fails the comparison and is written as a string.
    if (number < 0x1p63 && static_cast<int64_t>(number) == value) {
        writeNumber(key, number);
        return;
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRId64, value);
    append(key, JSONNode::makeString(digits));
}

void JSONSerializationContext::writeUInt64(const char* key, uint64_t value) {
    double number = static_cast<double>(value);
    // The largest uint64_t likewise rounds up to 2^64, which is out of range for the cast, and so
    // is written as digits.
    if (number < 0x1p64 && static_cast<uint64_t>(number) == value) {
        writeNumber(key, number);
        return;
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRIu64, value);
    append(key, JSONNode::makeString(digits));
}

void JSONSerializationContext::writeFloat(const char* key, float value) {
    writeNumber(key, value);
}

void JSONSerializationContext::writeDouble(const char* key, double value) {
    writeNumber(key, value);
}

void JSONSerializationContext::writeEnumeration(const char* key, int32_t value,
                                                EnumerationNames pairs) {
    // Checked before anything is appended, so a refused value leaves no member behind. The name
    // found below goes into a std::string, which cannot be built from a null pointer.
    int32_t error = Serialization::checkEnumerationErrors(value, pairs);
    if (error != SERIALIZATION_ERROR_OK) {
        fail(error);
        return;
    }
    const char* name = nullptr;
    for (size_t index = 0; index < pairs.size(); index++) {
        if (pairs[index].value == value) {
            name = pairs[index].name;
        }
    }
    append(key, JSONNode::makeString(name));
}

// Writes the names of the set bits as an array of strings, lowest bit first. With names "a" and
// "b" and value 5, bit 0 gives "a", named becomes 3, and 5 & ~3 leaves 4, so bit 2 is reported as
// unnamed. The array joins the tree before these checks and stays there when one fails.
void JSONSerializationContext::writeBitfield(const char* key, uint64_t value, unsigned width,
                                             BitNames names) {
    JSONNode* array = append(key, JSONNode(JSON_TYPE_ARRAY));
    if (array == nullptr) {
        return;
    }
    array->subitems.reserve(static_cast<size_t>(std::popcount(value)));
    size_t count = names.size();
    uint64_t named = 0;
    // Names beyond the width are ignored. The width is at most 64, which also keeps the shift
    // below within range.
    for (size_t bit = 0; bit < count && bit < width; bit++) {
        // Names are compared even when their bits are clear, so a table with a repeated name fails
        // whatever the value is.
        for (size_t earlier = 0; earlier < bit; earlier++) {
            if (std::strcmp(names[bit], names[earlier]) == 0) {
                fail(SERIALIZATION_ERROR_DUPLICATE_BIT);
                return;
            }
        }
        uint64_t mask = uint64_t{1} << bit;
        named |= mask;
        if ((value & mask) != 0) {
            array->subitems.push_back(JSONNode::makeString(names[bit]));
        }
    }
    if ((value & ~named) != 0) {
        fail(SERIALIZATION_ERROR_UNNAMED_BIT);
    }
}

void JSONSerializationContext::writeBitfield8(const char* key, uint8_t value, BitNames names) {
    writeBitfield(key, value, 8, names);
}

void JSONSerializationContext::writeBitfield16(const char* key, uint16_t value, BitNames names) {
    writeBitfield(key, value, 16, names);
}

void JSONSerializationContext::writeBitfield32(const char* key, uint32_t value, BitNames names) {
    writeBitfield(key, value, 32, names);
}

void JSONSerializationContext::writeBitfield64(const char* key, uint64_t value, BitNames names) {
    writeBitfield(key, value, 64, names);
}

void JSONSerializationContext::writeString(const char* key, const char* string) {
    if (string == nullptr) {
        fail(SERIALIZATION_ERROR_INVALID_OPERATION);
        return;
    }
    append(key, JSONNode::makeString(string));
}

void JSONSerializationContext::writeBlob(const char* key, const void* bytes, size_t length) {
    // The first call, without a buffer, supplies the length for the string. The second fills it,
    // and the extra byte in its size is the terminator slot that a std::string has after its
    // characters.
    std::string text(encodeBase64(bytes, length, nullptr, 0), '\0');
    encodeBase64(bytes, length, text.data(), text.size() + 1);
    append(key, JSONNode::makeString(std::move(text)));
}

// Shared gate of the writeTo calls. The codes it puts in outError are serialization status codes,
// whereas a failure inside JSONEmitter reports an emission error code, so the description helps
// tell them apart.
bool JSONSerializationContext::checkComplete(const char* operation, JSONEmissionError* outError) {
    auto refuse = [&](uint32_t code, const char* reason) {
        if (outError != nullptr) {
            outError->node = nullptr;
            outError->code = code;
            outError->description = std::string(operation) + reason;
        }
        return false;
    };
    if (currentNode_ != nullptr || status != SERIALIZATION_ERROR_OK) {
        return refuse(JSON_SERIALIZATION_ERROR_INCOMPLETE,
                      " called in an incomplete or error state (check SerializationContext's "
                      "status field)");
    }
    if (!rootNode_) {
        // Asking for output with no data is itself recorded as an error, so a later request gets
        // the incomplete-or-error refusal instead.
        status = SERIALIZATION_ERROR_NO_TOP_LEVEL_CONTAINER;
        return refuse(SERIALIZATION_ERROR_NO_TOP_LEVEL_CONTAINER,
                      " called without any data having been serialized");
    }
    return true;
}

std::optional<std::string> JSONSerializationContext::writeToString(JSONEmitterFormat format,
                                                                   JSONEmissionError* outError) {
    if (!checkComplete("writeToString", outError)) {
        return std::nullopt;
    }
    return JSONEmitter::writeString(*rootNode_, format, outError);
}

bool JSONSerializationContext::writeToFile(JSONEmitterFormat format, const std::string& path,
                                           JSONEmissionError* outError) {
    if (!checkComplete("writeToFile", outError)) {
        return false;
    }
    return JSONEmitter::writeFile(*rootNode_, format, path, outError);
}

std::unique_ptr<JSONNode> JSONSerializationContext::writeToJSONNode() {
    if (!checkComplete("writeToJSONNode", nullptr)) {
        return nullptr;
    }
    // The caller gets its own tree, and the context keeps its root, so further writeTo calls still
    // work.
    return rootNode_->copy();
}
