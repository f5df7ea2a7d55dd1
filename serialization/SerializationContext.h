#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/BurlObject.h"
#include "serialization/Serialization.h"

// The writer every persistent format talks to. A format opens one top-level container, writes
// its named values (keys are ignored inside arrays, where callers pass null) and closes it; it
// never knows which back end receives the data.
//
// A failing operation stores its code in `status` (a later failure overwrites an earlier one)
// and returns; with `throwOnFailure` set it throws a SerializationFailure instead, abandoning
// the operation in progress.
class SerializationContext : public BurlObject {
  public:
    bool throwOnFailure = false;
    int32_t status = SERIALIZATION_ERROR_OK;

    ~SerializationContext() override = default;

    // The message of a status code; back ends with codes of their own extend it.
    virtual const char* errorString(int32_t status) const;

    virtual void beginStructure(const char* key) = 0;
    virtual void beginDictionary(const char* key) = 0;
    virtual void beginArray(const char* key) = 0;
    virtual void endStructure() = 0;
    virtual void endDictionary() = 0;
    virtual void endArray() = 0;

    virtual void writeBoolean(const char* key, bool value) = 0;
    virtual void writeInt8(const char* key, int8_t value) = 0;
    virtual void writeUInt8(const char* key, uint8_t value) = 0;
    virtual void writeInt16(const char* key, int16_t value) = 0;
    virtual void writeUInt16(const char* key, uint16_t value) = 0;
    virtual void writeInt32(const char* key, int32_t value) = 0;
    virtual void writeUInt32(const char* key, uint32_t value) = 0;
    virtual void writeInt64(const char* key, int64_t value) = 0;
    virtual void writeUInt64(const char* key, uint64_t value) = 0;
    virtual void writeFloat(const char* key, float value) = 0;
    virtual void writeDouble(const char* key, double value) = 0;
    // Writes `value` by its name in `pairs`.
    virtual void writeEnumeration(const char* key, int32_t value, EnumerationNames pairs) = 0;
    // Writes the set bits of `value` by their names: names[0] labels bit 0, and so on.
    virtual void writeBitfield8(const char* key, uint8_t value, BitNames names) = 0;
    virtual void writeBitfield16(const char* key, uint16_t value, BitNames names) = 0;
    virtual void writeBitfield32(const char* key, uint32_t value, BitNames names) = 0;
    virtual void writeBitfield64(const char* key, uint64_t value, BitNames names) = 0;
    // `string` is a zero-terminated text; null is refused with
    // SERIALIZATION_ERROR_INVALID_OPERATION.
    virtual void writeString(const char* key, const char* string) = 0;
    virtual void writeBlob(const char* key, const void* bytes, size_t length) = 0;

  protected:
    SerializationContext() = default;

    // Records a failure (and throws when asked to).
    void fail(int32_t code);
};
