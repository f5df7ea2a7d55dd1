#pragma once

#include <memory>
#include <vector>

#include "framework/DataValue.h"
#include "serialization/SerializationContext.h"

// The data-value writer: builds a tree of data values in memory from a format's serialize
// operation, so that one format's data can be kept inside another structure.
//
// Structures become hash tables (a repeated key replaces the earlier value), dictionaries
// associative arrays (pairs in write order, repeated keys kept), arrays arrays; every other
// value is stored with exactly its own type: enumerations as DATA_TYPE_INT32, bitfields as the
// unsigned type of their width, strings and blobs as owned copies.
class DataSerializationContext : public SerializationContext {
  public:
    static std::unique_ptr<DataSerializationContext> create();

    DataSerializationContext();
    ~DataSerializationContext() override = default;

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

    // The top-level container built, owned by the writer (a caller that keeps it copies it);
    // null, with status 16, while the top-level container has not been closed.
    const DataValue* result();

  private:
    // Adds `value` to the current container; returns where it is stored, or null with the
    // failure recorded.
    DataValue* add(const char* key, DataValue value);
    void begin(const char* key, DataValue container);
    void end(DataValueType containerType);

    DataValue result_;
    DataValue* currentContainer_ = nullptr;
    std::vector<DataValue*> containerStack_;
    bool finished_ = false;
};
