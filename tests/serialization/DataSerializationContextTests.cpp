/*
 * Tests the back end that writes to and reads from an in-memory DataValue tree instead of text.
 * One test passes the shared set of fields through writer and reader; another inspects the built
 * containers directly before reading them. The failure tests run tables of small lambdas, each on
 * a fresh context, and compare the status left behind. Failures are reported through the status
 * field, so code that goes on after an expected failure sets it back to 0 before checking further.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"
#include "framework/HashTable.h"
#include "serialization/DataDeserializationContext.h"
#include "serialization/DataSerializationContext.h"
#include "tests/serialization/AllKinds.h"

namespace {

TEST(DataSerializationContext, RoundTripsEveryKind) {
    DataSerializationContext writer;
    AllKinds::write(writer);
    ASSERT_EQ(writer.status, 0) << writer.errorString(writer.status);
    const DataValue* result = writer.result();
    ASSERT_NE(result, nullptr);
    // Reading from a copy makes the test cover valueCopy too: every kind of value has to survive
    // it.
    DataValue kept = valueCopy(*result);
    DataDeserializationContext reader(kept);
    AllKinds::expect(reader);
}

TEST(DataSerializationContext, BuildsContainersOfExactTypes) {
    DataSerializationContext writer;
    writer.beginStructure(nullptr);
    writer.writeInt16("a", 1);
    writer.writeInt32("b", 2);
    // Writes "a" a second time, with another type. In a structure the later value replaces the
    // earlier one, so the table ends with five entries: a, b, d, e and f.
    writer.writeDouble("a", 3.5);
    writer.beginDictionary("d");
    writer.writeString("k", "first");
    // A dictionary, unlike the structure above, keeps both entries with the same key, in the order
    // written.
    writer.writeString("k", "second");
    writer.endDictionary();
    // The type check below expects an int32, so the value 2 is stored and not its name "y".
    writer.writeEnumeration("e", 2, {{"x", 1}, {"y", 2}});
    // 0x3 sets bits 0 and 1, which "p" and "q" name. The value is kept as a uint16 of the field's
    // own width.
    writer.writeBitfield16("f", 0x3, {"p", "q"});
    writer.endStructure();
    ASSERT_EQ(writer.status, 0);

    HashTable* table = valueGetHashTable(writer.result());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(hashGetCount(table), 5u);
    EXPECT_EQ(hashGet(table, "a")->type(), DATA_TYPE_DOUBLE);
    EXPECT_EQ(hashGet(table, "a")->value().float64, 3.5);
    EXPECT_EQ(hashGet(table, "e")->type(), DATA_TYPE_INT32);
    EXPECT_EQ(hashGet(table, "f")->type(), DATA_TYPE_UINT16);
    EXPECT_EQ(hashGet(table, "f")->value().uint16, 0x3);
    AssociativeArray* dictionary = valueGetAssociativeArray(hashGet(table, "d"));
    ASSERT_NE(dictionary, nullptr);
    ASSERT_EQ(dictionary->count(), 2u);

    DataDeserializationContext reader(*writer.result());
    reader.beginStructure(nullptr);
    // The stored int32 is 2, which would fit an int8, but the types have to match exactly; the
    // failed read gives 0.
    EXPECT_EQ(reader.readInt8("b"), 0);  // no conversion between types
    EXPECT_EQ(reader.status, SERIALIZATION_ERROR_INCORRECT_TYPE);
    reader.status = 0;
    EXPECT_EQ(reader.beginDictionary("d"), 2u);
    // The iteration moves on with each call, whether or not the value is read in between.
    EXPECT_STREQ(reader.readNextDictionaryKey(), "k");
    EXPECT_STREQ(reader.readNextDictionaryKey(), "k");
    // A key given as a plain literal finds the first entry of that name, though the iteration
    // already stands at the second.
    EXPECT_STREQ(reader.readString("k"), "first");
    // The end of the keys is reported twice over, by null and by a status, even though it is how a
    // full iteration ends.
    EXPECT_EQ(reader.readNextDictionaryKey(), nullptr);
    EXPECT_EQ(reader.status, SERIALIZATION_ERROR_END_OF_CONTAINER);
    reader.status = 0;
    reader.endDictionary();
    reader.endStructure();
    EXPECT_EQ(reader.status, 0);
}

TEST(DataSerializationContext, WriterFailures) {
    // The status is the one left after the last call of the lambda.
    struct Case {
        std::function<void(DataSerializationContext&)> write;
        int32_t status;
    };
    const Case cases[] = {
        {[](DataSerializationContext& w) { w.writeInt32("a", 1); },
         SERIALIZATION_ERROR_NO_CONTAINER_STARTED},
        {[](DataSerializationContext& w) {
             w.beginStructure(nullptr);
             // Inside a structure every value needs a key; null is for array items and the top
             // level.
             w.writeInt32(nullptr, 1);
         },
         SERIALIZATION_ERROR_NULL_KEY},
        {[](DataSerializationContext& w) {
             w.beginDictionary(nullptr);
             // The key rule holds for nested containers as well: null was right for the top-level
             // dictionary, but not for an array inside it.
             w.beginArray(nullptr);
         },
         SERIALIZATION_ERROR_NULL_KEY},
        {[](DataSerializationContext& w) {
             w.beginArray(nullptr);
             // 0x08 is bit 3, while three names cover bits 0 to 2.
             w.writeBitfield8(nullptr, 0x08, {"a", "b", "c"});
         },
         SERIALIZATION_ERROR_UNNAMED_BIT},
        {[](DataSerializationContext& w) {
             w.beginArray(nullptr);
             w.writeEnumeration(nullptr, 3, {{"a", 1}});
         },
         SERIALIZATION_ERROR_ENUM_NOT_NAMED},
        {[](DataSerializationContext& w) {
             w.beginArray(nullptr);
             // A closing call must match the kind of the innermost open container, which is an
             // array here.
             w.endStructure();
         },
         SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH},
        {[](DataSerializationContext& w) { w.endDictionary(); },
         SERIALIZATION_ERROR_CONTAINER_UNDERFLOW},
        {[](DataSerializationContext& w) {
             w.beginArray(nullptr);
             w.endArray();
             // The first array is complete, so this would start a second root.
             w.beginArray(nullptr);
         },
         SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS},
        {[](DataSerializationContext& w) {
             w.beginArray(nullptr);
             // The array is still open, so there is no finished root to hand out.
             w.result();
         },
         SERIALIZATION_ERROR_NO_TOP_LEVEL_CONTAINER},
    };
    for (const Case& c : cases) {
        DataSerializationContext writer;
        c.write(writer);
        EXPECT_EQ(writer.status, c.status);
    }

    // A failed write adds nothing.
    DataSerializationContext writer;
    writer.beginArray(nullptr);
    writer.writeBitfield8(nullptr, 0x08, {"a", "b", "c"});
    writer.endArray();
    // The successful endArray() in between doesn't clear the earlier error.
    EXPECT_EQ(writer.status, SERIALIZATION_ERROR_UNNAMED_BIT);
    EXPECT_EQ(valueGetArray(writer.result())->count(), 0u);
}

TEST(DataSerializationContext, ReaderFailures) {
    // One tree serves all the readers below. 0x08 needs a name for bit 3, and 3 is in none of the
    // enumeration tables used.
    DataValue tree = valueCreateHashTable(hashCreateWithKeysAndValues(
        "u8", valueCreateUInt8(0x08), "list",
        valueCreateArray(
            arrayCreateWithValues(valueCreateInt32(1), valueCreateInt32(2), valueCreateInt32(3))),
        "e", valueCreateInt32(3)));
    struct Case {
        std::function<void(DeserializationContext&)> read;
        int32_t status;
    };
    const Case cases[] = {
        {[](DeserializationContext& r) {
             r.readBitfield8("u8", {"a", "b", "c"});
         },
         SERIALIZATION_ERROR_UNNAMED_BIT},
        {[](DeserializationContext& r) {
             r.readEnumeration("e", {{"a", 1}, {"b", 2}});
         },
         SERIALIZATION_ERROR_ENUM_NOT_NAMED},
        {[](DeserializationContext& r) { r.readUInt16("u8"); }, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& r) { r.readInt32("missing"); },
         SERIALIZATION_ERROR_KEY_NOT_FOUND},
        {[](DeserializationContext& r) { r.readInt32(nullptr); }, SERIALIZATION_ERROR_NULL_KEY},
        {[](DeserializationContext& r) { r.readNextDictionaryKey(); },
         SERIALIZATION_ERROR_INVALID_OPERATION},
        {[](DeserializationContext& r) { r.beginDictionary("list"); },
         SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& r) {
             r.beginArray("list");
             r.readInt32(nullptr);
             r.endArray();  // closing before the end is fine
             // Closes the root structure that the loop below opened before calling the lambda; the
             // next call then finds nothing to close.
             r.endStructure();
             r.endStructure();
         },
         SERIALIZATION_ERROR_CONTAINER_UNDERFLOW},
        {[](DeserializationContext& r) {
             r.beginArray("list");
             // The list has three items, so the fourth read runs past the end.
             for (int i = 0; i < 4; i++) {
                 r.readInt32(nullptr);
             }
         },
         SERIALIZATION_ERROR_END_OF_CONTAINER},
        {[](DeserializationContext& r) {
             // Closes the root, which can't be opened a second time.
             r.endStructure();
             r.beginStructure(nullptr);
         },
         SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS},
    };
    for (const Case& c : cases) {
        DataDeserializationContext reader(tree);
        // Opened for every case, so the lambdas start inside the root.
        reader.beginStructure(nullptr);
        c.read(reader);
        EXPECT_EQ(reader.status, c.status);
    }
    DataDeserializationContext wrongRoot(tree);
    wrongRoot.beginArray(nullptr);
    EXPECT_EQ(wrongRoot.status, SERIALIZATION_ERROR_INCORRECT_TYPE);
    // The tree stays the caller's.
    EXPECT_EQ(hashGetCount(valueGetHashTable(&tree)), 3u);
}

}  // namespace
