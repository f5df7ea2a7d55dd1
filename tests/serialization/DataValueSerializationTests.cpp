/*
 * Tests the stored form of DataValue trees, in which each value is preceded by the name of its
 * type. toJSON() and fromJSON() run the serializer through the JSON contexts, so most trees are
 * compared as compact text instead of being walked. The tests fix the exact text, send one tree
 * through both back ends, and feed in malformed or too deeply nested input. Refused input comes
 * back as a boolean false, so the type of the result tells it from a container.
 */
#include <gtest/gtest.h>

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"
#include "framework/HashTable.h"
#include "serialization/DataDeserializationContext.h"
#include "serialization/DataSerializationContext.h"
#include "serialization/DataValueSerialization.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

std::string toJSON(const DataValue& value, JSONEmitterFormat format) {
    JSONSerializationContext writer;
    DataValueSerialization::serialize(value, writer);
    // A non-fatal check, because ASSERT_ macros can't be used in a function that returns a value.
    EXPECT_EQ(writer.status, 0);
    return writer.writeToString(format).value_or("");
}

DataValue fromJSON(const std::string& text) {
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::createWithString(text);
    // The reader and its status are gone after this return; a test that needs the status has to
    // make its own reader.
    return DataValueSerialization::deserialize(*reader);
}

TEST(DataValueSerialization, StoredForm) {
    int pointee = 0;
    DataValue table = valueCreateHashTable(hashCreateWithKeysAndValues(
        "x", valueCreateBoolean(true), "p", valueCreatePointer(&pointee)));
    // The root is a kind name followed by one flat array with key, type name and value for each
    // entry. The pointer "p" is left out without an error, as toJSON() expects a status of 0.
    const char* text = R"(["structure",["x","DATA_TYPE_BOOLEAN",true]])";
    EXPECT_EQ(toJSON(table, JSON_EMITTER_FORMAT_COMPACT), text);

    DataValue read = fromJSON(text);
    ASSERT_EQ(read.type(), DATA_TYPE_HASH_TABLE);
    // The result owns the container it was read into.
    EXPECT_TRUE(read.owned());
    EXPECT_EQ(hashGetCount(valueGetHashTable(&read)), 1u);
    EXPECT_TRUE(valueGetBoolean(hashGet(valueGetHashTable(&read), "x")));

    // A root that isn't a container is written as an empty array, again with a status of 0.
    EXPECT_EQ(toJSON(valueCreateInt32(5), JSON_EMITTER_FORMAT_COMPACT), "[]");
    // Both "k" entries have to appear, in order. Items of the nested array have no keys, so they
    // are pairs of type name and value.
    DataValue list = valueCreateAssociativeArray(associativeArrayCreateWithKeysAndValues(
        "k", valueCreateString("v"), "k",
        valueCreateArray(arrayCreateWithValues(valueCreateUInt8(7)))));
    EXPECT_EQ(toJSON(list, JSON_EMITTER_FORMAT_COMPACT),
              R"(["dictionary",["k","DATA_TYPE_STRING","v","k","DATA_TYPE_ARRAY",)"
              R"(["DATA_TYPE_UINT8",7]]])");
}

