#pragma once

#include <memory>
#include <vector>

#include "framework/DataValue.h"
#include "serialization/DeserializationContext.h"

// The data-value reader: feeds a tree of data values (as DataSerializationContext builds it) to
// a format's deserialize operation. Every value must have exactly the type the writer gives it;
// there is no conversion and no range test. Structures are hash tables, dictionaries
// associative arrays (a key reads its first pair), arrays arrays; an array may be closed before
// all its elements were read. Texts and blobs returned belong to the tree, which stays the
// caller's and must outlive the reader.
class DataDeserializationContext : public DeserializationContext {
  public:
    static std::unique_ptr<DataDeserializationContext> create(const DataValue& value);

    explicit DataDeserializationContext(const DataValue& value);
    ~DataDeserializationContext() override = default;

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
        const DataValue* container;
        size_t nextIndex;
    };

    // The value a read or a nested begin refers to, or null with the failure recorded.
    const DataValue* locate(const char* key);
    // The located value when its type is `type`; else null (12 when it was found).
    const DataValue* locateOfType(const char* key, DataValueType type);
    // The number of keys or elements of the container opened, 0 on failure.
    size_t begin(const char* key, DataValueType containerType);
    void end(DataValueType containerType);
    // The current container as an associative array, or null with 1 recorded.
    const AssociativeArray* currentDictionary();

    // A view of the caller's value: it refers to the caller's tree and never owns it.
    DataValue rootValue_;
    const DataValue* currentContainer_ = nullptr;
    size_t nextIndex_ = 0;
    std::vector<OpenContainer> containerStack_;
    bool finished_ = false;
};
