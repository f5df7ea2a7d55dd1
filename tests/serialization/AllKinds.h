/*
 * Supplies one set of data for testing any pair of serialization back ends. A test calls write
 * with a SerializationContext, opens the output with the matching reader and passes that to
 * expect, which checks each value for exact equality. The two functions must be changed together,
 * since they share keys, name tables and nesting. Structure fields are read by key, while array
 * elements have no key and are read in the order they were written.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

// A format that uses every operation of the contract, with the extreme values of each type:
// written through one back end and read back through its reader, it must come back equal.
namespace AllKinds {

// The values have gaps and one is negative, so a back end that stored a position in this table
// instead of the value would not return -6 for WEST.
inline const EnumerationPair directions[] = {{"NORTH", 0}, {"EAST", 2}, {"WEST", -6}};
inline const char* const bitNames[] = {"b0", "b1", "b2",  "b3",  "b4",  "b5",  "b6",  "b7",
                                       "b8", "b9", "b10", "b11", "b12", "b13", "b14", "b15"};
// The zero near the start and the bytes above 0x7F show up a back end that treats a blob as text
// or stops at a terminator.
inline const uint8_t blobBytes[] = {0, 1, 2, 0xFF, 0x80, 'A'};

// 64 distinct names, for the 32- and 64-bit fields.
inline const char* const* wideNames() {
    // Static, so the returned pointers stay usable after the call. `names` points into the strings
    // of `storage`, and each pointer is taken after its string has been assigned.
    static std::string storage[64];
    static const char* names[64];
    for (int bit = 0; bit < 64; bit++) {
        storage[bit] = 'w' + std::to_string(bit);
        names[bit] = storage[bit].c_str();
    }
    return names;
}

inline void write(SerializationContext& context) {
    const char* const* wide = wideNames();
    // The outermost structure has no key, nor do array elements; fields of structures and
    // dictionaries do. Each begin call needs its matching end call, innermost first.
    context.beginStructure(nullptr);
    context.writeBoolean("yes", true);
    context.writeBoolean("no", false);
    context.writeInt8("i8", std::numeric_limits<int8_t>::min());
    context.writeUInt8("u8", std::numeric_limits<uint8_t>::max());
    context.writeInt16("i16", std::numeric_limits<int16_t>::min());
    context.writeUInt16("u16", std::numeric_limits<uint16_t>::max());
    context.writeInt32("i32", std::numeric_limits<int32_t>::min());
    context.writeUInt32("u32", std::numeric_limits<uint32_t>::max());
    context.writeInt64("i64min", std::numeric_limits<int64_t>::min());
    context.writeInt64("i64max", std::numeric_limits<int64_t>::max());
    context.writeInt64("i64small", -12345);
    context.writeUInt64("u64max", std::numeric_limits<uint64_t>::max());
    // 2^53 + 1 is the first whole number a double cannot hold. A back end that passed integers
    // through a double would return 9007199254740992 instead of 9007199254740993.
    context.writeUInt64("u64odd", (uint64_t{1} << 53) + 1);
    context.writeFloat("float", 0.1f);
    context.writeFloat("floatmax", std::numeric_limits<float>::max());
    // This value has no finite decimal form, so a text format must write enough digits to get the
    // same double back.
    context.writeDouble("double", -1.0 / 3.0);
    context.writeDouble("tiny", std::numeric_limits<double>::denorm_min());
    context.writeEnumeration("direction", -6, directions);
    // Each bitfield sets its lowest and highest bit, here b0 and b7, so an error at either end of
    // the name table is noticed.
    context.writeBitfield8("bits8", 0x81, {bitNames, 8});
    context.writeBitfield16("bits16", 0x8001, {bitNames, 16});
    context.writeBitfield32("bits32", 0x80000001u, {wide, 32});
    context.writeBitfield64("bits64", 0x8000000000000001u, {wide, 64});
    // Holds characters that a text format may have to escape, and a two-byte UTF-8 sequence.
    context.writeString("string", "text with \"quotes\"\n and \xC3\xA9");
    context.writeString("empty", "");
    context.writeBlob("blob", blobBytes, sizeof blobBytes);
    context.writeBlob("emptyblob", blobBytes, 0);
    // Four elements of different kinds, the last an empty array, so a reader cannot assume that
    // elements are alike.
    context.beginArray("array");
    context.writeInt32(nullptr, 1);
    context.writeString(nullptr, "two");
    context.beginStructure(nullptr);
    context.writeInt32("three", 3);
    context.endStructure();
    context.beginArray(nullptr);
    context.endArray();
    context.endArray();
    context.beginDictionary("dictionary");
    context.writeInt32("k1", 1);
    context.beginDictionary("k2");
    context.endDictionary();
    context.endDictionary();
    context.endStructure();
}

inline void expect(DeserializationContext& context) {
    const char* const* wide = wideNames();
    context.beginStructure(nullptr);
    // Fields come back by key in any order.
    EXPECT_EQ(context.readUInt64("u64max"), std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(context.readBoolean("yes"));
    EXPECT_FALSE(context.readBoolean("no"));
    EXPECT_EQ(context.readInt8("i8"), std::numeric_limits<int8_t>::min());
    EXPECT_EQ(context.readUInt8("u8"), std::numeric_limits<uint8_t>::max());
    EXPECT_EQ(context.readInt16("i16"), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(context.readUInt16("u16"), std::numeric_limits<uint16_t>::max());
    EXPECT_EQ(context.readInt32("i32"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(context.readUInt32("u32"), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(context.readInt64("i64min"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(context.readInt64("i64max"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(context.readInt64("i64small"), -12345);
    EXPECT_EQ(context.readUInt64("u64odd"), (uint64_t{1} << 53) + 1);
    // Compared exactly, not within a tolerance: the float has to come back bit for bit.
    EXPECT_EQ(context.readFloat("float"), 0.1f);
    EXPECT_EQ(context.readFloat("floatmax"), std::numeric_limits<float>::max());
    EXPECT_EQ(context.readDouble("double"), -1.0 / 3.0);
    EXPECT_EQ(context.readDouble("tiny"), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(context.readEnumeration("direction", directions), -6);
    EXPECT_EQ(context.readBitfield8("bits8", {bitNames, 8}), 0x81);
    EXPECT_EQ(context.readBitfield16("bits16", {bitNames, 16}), 0x8001);
    EXPECT_EQ(context.readBitfield32("bits32", {wide, 32}), 0x80000001u);
    EXPECT_EQ(context.readBitfield64("bits64", {wide, 64}), 0x8000000000000001u);
    EXPECT_STREQ(context.readString("string"), "text with \"quotes\"\n and \xC3\xA9");
    EXPECT_STREQ(context.readString("empty"), "");
    // Starts at a value no blob here has, so a reader that leaves the length unset fails.
    size_t length = 99;
    const uint8_t* blob = context.readBlob("blob", &length);
    // The comparison below reads `length` bytes from both buffers, so a wrong length has to stop
    // here. This returns from expect only, not from the test that called it.
    ASSERT_EQ(length, sizeof blobBytes);
    EXPECT_EQ(std::memcmp(blob, blobBytes, length), 0);
    // An empty blob is still a blob: the pointer is not null and the length is 0.
    EXPECT_NE(context.readBlob("emptyblob", &length), nullptr);
    EXPECT_EQ(length, 0u);
    // Opening an array returns its element count, and the reads that follow take the elements one
    // after another.
    EXPECT_EQ(context.beginArray("array"), 4u);
    EXPECT_EQ(context.readInt32(nullptr), 1);
    EXPECT_STREQ(context.readString(nullptr), "two");
    context.beginStructure(nullptr);
    EXPECT_EQ(context.readInt32("three"), 3);
    context.endStructure();
    EXPECT_EQ(context.beginArray(nullptr), 0u);
    context.endArray();
    context.endArray();
    EXPECT_EQ(context.beginDictionary("dictionary"), 2u);
    // Asking for a key does not move the iteration on, so the next key read is still k1.
    EXPECT_TRUE(context.hasDictionaryKey("k2"));
    EXPECT_FALSE(context.hasDictionaryKey("k3"));
    const char* key = context.readNextDictionaryKey();
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key, "k1");
    EXPECT_EQ(context.readInt32(key), 1);
    // Keys come in the order written, and each value is read before the next key is asked for.
    key = context.readNextDictionaryKey();
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key, "k2");
    EXPECT_EQ(context.beginDictionary(key), 0u);
    context.endDictionary();
    context.endDictionary();
    context.endStructure();
    // Checked after the last end call, so that closing the containers is covered too.
    EXPECT_EQ(context.status, SERIALIZATION_ERROR_OK) << context.errorString(context.status);
}

}  // namespace AllKinds
