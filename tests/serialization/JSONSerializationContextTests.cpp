/*
 * Checks JSONSerializationContext, which builds a JSON tree from begin, write and end calls and
 * then hands it out as text, file or JSONNode. Failures are collected in its status field, so the
 * tests make a few calls, compare status and then look at the tree that was built. A result is
 * given only when the top-level container is closed and status is zero, which is why some tests
 * reset status by hand before reading the text. AllKinds writes a set of values and checks them
 * again through JSONDeserializationContext for the round trips.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "framework/IOUtilities.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONParser.h"
#include "serialization/JSONSerializationContext.h"
#include "tests/serialization/AllKinds.h"

namespace {

// Takes the writer by non-const reference because asking for text can itself set its status, as it
// does on a writer that was never used.
std::string compact(JSONSerializationContext& writer) {
    JSONEmissionError error;
    std::optional<std::string> text = writer.writeToString(JSON_EMITTER_FORMAT_COMPACT, &error);
    EXPECT_TRUE(text) << error.description;
    return text.value_or("");
}

TEST(JSONSerializationContext, BuildsNestedContainers) {
    JSONSerializationContext writer;
    // The top-level container has no parent to be a member of, so its key doesn't reach the
    // output.
    writer.beginStructure("ignored");
    writer.writeInt32("a", 5);
    writer.beginDictionary("b");
    writer.writeString("b", "x");
    writer.endDictionary();
    writer.beginArray("c");
    // Array items carry no key. One that is passed is dropped without an error, and nullptr is
    // just as good.
    writer.writeBoolean("dropped key", true);
    // A blob becomes a base64 string: the 24 bits of "ABC" split into the values 16, 20, 9 and 3,
    // which stand for Q, U, J and D.
    writer.writeBlob(nullptr, "ABC", 3);
    writer.endArray();
    writer.endStructure();
    EXPECT_EQ(writer.status, 0);
    EXPECT_EQ(compact(writer), R"({"a":5,"b":{"b":"x"},"c":[true,"QUJD"]})");
    // The text can be taken any number of times, in any format.
    EXPECT_EQ(*writer.writeToString(JSON_EMITTER_FORMAT_SINGLE_LINE),
              R"({"a": 5, "b": {"b": "x"}, "c": [true, "QUJD"]})");
}

TEST(JSONSerializationContext, SixtyFourBitIntegers) {
    JSONSerializationContext writer;
    writer.beginArray(nullptr);
    // Integers that a double holds exactly are expected as JSON numbers, the others as decimal
    // strings so that no digit is lost. 2^53 + 1 and both maximums need strings, while -2^63, 2^63
    // and -2^53 are powers of two and stay numbers.
    writer.writeInt64(nullptr, (int64_t{1} << 53) + 1);
    writer.writeInt64(nullptr, std::numeric_limits<int64_t>::min());
    writer.writeInt64(nullptr, std::numeric_limits<int64_t>::max());
    writer.writeUInt64(nullptr, std::numeric_limits<uint64_t>::max());
    writer.writeUInt64(nullptr, uint64_t{1} << 63);
    writer.writeInt64(nullptr, -(int64_t{1} << 53));
    writer.endArray();
    EXPECT_EQ(compact(writer), R"(["9007199254740993",-9223372036854775808,"9223372036854775807",)"
                               R"("18446744073709551615",9223372036854775808,-9007199254740992])");
}

TEST(JSONSerializationContext, EnumerationsAndBitfields) {
    JSONSerializationContext writer;
    writer.beginStructure(nullptr);
    writer.writeEnumeration("e", 2, {{"a", 1}, {"b", 2}});
    // Names go by bit position, lowest first: 0x05 has bits 0 and 2 set, which selects "a" and
    // "c".
    writer.writeBitfield8("f", 0x05, {"a", "b", "c"});
    // With no bit set no name is needed, so an empty list is accepted and gives an empty array.
    writer.writeBitfield64("g", 0, {});
    writer.endStructure();
    EXPECT_EQ(writer.status, 0);
    EXPECT_EQ(compact(writer), R"({"e":"b","f":["a","c"],"g":[]})");

    struct Case {
        void (*write)(JSONSerializationContext&);
        int32_t status;
        const char* text;
    };
    // Each lambda captures nothing, so it converts to the plain function pointer in Case. A
    // failing enumeration adds nothing to the outer array, hence "[]". In the last row 0x0F also
    // has bit 3 without a name, but the repeated "a" at index 2 is met first and decides the
    // status, after "a" and "b" were written.
    const Case failures[] = {
        {[](JSONSerializationContext& w) {
             w.writeEnumeration("e", 3, {{"a", 1}, {"b", 2}});
         },
         SERIALIZATION_ERROR_ENUM_NOT_NAMED, "[]"},
        {[](JSONSerializationContext& w) {
             w.writeEnumeration("e", 1, {{"a", 1}, {"a", 2}});
         },
         SERIALIZATION_ERROR_DUPLICATE_ENUM_NAME, "[]"},
        {[](JSONSerializationContext& w) {
             w.writeEnumeration("e", 1, {{"a", 1}, {"b", 1}});
         },
         SERIALIZATION_ERROR_DUPLICATE_ENUM_VALUE, "[]"},
        // A failing bitfield keeps its array with the names written so far.
        {[](JSONSerializationContext& w) {
             w.writeBitfield8("f", 0x08, {"a", "b", "c"});
         },
         SERIALIZATION_ERROR_UNNAMED_BIT, "[[]]"},
        {[](JSONSerializationContext& w) {
             w.writeBitfield16("f", 0x0F, {"a", "b", "a"});
         },
         SERIALIZATION_ERROR_DUPLICATE_BIT, "[[\"a\",\"b\"]]"},
    };
    for (const Case& c : failures) {
        JSONSerializationContext failing;
        // The writes need an open container, or they would fail for lack of one before reaching
        // the error under test.
        failing.beginArray(nullptr);
        c.write(failing);
        EXPECT_EQ(failing.status, c.status);
        // Closing still works after a failure, and it is needed: resetting status alone wouldn't
        // give text while the array is open.
        failing.endArray();
        failing.status = 0;  // only to look at what was built
        EXPECT_EQ(compact(failing), c.text);
    }
}

TEST(JSONSerializationContext, KeyRules) {
    JSONSerializationContext writer;
    writer.beginStructure(nullptr);
    writer.writeInt32("a", 1);
    // The second write is refused rather than replacing the first, so "a" stays 1.
    writer.writeInt32("a", 2);
    EXPECT_EQ(writer.status, JSON_SERIALIZATION_ERROR_DUPLICATE_STRUCTURE_KEY);
    // Refused for its key, so no array is opened and the structure stays the current container.
    writer.beginArray("a");
    EXPECT_EQ(writer.status, JSON_SERIALIZATION_ERROR_DUPLICATE_STRUCTURE_KEY);
    // Shows that the call above opened nothing: inside an array a null key would be fine, but in
    // the structure it is an error.
    writer.writeInt32(nullptr, 4);
    EXPECT_EQ(writer.status, SERIALIZATION_ERROR_NULL_KEY);
    writer.beginDictionary("d");
    writer.writeInt32("k", 1);
    // Dictionaries, unlike structures, accept a repeated key, and both entries reach the output.
    writer.writeInt32("k", 2);
    writer.endDictionary();
    writer.endStructure();
    EXPECT_EQ(writer.status, SERIALIZATION_ERROR_NULL_KEY);  // the last failure stays
    writer.status = 0;
    EXPECT_EQ(compact(writer), R"({"a":1,"d":{"k":1,"k":2}})");
}

TEST(JSONSerializationContext, ContainerMisuse) {
    struct Case {
        void (*use)(JSONSerializationContext&);
        int32_t status;
    };
    // The null string is written inside an array, where a null key is allowed, so its status can
    // only come from the value. Once the top-level container is closed, beginning another one and
    // writing a plain value fail with different codes, because the plain value finds no open
    // container.
    const Case cases[] = {
        {[](JSONSerializationContext& w) { w.writeInt32("a", 1); },
         SERIALIZATION_ERROR_NO_CONTAINER_STARTED},
        {[](JSONSerializationContext& w) { w.endArray(); },
         SERIALIZATION_ERROR_CONTAINER_UNDERFLOW},
        {[](JSONSerializationContext& w) {
             w.beginArray(nullptr);
             w.writeString(nullptr, nullptr);
         },
         SERIALIZATION_ERROR_INVALID_OPERATION},
        {[](JSONSerializationContext& w) {
             w.beginArray(nullptr);
             w.endStructure();
         },
         SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH},
        {[](JSONSerializationContext& w) {
             w.beginStructure(nullptr);
             w.endStructure();
             w.beginStructure(nullptr);
         },
         SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS},
        {[](JSONSerializationContext& w) {
             w.beginStructure(nullptr);
             w.endStructure();
             w.writeBoolean("late", true);
         },
         SERIALIZATION_ERROR_NO_CONTAINER_STARTED},
        {[](JSONSerializationContext& w) {
             w.beginDictionary(nullptr);
             w.endDictionary();
             w.endDictionary();
         },
         SERIALIZATION_ERROR_CONTAINER_UNDERFLOW},
    };
    for (const Case& c : cases) {
        JSONSerializationContext writer;
        c.use(writer);
        EXPECT_EQ(writer.status, c.status);
    }

    JSONSerializationContext throwing;
    // With this flag set, a failure is thrown as SerializationFailure.
    throwing.throwOnFailure = true;
    try {
        throwing.endStructure();
        // Reached only if endStructure returned normally; without it the handler's check would be
        // skipped in silence.
        FAIL() << "no failure thrown";
    } catch (const SerializationFailure& failure) {
        EXPECT_EQ(failure.status, SERIALIZATION_ERROR_CONTAINER_UNDERFLOW);
    }
    // The status is stored as well as thrown, so code that catches the failure can still read it
    // from the writer.
    EXPECT_EQ(throwing.status, SERIALIZATION_ERROR_CONTAINER_UNDERFLOW);
}

TEST(JSONSerializationContext, RefusesIncompleteResults) {
    JSONEmissionError error;
    JSONSerializationContext fresh;
    EXPECT_FALSE(fresh.writeToString(JSON_EMITTER_FORMAT_COMPACT, &error));
    // The writer puts its own status codes into the emitter's error type, so error.code must be
    // read together with its description.
    EXPECT_EQ(error.code, 16u);
    EXPECT_EQ(error.description, "writeToString called without any data having been serialized");
    // Asking a writer that was never used for text counts as a failure of its own and changes its
    // status.
    EXPECT_EQ(fresh.status, SERIALIZATION_ERROR_NO_TOP_LEVEL_CONTAINER);
    EXPECT_EQ(fresh.writeToJSONNode(), nullptr);

    JSONSerializationContext open;
    open.beginArray(nullptr);
    EXPECT_FALSE(open.writeToString(JSON_EMITTER_FORMAT_COMPACT, &error));
    EXPECT_EQ(error.code, 104u);
    EXPECT_EQ(error.description,
              "writeToString called in an incomplete or error state (check "
              "SerializationContext's status field)");
    // Refused because of the open array, before any file is of interest. The description names the
    // function called, while the code is the same as for text.
    EXPECT_FALSE(open.writeToFile(JSON_EMITTER_FORMAT_COMPACT, "/tmp/never-written.json", &error));
    EXPECT_EQ(error.code, 104u);
    EXPECT_EQ(error.description,
              "writeToFile called in an incomplete or error state (check SerializationContext's "
              "status field)");
    EXPECT_EQ(open.writeToJSONNode(), nullptr);
    // Asking too early leaves the status at 0; an open container is an unfinished state, not a
    // recorded failure.
    EXPECT_EQ(open.status, 0);

    JSONSerializationContext failed;
    failed.beginStructure(nullptr);
    // The null key sets the status. The structure is closed properly afterwards, yet the recorded
    // failure alone is enough to refuse the result.
    failed.writeInt32(nullptr, 1);
    failed.endStructure();
    EXPECT_FALSE(failed.writeToString(JSON_EMITTER_FORMAT_COMPACT, &error));
    EXPECT_EQ(error.code, 104u);
    // The general text for code 104 differs from the descriptions above, which name the function
    // that was called.
    EXPECT_EQ(JSONSerialization::errorString(104),
              std::string("writeTo<String|File|JSONNode> called without having properly "
                          "terminated data serialization"));
}

TEST(JSONSerializationContext, ResultsAsTreeAndFile) {
    // Declared outside the block so that both trees outlive the writer they came from.
    std::unique_ptr<JSONNode> first;
    std::unique_ptr<JSONNode> second;
    {
        JSONSerializationContext writer;
        writer.beginArray(nullptr);
        writer.writeString(nullptr, "x");
        writer.endArray();
        first = writer.writeToJSONNode();
        second = writer.writeToJSONNode();
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Changing one tree must not show in the other, so each call has to return a tree of its own.
    first->subitems[0].string = "changed";
    EXPECT_EQ(second->subitems[0].string, "x");

    std::optional<std::string> path = temporaryFilePath("writerXXXXXX");
    ASSERT_TRUE(path);
    JSONSerializationContext writer;
    AllKinds::write(writer);
    ASSERT_TRUE(writer.writeToFile(JSON_EMITTER_FORMAT_MULTI_LINE, *path));
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::createWithFile(*path);
    // Checked before reading, so that a file that didn't load shows up here and not as a row of
    // wrong values.
    EXPECT_EQ(reader->status, 0);
    AllKinds::expect(*reader);
    std::remove(path->c_str());
}

TEST(JSONSerializationContext, RoundTripsEveryKind) {
    // Layout must not affect the values, so one set of data goes through all three formats.
    for (JSONEmitterFormat format : {JSON_EMITTER_FORMAT_COMPACT, JSON_EMITTER_FORMAT_SINGLE_LINE,
                                     JSON_EMITTER_FORMAT_MULTI_LINE}) {
        JSONSerializationContext writer;
        AllKinds::write(writer);
        ASSERT_EQ(writer.status, 0) << writer.errorString(writer.status);
        std::optional<std::string> text = writer.writeToString(format);
        ASSERT_TRUE(text);
        std::unique_ptr<JSONDeserializationContext> reader =
            JSONDeserializationContext::createWithString(*text);
        ASSERT_EQ(reader->status, 0);
        AllKinds::expect(*reader);
    }
    JSONSerializationContext writer;
    AllKinds::write(writer);
    // This path skips text altogether and passes the tree itself to the reader.
    std::unique_ptr<JSONNode> tree = writer.writeToJSONNode();
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::createWithJSONNode(tree.get());
    tree.reset();  // the reader works on its own copy
    AllKinds::expect(*reader);
}

}  // namespace
