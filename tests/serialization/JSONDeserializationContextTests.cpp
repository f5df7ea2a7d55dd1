/*
 * Tests the context that reads from parsed JSON. Most tests parse a short literal, make a few
 * reads and check both the returned value and the status; a failed read gives 0 or null, except
 * that a bitfield with an unknown name returns the bits it did find. The create functions return a
 * reader even when there is no usable document and put the error in its status. Some tests run all
 * their cases on one reader and set its status to 0 before each, while others make a new reader
 * for each case because the calls change which containers are open.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "serialization/JSONDeserializationContext.h"

namespace {

using Reader = std::unique_ptr<JSONDeserializationContext>;

// A reader over `json` with its top-level structure open.
Reader openStructure(const std::string& json) {
    Reader reader = JSONDeserializationContext::createWithString(json);
    // Checked before the structure is opened, so that a typo in a test's JSON is reported as such
    // and not as a failed read.
    EXPECT_EQ(reader->status, 0) << json;
    reader->beginStructure(nullptr);
    return reader;
}

TEST(JSONDeserializationContext, NumberRanges) {
    struct Case {
        const char* number;
        // Results are widened to double so that one table can hold readers of every number type.
        std::function<double(DeserializationContext&)> read;
        double expected;  // NAN: fails with 13
    };
    auto i8 = [](DeserializationContext& c) { return double(c.readInt8("v")); };
    auto u8 = [](DeserializationContext& c) { return double(c.readUInt8("v")); };
    auto i16 = [](DeserializationContext& c) { return double(c.readInt16("v")); };
    auto u16 = [](DeserializationContext& c) { return double(c.readUInt16("v")); };
    auto i32 = [](DeserializationContext& c) { return double(c.readInt32("v")); };
    auto u32 = [](DeserializationContext& c) { return double(c.readUInt32("v")); };
    // Widening an int64 can round, so the 64-bit cases use values that a double holds exactly. At
    // the limits, -2^63 is accepted and 2^63 is refused.
    auto i64 = [](DeserializationContext& c) { return double(c.readInt64("v")); };
    // 18446744073709549568 is the largest double below 2^64 and is accepted; 2^64 itself is
    // refused.
    auto u64 = [](DeserializationContext& c) { return double(c.readUInt64("v")); };
    // The largest float is accepted, and the next double above it is refused rather than rounded
    // down. A number such as 0.1, which is in range but not exact, is rounded to the nearest
    // float.
    auto f32 = [](DeserializationContext& c) { return double(c.readFloat("v")); };
    // 1e999 is too large for a double and becomes infinity. Reading it as a double gives that
    // infinity with no error, while reading it as a float fails.
    auto f64 = [](DeserializationContext& c) { return c.readDouble("v"); };
    // For integers, the range is checked before the fraction is cut off. 3.7 gives 3 and -3.7
    // gives -3, but 127.5 is refused as an int8 although cutting it would give 127, and -0.5 is
    // refused as a uint8 although cutting it would give 0. -0 equals 0 and passes.
    const Case cases[] = {
        {"127", i8, 127},
        {"-128", i8, -128},
        {"127.5", i8, NAN},
        {"-128.001", i8, NAN},
        {"3.7", i8, 3},
        {"-3.7", i8, -3},
        {"255", u8, 255},
        {"-0.5", u8, NAN},
        {"-0", u8, 0},
        {"256", u8, NAN},
        {"-32768", i16, -32768},
        {"32768", i16, NAN},
        {"65535", u16, 65535},
        {"-1", u16, NAN},
        {"2147483647.9", i32, NAN},
        {"-2147483648.0", i32, -2147483648.0},
        {"-2147483649", i32, NAN},
        {"4294967295", u32, 4294967295.0},
        {"4294967296", u32, NAN},
        {"9007199254740992", i64, 9007199254740992.0},
        {"-9223372036854775808", i64, -9223372036854775808.0},
        {"9223372036854775808", i64, NAN},
        {"18446744073709549568", u64, 18446744073709549568.0},
        {"18446744073709551616", u64, NAN},
        {"-1", u64, NAN},
        {"3.4028234663852886e38", f32, 3.4028234663852886e38},
        {"-3.4028234663852886e38", f32, -3.4028234663852886e38},
        {"3.4028234663852889e38", f32, NAN},
        {"1e999", f32, NAN},
        {"0.1", f32, double(0.1f)},
        {"1e999", f64, INFINITY},
    };
    for (const Case& c : cases) {
        // The number goes in without quotes, so the parser sees exactly the digits in the table.
        Reader reader = openStructure(std::string("{\"v\":") + c.number + "}");
        double value = c.read(*reader);
        // NAN compares unequal to everything, itself included, so the marker has to be tested with
        // isnan.
        if (std::isnan(c.expected)) {
            EXPECT_EQ(reader->status, SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE) << c.number;
        } else {
            EXPECT_EQ(reader->status, 0) << c.number;
            EXPECT_EQ(value, c.expected) << c.number;
        }
    }
}

TEST(JSONDeserializationContext, SixtyFourBitStrings) {
    Reader reader = openStructure(
        R"({"exact":"9007199254740992","odd":"9007199254740993","max":"18446744073709551615",)"
        R"("neg":"-9223372036854775807","junk":"12a","big":"99999999999999999999",)"
        R"("minus":"-18446744073709551615","flag":true})");
    // 2^53 + 1 as a plain JSON number would become 9007199254740992 in a double; the string keeps
    // the last digit.
    EXPECT_EQ(reader->readInt64("odd"), 9007199254740993);
    EXPECT_EQ(reader->readUInt64("max"), 18446744073709551615u);
    EXPECT_EQ(reader->readInt64("neg"), -9223372036854775807);
    EXPECT_EQ(reader->status, 0);

    struct Case {
        const char* key;
        bool isSigned;
        int32_t status;
    };
    // "junk" starts with digits but doesn't end with them, so it counts as a wrong type, not as
    // 12. "big" is above 2^64, and "max" fits a uint64 but not an int64. "minus" matters because
    // C's strtoull accepts a minus sign and would wrap this text round to 1.
    const Case failures[] = {
        // A value a double holds exactly is written as a number, never as a string.
        {"exact", true, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {"junk", true, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {"flag", false, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {"big", false, SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE},
        {"max", true, SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE},
        {"minus", false, SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE},
    };
    for (const Case& c : failures) {
        reader->status = 0;
        // The cast gives both branches one type; as the result is only compared with 0, it hides
        // nothing.
        EXPECT_EQ(c.isSigned ? reader->readInt64(c.key) : int64_t(reader->readUInt64(c.key)), 0);
        EXPECT_EQ(reader->status, c.status) << c.key;
    }
}

TEST(JSONDeserializationContext, TypesAndKeys) {
    // One member for each JSON type, so that every mismatch below has something to read.
    Reader reader =
        openStructure(R"({"n":1,"s":"text","b":true,"a":[],"o":{},"nul":null,"blob":"QUJD"})");
    struct Case {
        std::function<void(DeserializationContext&)> read;
        int32_t status;
    };
    // Nothing is converted: a number is no boolean, and a null member counts as the wrong type,
    // not as a missing key. The last two cases call dictionary functions inside a structure, which
    // is refused even though both kinds are JSON objects.
    const Case cases[] = {
        {[](DeserializationContext& c) { c.readBoolean("n"); }, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& c) { c.readInt32("s"); }, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& c) { c.readDouble("nul"); },
         SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& c) { c.readString("b"); }, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& c) { c.beginArray("o"); }, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& c) { c.beginStructure("a"); },
         SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& c) { c.readInt32("missing"); },
         SERIALIZATION_ERROR_KEY_NOT_FOUND},
        {[](DeserializationContext& c) { c.readInt32(nullptr); }, SERIALIZATION_ERROR_NULL_KEY},
        {[](DeserializationContext& c) { c.readNextDictionaryKey(); },
         SERIALIZATION_ERROR_INVALID_OPERATION},
        {[](DeserializationContext& c) { c.hasDictionaryKey("n"); },
         SERIALIZATION_ERROR_INVALID_OPERATION},
    };
    for (const Case& c : cases) {
        reader->status = 0;
        c.read(*reader);
        EXPECT_EQ(reader->status, c.status);
    }
    reader->status = 0;
    size_t length = 0;
    // Blobs are stored as base64 text, so four characters give three bytes here.
    const uint8_t* blob = reader->readBlob("blob", &length);
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(std::memcmp(blob, "ABC", 3), 0);
    EXPECT_STREQ(reader->readString("s"), "text");
    // Succeeds only if the failed beginArray() and beginStructure() calls above left no container
    // open.
    reader->endStructure();
    EXPECT_EQ(reader->status, 0);
}

TEST(JSONDeserializationContext, Arrays) {
    Reader reader = openStructure(R"({"a":[1,2,3],"b":[[true],{"x":1}]})");
    EXPECT_EQ(reader->beginArray("a"), 3u);
    // Array items are taken by position, so a key is accepted but has no effect.
    EXPECT_EQ(reader->readInt32("keys are ignored"), 1);
    EXPECT_EQ(reader->readInt32(nullptr), 2);
    // One of the three items is still unread, so closing fails and the array stays open. The
    // reader over DataValue trees allows this same early close.
    reader->endArray();
    EXPECT_EQ(reader->status, JSON_SERIALIZATION_ERROR_UNREAD_ARRAY_ELEMENTS);
    reader->status = 0;
    // Still reads from the same array, at the position where it was left.
    EXPECT_EQ(reader->readInt32(nullptr), 3);
    EXPECT_EQ(reader->readInt32(nullptr), 0);
    EXPECT_EQ(reader->status, SERIALIZATION_ERROR_END_OF_CONTAINER);
    reader->status = 0;
    // All items have been taken now, so closing works; the read past the end did no harm.
    reader->endArray();
    EXPECT_EQ(reader->beginArray("b"), 2u);
    EXPECT_EQ(reader->beginArray(nullptr), 1u);
    EXPECT_TRUE(reader->readBoolean(nullptr));
    reader->endArray();
    reader->beginStructure(nullptr);
    EXPECT_EQ(reader->readInt32("x"), 1);
    reader->endStructure();
    // Opening the nested array and the nested structure counted as taking the two items of "b", so
    // nothing is left unread.
    reader->endArray();
    reader->endStructure();
    EXPECT_EQ(reader->status, 0);

    // A failed element read still moves past the element.
    Reader mixed = JSONDeserializationContext::createWithString(R"(["s", 2])");
    mixed->beginArray(nullptr);
    EXPECT_EQ(mixed->readInt32(nullptr), 0);
    EXPECT_EQ(mixed->status, SERIALIZATION_ERROR_INCORRECT_TYPE);
    EXPECT_EQ(mixed->readInt32(nullptr), 2);
}

TEST(JSONDeserializationContext, EnumerationsAndBitfields) {
    // An enumeration is stored as its name, and a bitfield as an array with the names of the bits
    // that are set.
    Reader reader = openStructure(
        R"({"e":"b","num":1,"f":["c","a"],"twice":["a","a"],"unknown":["a","zz"],)"
        R"("long":["a","b","c","d","e","f","g","h","i"],"mixed":["a",1],"empty":[]})");
    EXPECT_EQ(reader->readEnumeration("e", {{"a", 1}, {"b", 2}}), 2);
    // The order in the array doesn't matter: "c" is bit 2 and "a" is bit 0, which gives 4 + 1 =
    // 0x05.
    EXPECT_EQ(reader->readBitfield8("f", {"a", "b", "c"}), 0x05);
    // An empty array is a valid bitfield with no bits set.
    EXPECT_EQ(reader->readBitfield64("empty", {"a"}), 0u);
    // Nine names set bits 0 to 8, which is 0x1FF. The same array fails for an 8-bit field below,
    // as it has more items than the field has bits.
    EXPECT_EQ(reader->readBitfield16("long", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}), 0x1FF);
    EXPECT_EQ(reader->status, 0);

    struct Case {
        // Returns uint64_t so that enumerations and bitfields of every width fit one table.
        std::function<uint64_t(DeserializationContext&)> read;
        uint64_t value;
        int32_t status;
    };
    const Case cases[] = {
        {[](DeserializationContext& c) {
             return c.readEnumeration("e", {{"a", 1}});
         },
         0, SERIALIZATION_ERROR_ENUM_NOT_NAMED},
        {[](DeserializationContext& c) {
             return c.readEnumeration("num", {{"a", 1}});
         },
         0, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& c) {
             // The table itself is checked: two names share the value 1, so the read fails
             // although "b" is in the table.
             return c.readEnumeration("e", {{"a", 1}, {"b", 1}});
         },
         0, SERIALIZATION_ERROR_DUPLICATE_ENUM_VALUE},
        {[](DeserializationContext& c) {
             // Here the name is repeated with different values, so "b" would have no single
             // answer.
             return c.readEnumeration("e", {{"b", 1}, {"b", 2}});
         },
         0, SERIALIZATION_ERROR_DUPLICATE_ENUM_NAME},
        {[](DeserializationContext& c) { return c.readBitfield8("twice", {"a"}); }, 0,
         SERIALIZATION_ERROR_DUPLICATE_BIT},
        // The bits of the names found come back with the failure.
        {[](DeserializationContext& c) {
             // "a" is the second name, so it sets bit 1, which is 0x2; "zz" isn't in the table.
             return c.readBitfield8("unknown", {"x", "a"});
         },
         0x2, SERIALIZATION_ERROR_UNNAMED_BIT},
        {[](DeserializationContext& c) { return c.readBitfield8("long", {"a"}); }, 0,
         JSON_SERIALIZATION_ERROR_BITFIELD_ARRAY_TOO_LONG},
        {[](DeserializationContext& c) { return c.readBitfield32("mixed", {"a"}); }, 0,
         SERIALIZATION_ERROR_INCORRECT_TYPE},
        {[](DeserializationContext& c) { return c.readBitfield32("e", {"a"}); }, 0,
         SERIALIZATION_ERROR_INCORRECT_TYPE},
    };
    for (const Case& c : cases) {
        reader->status = 0;
        // The other bitfield failures give 0 as a whole: "twice", "long" and "mixed" all start
        // with the known name "a", yet its bit isn't returned.
        EXPECT_EQ(c.read(*reader), c.value);
        EXPECT_EQ(reader->status, c.status);
    }
}

TEST(JSONDeserializationContext, StructuresAndDictionaries) {
    // The same text is opened both ways, because a repeated key is an error in a structure but
    // allowed in a dictionary.
    const char* json = R"({"a":1,"a":{"x":2},"b":3})";
    Reader structure = JSONDeserializationContext::createWithString(json);
    structure->beginStructure(nullptr);
    // Repeated keys are found when the structure is opened, before any member is read.
    EXPECT_EQ(structure->status, JSON_SERIALIZATION_ERROR_DUPLICATE_STRUCTURE_KEY);
    EXPECT_EQ(structure->readInt32("b"), 3);  // still open and readable

    Reader dictionary = JSONDeserializationContext::createWithString(json);
    // Counts members, not distinct names, so both "a" members are included.
    EXPECT_EQ(dictionary->beginDictionary(nullptr), 3u);
    const char* first = dictionary->readNextDictionaryKey();
    EXPECT_STREQ(first, "a");
    EXPECT_EQ(dictionary->readInt32(first), 1);
    // Both keys have the same text, but the members differ: the first holds the number 1, so
    // opening it as a dictionary would fail.
    const char* second = dictionary->readNextDictionaryKey();
    EXPECT_STREQ(second, "a");
    // The key handed out names its own member, not the first member with that name.
    EXPECT_EQ(dictionary->beginDictionary(second), 1u);
    EXPECT_EQ(dictionary->readInt32("x"), 2);
    dictionary->endDictionary();
    EXPECT_STREQ(dictionary->readNextDictionaryKey(), "b");
    EXPECT_EQ(dictionary->readNextDictionaryKey(), nullptr);
    EXPECT_EQ(dictionary->status, SERIALIZATION_ERROR_END_OF_CONTAINER);
    dictionary->status = 0;
    // Lookups still work after the iteration has reached its end.
    EXPECT_TRUE(dictionary->hasDictionaryKey("b"));
    EXPECT_FALSE(dictionary->hasDictionaryKey("c"));
    dictionary->endDictionary();
    EXPECT_EQ(dictionary->status, 0);
}

TEST(JSONDeserializationContext, ContainerMisuse) {
    struct Case {
        // Each case brings its own document, since the type of the root is part of what is tested.
        const char* json;
        std::function<void(DeserializationContext&)> use;
        int32_t status;
    };
    const Case cases[] = {
        {"[1]", [](DeserializationContext& c) { c.beginStructure(nullptr); },
         SERIALIZATION_ERROR_INCORRECT_TYPE},
        {"{}", [](DeserializationContext& c) { c.beginArray(nullptr); },
         SERIALIZATION_ERROR_INCORRECT_TYPE},
        {"{}", [](DeserializationContext& c) { c.readInt32("a"); },
         SERIALIZATION_ERROR_NO_CONTAINER_STARTED},
        {"{}", [](DeserializationContext& c) { c.endStructure(); },
         SERIALIZATION_ERROR_CONTAINER_UNDERFLOW},
        {"{}",
         [](DeserializationContext& c) {
             c.beginStructure(nullptr);
             c.endStructure();
             // The call before closed the root, so nothing is open any more.
             c.endStructure();
         },
         SERIALIZATION_ERROR_CONTAINER_UNDERFLOW},
        {"{}",
         [](DeserializationContext& c) {
             c.beginStructure(nullptr);
             c.endStructure();
             // The root can be opened once only, even after it has been closed properly.
             c.beginStructure(nullptr);
         },
         SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS},
        {"{\"a\":1}",
         [](DeserializationContext& c) {
             c.beginStructure(nullptr);
             c.endStructure();
             // Once the root is closed, a read fails in the same way as one made before it was
             // opened.
             c.readInt32("a");
         },
         SERIALIZATION_ERROR_NO_CONTAINER_STARTED},
        {"{\"a\":[]}",
         [](DeserializationContext& c) {
             c.beginStructure(nullptr);
             c.beginArray("a");
             // The array "a" is the innermost open container, so it would have to be closed first.
             c.endStructure();
         },
         SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH},
        {"{}",
         [](DeserializationContext& c) {
             c.beginDictionary(nullptr);
             // A JSON object can be opened as either kind, so the closing call is checked against
             // how it was opened, not against the JSON type.
             c.endStructure();
         },
         SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH},
    };
    for (const Case& c : cases) {
        Reader reader = JSONDeserializationContext::createWithString(c.json);
        c.use(*reader);
        EXPECT_EQ(reader->status, c.status) << c.json;
    }
}

TEST(JSONDeserializationContext, ReaderWithoutDocument) {
    // Three ways to end up without a document: a file that doesn't exist, text that breaks off,
    // and a null node. The fixtures macro must be a string literal, because the compiler joins it
    // to the path.
    Reader readers[] = {
        JSONDeserializationContext::createWithFile(DRIFTMOOR_FIXTURES_DIR "/missing.json"),
        JSONDeserializationContext::createWithString("{\"a\":"),
        JSONDeserializationContext::createWithJSONNode(nullptr),
    };
    for (Reader& reader : readers) {
        EXPECT_EQ(reader->status, JSON_SERIALIZATION_ERROR_INVALID_JSON);
        EXPECT_STREQ(reader->errorString(reader->status),
                     "Provided file/string couldn't be parsed as JSON");
        // Every call has to be harmless without a document and give 0 or null. None may replace
        // the first error: a read with no open container would otherwise report its own status.
        EXPECT_EQ(reader->beginDictionary(nullptr), 0u);
        EXPECT_EQ(reader->readInt32("a"), 0);
        EXPECT_EQ(reader->readNextDictionaryKey(), nullptr);
        reader->endDictionary();
        EXPECT_EQ(reader->status, JSON_SERIALIZATION_ERROR_INVALID_JSON);
    }
    // Codes shared by all back ends keep the common text; the message checked in the loop belongs
    // to a JSON code.
    EXPECT_STREQ(readers[0]->errorString(13), Serialization::errorString(13));
}

TEST(JSONDeserializationContext, ReadsFile) {
    Reader reader = JSONDeserializationContext::createWithFile(DRIFTMOOR_FIXTURES_DIR
                                                               "/serialization/sample.json");
    ASSERT_EQ(reader->status, 0);
    reader->beginStructure(nullptr);
    EXPECT_EQ(reader->readInt32("format_version"), 1);
    // 0x05 is bits 0 and 2, so "solid" and "lit" are set and "wet" is not.
    EXPECT_EQ(reader->readBitfield8("flags", {"solid", "wet", "lit"}), 0x05);
    EXPECT_EQ(reader->beginArray("tags"), 2u);
    EXPECT_STREQ(reader->readString(nullptr), "a");
    EXPECT_STREQ(reader->readString(nullptr), "b");
    // Both items have been read by now; with one left over, this call would fail.
    reader->endArray();
    reader->endStructure();
    EXPECT_EQ(reader->status, 0);
}

}  // namespace
