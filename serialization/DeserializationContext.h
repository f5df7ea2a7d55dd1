#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BurlObject.h"
#include "serialization/Serialization.h"

// The reader every persistent format talks to: the mirror of SerializationContext. Values of a
// structure are looked up by key in any order (fields not asked for are ignored); a
// dictionary's keys are discovered with readNextDictionaryKey or tested with hasDictionaryKey;
// an array is read in order (keys ignored) and beginArray tells its element count.
//
// A failing operation stores its code in `status` and returns 0, false or null (unless a back
// end documents otherwise); with `throwOnFailure` set it throws a SerializationFailure
// instead. Formats read everything and test status once at the end. Texts and blobs returned
// belong to the context and stay valid until it is destroyed.
class DeserializationContext : public BurlObject {
  public:
    bool throwOnFailure = false;
    int32_t status = SERIALIZATION_ERROR_OK;
    // Why the first failure happened, in words and with where it happened ("unknown value
    // \"dragon\" for \"type\" in enemies[0]"); empty while nothing failed or when the back end
    // knows no more than the code.
    std::string failureReason;

    ~DeserializationContext() override = default;

    virtual const char* errorString(int32_t status) const;

    // The status as loaders report it: "3: unknown value \"dragon\" for \"type\" in enemies[0]",
    // the code followed by the first failure's reason or, without one, the code's own text.
    std::string statusText() const;
    // Records why a format refused the document although every read succeeded (a wrong
    // "format_version", a value out of its range). The status is left as it is; the first reason
    // given is kept.
    void noteFailure(std::string_view reason);

    virtual void beginStructure(const char* key) = 0;
    // Both return the number of keys or elements of the container opened (0 on failure).
    virtual size_t beginDictionary(const char* key) = 0;
    virtual size_t beginArray(const char* key) = 0;
    virtual void endStructure() = 0;
    virtual void endDictionary() = 0;
    virtual void endArray() = 0;

    virtual bool readBoolean(const char* key) = 0;
    virtual int8_t readInt8(const char* key) = 0;
    virtual uint8_t readUInt8(const char* key) = 0;
    virtual int16_t readInt16(const char* key) = 0;
    virtual uint16_t readUInt16(const char* key) = 0;
    virtual int32_t readInt32(const char* key) = 0;
    virtual uint32_t readUInt32(const char* key) = 0;
    virtual int64_t readInt64(const char* key) = 0;
    virtual uint64_t readUInt64(const char* key) = 0;
    virtual float readFloat(const char* key) = 0;
    virtual double readDouble(const char* key) = 0;
    virtual int32_t readEnumeration(const char* key, EnumerationNames pairs) = 0;
    virtual uint8_t readBitfield8(const char* key, BitNames names) = 0;
    virtual uint16_t readBitfield16(const char* key, BitNames names) = 0;
    virtual uint32_t readBitfield32(const char* key, BitNames names) = 0;
    virtual uint64_t readBitfield64(const char* key, BitNames names) = 0;
    virtual const char* readString(const char* key) = 0;
    // The bytes (never null on success) and, in *outLength when given, their count.
    virtual const uint8_t* readBlob(const char* key, size_t* outLength) = 0;
    // The next key of the current dictionary, in stored order.
    virtual const char* readNextDictionaryKey() = 0;
    virtual bool hasDictionaryKey(const char* key) = 0;

  protected:
    DeserializationContext() = default;

    // Stores the code (the latest failure's) and, when it is the first failure, its reason.
    void fail(int32_t code, std::string_view reason = {});
};
