#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "serialization/JSONEmitter.h"
#include "serialization/JSONNode.h"
#include "serialization/JSONSerialization.h"
#include "serialization/SerializationContext.h"

// The JSON writer: builds a JSONNode tree from a format's serialize operation and, once the
// top-level container is closed, hands it out as text, as a file or as a tree.
//
// The JSON form of each operation: structures and dictionaries are objects (a structure refuses
// a repeated key with 101), arrays are arrays, booleans and numbers are themselves, 64-bit
// integers that a double cannot hold exactly are strings of their decimal digits, enumerations
// are the value's name, bitfields arrays of the names of the set bits (lowest first), blobs
// base64 strings.
class JSONSerializationContext : public SerializationContext {
  public:
    static std::unique_ptr<JSONSerializationContext> create();

    JSONSerializationContext() = default;
    ~JSONSerializationContext() override = default;

    const char* errorString(int32_t status) const override;

    void beginStructure(const char* key) override;
    void beginDictionary(const char* key) override;
    void beginArray(const char* key) override;
    void endStructure() override;
    void endDictionary() override;
    void endArray() override;

    void writeBoolean(const char* key, bool value) override;
    void writeInt8(const char* key, int8_t value) override;
    void writeUInt8(const char* key, uint8_t value) override;
    void writeInt16(const char* key, int16_t value) override;
    void writeUInt16(const char* key, uint16_t value) override;
    void writeInt32(const char* key, int32_t value) override;
    void writeUInt32(const char* key, uint32_t value) override;
    void writeInt64(const char* key, int64_t value) override;
    void writeUInt64(const char* key, uint64_t value) override;
    void writeFloat(const char* key, float value) override;
    void writeDouble(const char* key, double value) override;
    void writeEnumeration(const char* key, int32_t value, EnumerationNames pairs) override;
    void writeBitfield8(const char* key, uint8_t value, BitNames names) override;
    void writeBitfield16(const char* key, uint16_t value, BitNames names) override;
    void writeBitfield32(const char* key, uint32_t value, BitNames names) override;
    void writeBitfield64(const char* key, uint64_t value, BitNames names) override;
    void writeString(const char* key, const char* string) override;
    void writeBlob(const char* key, const void* bytes, size_t length) override;

    // The document as text. Refused (nothing, with the reason in *outError) while the top-level
    // container is open or after a failure (code 104), and when nothing was written (code 16,
    // which also becomes the status).
    std::optional<std::string> writeToString(JSONEmitterFormat format,
                                             JSONEmissionError* outError = nullptr);
    // The same text written to a file; false when refused or when the file cannot be written.
    bool writeToFile(JSONEmitterFormat format, const std::string& path,
                     JSONEmissionError* outError = nullptr);
    // A copy of the document tree, or null when refused as above. The writer keeps its own
    // tree, so every call gives an independent copy.
    std::unique_ptr<JSONNode> writeToJSONNode();

  private:
    // Adds `node` to the current container under `key` (ignored inside arrays); null, with the
    // failure recorded, when it cannot be added.
    JSONNode* append(const char* key, JSONNode node);
    void begin(const char* key, JSONContainerType kind);
    void end(JSONContainerType kind);
    void writeNumber(const char* key, double value);
    void writeBitfield(const char* key, uint64_t value, unsigned width, BitNames names);
    // Whether a result may be produced; fills *outError when not.
    bool checkComplete(const char* operation, JSONEmissionError* outError);

    std::unique_ptr<JSONNode> rootNode_;
    JSONNode* currentNode_ = nullptr;
    JSONContainerType currentContainerType_ = CONTAINER_TYPE_STRUCTURE;
    std::vector<std::pair<JSONNode*, JSONContainerType>> containerStack_;
};