// Every storable type, nested in every container kind, comes back equal through both back ends.
TEST(DataValueSerialization, RoundTrips) {
    const uint8_t bytes[] = {0, 1, 0xFF};
    // -(2^60) - 1 and 2^64 - 1 both need more digits than a double keeps, so they would change if
    // they passed through one. The repeated key checks that entries aren't merged.
    auto inner = associativeArrayCreateWithKeysAndValues(
        "dup", valueCreateInt64(-(int64_t{1} << 60) - 1), "dup", valueCreateUInt64(~uint64_t{0}),
        "blob", valueCreateBlob(bytes, sizeof bytes), "empty", valueCreateHashTable(hashCreate()));
    // 65535 and 4000000000 would turn negative if read back as signed numbers of the same width.
    // The dictionary is the seventh item, index 6, which the lookup at the end relies on.
    auto array = arrayCreateWithValues(valueCreateInt8(-8), valueCreateUInt16(65535),
                                       valueCreateInt16(-300), valueCreateUInt32(4000000000u),
                                       valueCreateFloat(0.25f), valueCreateDouble(0.1),
                                       valueCreateAssociativeArray(std::move(inner)));
    DataValue root = valueCreateHashTable(hashCreateWithKeysAndValues(
        "fullscreen", valueCreateBoolean(false), "name", valueCreateString("\"quoted\"\n"), "count",
        valueCreateInt32(-2), "small", valueCreateUInt8(200), "list",
        valueCreateArray(std::move(array))));
    // Made by the serializer itself, so this test shows that nothing changes on the way; the
    // layout is fixed by StoredForm. Comparing text means the order of entries counts too.
    std::string expected = toJSON(root, JSON_EMITTER_FORMAT_COMPACT);

    // Parses the multi-line format but compares in the compact one, so both formats have to carry
    // the same data.
    DataValue fromText = fromJSON(toJSON(root, JSON_EMITTER_FORMAT_MULTI_LINE));
    ASSERT_EQ(fromText.type(), DATA_TYPE_HASH_TABLE);
    EXPECT_EQ(toJSON(fromText, JSON_EMITTER_FORMAT_COMPACT), expected);

    DataSerializationContext writer;
    DataValueSerialization::serialize(root, writer);
    ASSERT_NE(writer.result(), nullptr);
    DataDeserializationContext reader(*writer.result());
    DataValue fromData = DataValueSerialization::deserialize(reader);
    EXPECT_EQ(reader.status, 0);
    EXPECT_EQ(toJSON(fromData, JSON_EMITTER_FORMAT_COMPACT), expected);

    // Goes through "list", item 6 and then entry 1, the second "dup". The entry is taken by index
    // because the key alone can't tell the two apart.
    const DataValue* dup = associativeArrayGetValueAtIndex(
        valueGetAssociativeArray(
            arrayGet(valueGetArray(hashGet(valueGetHashTable(&fromText), "list")), 6)),
        1);
    EXPECT_EQ(dup->type(), DATA_TYPE_UINT64);
    EXPECT_EQ(dup->value().uint64, ~uint64_t{0});
}

TEST(DataValueSerialization, BadInput) {
    const char* cases[] = {
        R"(["list",["x","DATA_TYPE_BOOLEAN",true]])",    // unknown kind: read, then dropped
        R"(["structure",["x","DATA_TYPE_POINTER",1]])",  // pointers are never stored
        R"(["structure",["x","DATA_TYPE_INT8",300]])",   // out of range
        R"(["structure",["x","DATA_TYPE_BOOLEAN"]])",    // value missing
        R"(["array",["DATA_TYPE_ARRAY",["DATA_TYPE_INT8"]]])",
        R"(["structure",[1,"DATA_TYPE_BOOLEAN",true]])",      // key not a string
        R"(["structure",["x","DATA_TYPE_BOOLEAN",true],1])",  // unread items
        R"([1,[]])",
        R"({"data":1})",
        R"([])",
    };
    for (const char* text : cases) {
        DataValue value = fromJSON(text);
        // The whole result is dropped, not just the bad part: in the fifth case the fault lies in
        // an inner array, yet nothing of the outer one is returned. The empty array gives false as
        // well, so the int32 root in StoredForm would not come back as a number.
        EXPECT_EQ(value.type(), DATA_TYPE_BOOLEAN) << text;
        EXPECT_FALSE(valueGetBoolean(&value)) << text;
    }
}

TEST(DataValueSerialization, NestingLimit) {
    // Depth 1 gives ["array",[]] and depth 2 gives ["array",["DATA_TYPE_ARRAY",[]]]; each further
    // level adds one type name and one pair of brackets.
    auto nestedArrays = [](size_t depth) {
        std::string text = R"(["array",)";
        for (size_t level = 1; level < depth; level++) {
            text += R"(["DATA_TYPE_ARRAY",)";
        }
        text += "[]";
        for (size_t level = 1; level < depth; level++) {
            text += "]";
        }
        return text + "]";
    };
    // The limit itself is still accepted; one level more is refused.
    DataValue deepest = fromJSON(nestedArrays(DataValueSerialization::MAXIMUM_NESTING));
    EXPECT_EQ(deepest.type(), DATA_TYPE_ARRAY);

    // The second depth is far beyond the limit. The text still has to parse, since the expected
    // status differs from the one for invalid JSON.
    for (size_t depth : {DataValueSerialization::MAXIMUM_NESTING + 1, size_t{100000}}) {
        std::unique_ptr<JSONDeserializationContext> reader =
            JSONDeserializationContext::createWithString(nestedArrays(depth));
        DataValue value = DataValueSerialization::deserialize(*reader);
        EXPECT_EQ(value.type(), DATA_TYPE_BOOLEAN);
        EXPECT_EQ(reader->status, SERIALIZATION_ERROR_INVALID_OPERATION);
    }
}

}  // namespace
