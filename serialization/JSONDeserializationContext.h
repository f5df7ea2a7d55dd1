#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "serialization/DeserializationContext.h"
#include "serialization/JSONNode.h"
#include "serialization/JSONSerialization.h"

// The JSON reader: walks a parsed document for a format's deserialize operation. It accepts
// what JSONSerializationContext writes, and:
// - structures are objects whose member names are distinct (else 101); dictionaries are any
//   objects; arrays are arrays, and ending one before all its elements were read fails with 105;
// - integers and floats are numbers within the type's range (else 13), fractions cut toward
//   zero; a 64-bit integer may also be a string of decimal digits that a double cannot hold;
// - enumerations are one of the names; bitfields are arrays of at most `width` distinct names
//   (else 103 or 7); blobs are base64 strings.
// A reader whose document could not be loaded has status 102 and refuses every operation.
class JSONDeserializationContext : public DeserializationContext {
  public:
    static std::unique_ptr<JSONDeserializationContext> createWithFile(const std::string& path);
    static std::unique_ptr<JSONDeserializationContext> createWithString(std::string_view text);
    // The reader of a resource file, or null after printing the message every resource loader
    // gives for a file that is not readable JSON: "Error: Couldn't load <path> as a json file
    // (error <status>)".
    static std::unique_ptr<JSONDeserializationContext> openResourceFile(const char* path);
    // Reads a copy of `root` (which may be null: the reader then has status 102).
    static std::unique_ptr<JSONDeserializationContext> createWithJSONNode(const JSONNode* root);

    explicit JSONDeserializationContext(std::unique_ptr<JSONNode> root);
    ~JSONDeserializationContext() override = default;

    const char* errorString(int32_t status) const override;

    void beginStructure(const char* key) override;
    size_t beginDictionary(const char* key) override;
    size_t beginArray(const char* key) override;
    void endStructure() override;
    void endDictionary() override;
    void endArray() override;

    bool readBoolean(const char* key) override;
    int8_t readInt8(const char* key) override;
    uint8_t readUInt8(const char* key) override;
    int16_t readInt16(const char* key) override;
    uint16_t readUInt16(const char* key) override;
    int32_t readInt32(const char* key) override;
    uint32_t readUInt32(const char* key) override;
    int64_t readInt64(const char* key) override;
    uint64_t readUInt64(const char* key) override;
    float readFloat(const char* key) override;
    double readDouble(const char* key) override;
    int32_t readEnumeration(const char* key, EnumerationNames pairs) override;
    uint8_t readBitfield8(const char* key, BitNames names) override;
    uint16_t readBitfield16(const char* key, BitNames names) override;
    uint32_t readBitfield32(const char* key, BitNames names) override;
    uint64_t readBitfield64(const char* key, BitNames names) override;
    const char* readString(const char* key) override;
    const uint8_t* readBlob(const char* key, size_t* outLength) override;
    const char* readNextDictionaryKey() override;
    bool hasDictionaryKey(const char* key) override;

  private:
    struct OpenContainer {
        const JSONNode* node;
        size_t nextIndex;
        JSONContainerType kind;
    };

    // The node a read or a nested begin refers to, or null with the failure recorded.
    // `outIndex` receives its index in the current container.
    const JSONNode* locate(const char* key, size_t* outIndex = nullptr);
    // The located node when it has `type`; else null (12 when it was found).
    const JSONNode* locateOfType(const char* key, JSONNodeType type);
    const JSONNode* begin(const char* key, JSONContainerType kind);
    // " in enemies[2].start": where the current container lies in the document, for a failure's
    // reason; empty at the top level.
    std::string where() const;
    void end(JSONContainerType kind);
    // The located number when it lies within [minimum, maximum]; else 0 with the failure
    // recorded.
    double readNumber(const char* key, double minimum, double maximum);
    // A 64-bit whole number: a number within [lowest, maximum], or a decimal string for a value
    // that a double cannot hold exactly; else 0 with the failure recorded.
    template <class Integer>
    Integer readWideInteger(const char* key, double maximum);
    uint64_t readBitfield(const char* key, unsigned width, BitNames names);

    std::unique_ptr<JSONNode> rootNode_;
    const JSONNode* currentNode_ = nullptr;
    JSONContainerType currentContainerType_ = CONTAINER_TYPE_STRUCTURE;
    std::vector<OpenContainer> containerStack_;
    size_t nextIndex_ = 0;
    bool finished_ = false;
    std::vector<std::unique_ptr<uint8_t[]>> blobs_;
};
