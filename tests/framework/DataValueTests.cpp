/*
 * Pins down how a value converts between kinds, who owns what it points to, and how nested
 * containers are copied and released. A value either owns its string, blob or container, in which
 * case copying duplicates it and disposal frees it, or merely refers to the caller's, which
 * copying shares and disposal leaves alone. The getters answer zero, false or null for a kind they
 * cannot convert. The last tests stress release itself, with very deep nesting and with values
 * destroyed while a thread or the process is ending.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"
#include "framework/DataValue.h"
#include "framework/HashTable.h"

TEST(DataValue, NumericGettersConvertBetweenKinds) {
    // One row holds a value and the answer expected from each numeric getter. The float getter has
    // no column: its answer is asDouble narrowed to float.
    struct Case {
        DataValue value;
        bool boolean;
        int8_t int8;
        uint8_t uint8;
        int16_t int16;
        uint16_t uint16;
        int32_t int32;
        uint32_t uint32;
        int64_t int64;
        uint64_t uint64;
        double asDouble;
    };
    // Integers keep their low bits when narrowed, so 255 reads as -1 in int8, and 0x80000000 is
    // INT32_MIN in int32 but positive in int64. Floating values drop their fraction towards zero:
    // -2.7 gives -2. A negative one wraps in the 32-bit unsigned getter, to 0xFFFFFFFE, but gives
    // 0 in the 64-bit one. In the last row the 8- and 16-bit answers are the low bits of the
    // clamped INT32_MAX, hence -1 and 0xFFFF.
    const Case cases[] = {
        {valueCreateBoolean(true), true, 1, 1, 1, 1, 1, 1, 1, 1, 1.0},
        {valueCreateInt8(-1), true, -1, 0xFF, -1, 0xFFFF, -1, 0xFFFFFFFF, -1, UINT64_MAX, -1.0},
        {valueCreateUInt8(255), true, -1, 255, 255, 255, 255, 255, 255, 255, 255.0},
        {valueCreateInt32(0x1234), true, 0x34, 0x34, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234, 0x1234,
         4660.0},
        {valueCreateUInt32(0x80000000u), true, 0, 0, 0, 0, INT32_MIN, 0x80000000u, 0x80000000,
         0x80000000, 2147483648.0},
        {valueCreateUInt64(UINT64_MAX), true, -1, 0xFF, -1, 0xFFFF, -1, 0xFFFFFFFF, -1, UINT64_MAX,
         18446744073709551616.0},
        {valueCreateFloat(-2.7f), true, -2, 0xFE, -2, 0xFFFE, -2, 0xFFFFFFFE, -2, 0, -2.7f},
        {valueCreateDouble(0.0), false, 0, 0, 0, 0, 0, 0, 0, 0, 0.0},
        {valueCreateDouble(0.5), true, 0, 0, 0, 0, 0, 0, 0, 0, 0.5},
        // Beyond 32 bits: the 32-bit getters clamp, the unsigned one cuts a 64-bit truncation.
        {valueCreateDouble(4294967297.0), true, -1, 0xFF, -1, 0xFFFF, INT32_MAX, 1, 4294967297,
         4294967297, 4294967297.0},
    };
    for (const Case& test : cases) {
        const DataValue* value = &test.value;
        // The rows share the same checks, so the trace tells which row a failure belongs to.
        SCOPED_TRACE(testing::Message()
                     << "type " << value->type() << " as double " << valueGetDouble(value));
        EXPECT_EQ(valueGetBoolean(value), test.boolean);
        EXPECT_EQ(valueGetInt8(value), test.int8);
        EXPECT_EQ(valueGetUInt8(value), test.uint8);
        EXPECT_EQ(valueGetInt16(value), test.int16);
        EXPECT_EQ(valueGetUInt16(value), test.uint16);
        EXPECT_EQ(valueGetInt32(value), test.int32);
        EXPECT_EQ(valueGetUInt32(value), test.uint32);
        EXPECT_EQ(valueGetInt64(value), test.int64);
        EXPECT_EQ(valueGetUInt64(value), test.uint64);
        EXPECT_EQ(valueGetDouble(value), test.asDouble);
        EXPECT_EQ(valueGetFloat(value), static_cast<float>(test.asDouble));
        EXPECT_FALSE(value->owned());
    }

    // NaN is true because it is not equal to zero, yet it converts to the integer 0. Doubles
    // beyond the 64-bit range stop at its nearest end: -1e300 gives INT64_MIN, or 0 when unsigned.
    DataValue notANumber = valueCreateFloat(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(valueGetBoolean(&notANumber));
    EXPECT_EQ(valueGetInt32(&notANumber), 0);
    DataValue huge = valueCreateDouble(-1e300);
    EXPECT_EQ(valueGetInt64(&huge), INT64_MIN);
    EXPECT_EQ(valueGetUInt64(&huge), 0u);
}

TEST(DataValue, OtherKindsAndNullAnswerNothing) {
    DataValue text = valueCreateString("abc");
    int object = 0;
    DataValue pointer = valueCreatePointer(&object);
    // The null entry runs through the same checks as the real values: the getters accept a null
    // value and answer as they do for a kind that does not fit.
    const DataValue* values[] = {nullptr, &text, &pointer};
    for (const DataValue* value : values) {
        EXPECT_FALSE(valueGetBoolean(value));
        EXPECT_EQ(valueGetInt32(value), 0);
        EXPECT_EQ(valueGetUInt64(value), 0u);
        EXPECT_EQ(valueGetDouble(value), 0.0);
        EXPECT_EQ(valueGetHashTable(value), nullptr);
        EXPECT_EQ(valueGetArray(value), nullptr);
        EXPECT_EQ(valueGetAssociativeArray(value), nullptr);
    }
    EXPECT_EQ(valueGetPointer(&pointer), &object);
    EXPECT_EQ(valueGetPointer(nullptr), nullptr);
    EXPECT_EQ(valueGetString(&pointer), nullptr);
}

TEST(DataValue, StringsAndBlobs) {
    // The explicit length cuts the text after five characters; the stored copy is still
    // terminated, and the blob length leaves the terminator out.
    DataValue text = valueCreateString("hello world", 5);
    EXPECT_TRUE(text.owned());
    EXPECT_STREQ(valueGetString(&text), "hello");
    size_t length = 99;
    EXPECT_STREQ(static_cast<const char*>(valueGetBlob(&text, &length)), "hello");
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(valueGetPointer(&text), valueGetString(&text));

    const uint8_t bytes[] = {0, 1, 2};
    DataValue blob = valueCreateBlob(bytes, sizeof(bytes));
    // The conversion goes one way: a string can be read as a blob, but a blob, which need not be
    // terminated, is not handed out as a string.
    EXPECT_EQ(valueGetString(&blob), nullptr);
    const void* stored = valueGetBlob(&blob, &length);
    EXPECT_NE(stored, bytes);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::memcmp(stored, bytes, 3), 0);

    DataValue number = valueCreateInt32(1);
    // The marker 99 shows that a failed blob read leaves the caller's length untouched, so callers
    // must test the returned pointer before using the length.
    length = 99;
    EXPECT_EQ(valueGetBlob(&number, &length), nullptr);
    EXPECT_EQ(length, 99u);
}

TEST(DataValue, OwnershipDecidesCopyingAndDisposal) {
    char text[] = "shared";
    // With false as the last argument the value keeps the caller's pointer, so the text must
    // outlive both the value and its copies.
    DataValue borrowed = valueCreateString(text, DATA_VALUE_MEASURE_LENGTH, false);
    EXPECT_FALSE(borrowed.owned());
    EXPECT_EQ(valueGetString(&borrowed), text);
    DataValue borrowedCopy = valueCopy(borrowed);
    EXPECT_EQ(valueGetString(&borrowedCopy), text);
    // Disposing of a borrowed value is without effect: type and pointer stay, unlike the owned
    // value below, which becomes invalid.
    valueDispose(&borrowed);
    EXPECT_EQ(borrowed.type(), DATA_TYPE_STRING);
    EXPECT_EQ(valueGetString(&borrowed), text);
    EXPECT_STREQ(text, "shared");
    valueDispose(nullptr);

    DataValue owned = valueCreateString(text);
    DataValue ownedCopy = owned;
    EXPECT_TRUE(ownedCopy.owned());
    EXPECT_NE(valueGetString(&ownedCopy), valueGetString(&owned));
    EXPECT_STREQ(valueGetString(&ownedCopy), "shared");
    valueDispose(&owned);
    EXPECT_EQ(owned.type(), DATA_TYPE_INVALID);
    EXPECT_FALSE(owned.owned());
    EXPECT_STREQ(valueGetString(&ownedCopy), "shared");

    // An owned container is copied deeply; changing the copy leaves the original alone.
    DataValue table =
        valueCreateHashTable(hashCreateWithKeysAndValues("inner", valueCreateArray(arrayCreate())));
    DataValue tableCopy = valueCopy(table);
    // The path goes through the copied table to the array inside it. Had the copy shared that
    // inner array, the append would show up in the original's count.
    DataArray* copiedArray = valueGetArray(hashGet(valueGetHashTable(&tableCopy), "inner"));
    arrayAppend(copiedArray, valueCreateInt8(1));
    EXPECT_EQ(valueGetArray(hashGet(valueGetHashTable(&table), "inner"))->count(), 0u);

    // A reference to a container shares it.
    HashTable local;
    // The table is declared before the value that refers to it, so it is destroyed after it.
    DataValue reference = valueCreateHashTable(&local, false);
    EXPECT_FALSE(reference.owned());
    hashSet(valueGetHashTable(&reference), "k", valueCreateBoolean(true));
    EXPECT_TRUE(hashHas(&local, "k"));
    // Asking for ownership of a table passed by pointer copies it, so the value does not free the
    // caller's local.
    DataValue privateCopy = valueCreateHashTable(&local, true);
    EXPECT_TRUE(privateCopy.owned());
    EXPECT_NE(valueGetHashTable(&privateCopy), &local);

    // Moving hands ownership over.
    DataValue moved = std::move(ownedCopy);
    // The source turns invalid and no longer owns the text, which therefore is not freed twice.
    EXPECT_EQ(ownedCopy.type(), DATA_TYPE_INVALID);
    EXPECT_STREQ(valueGetString(&moved), "shared");
}

// A caller may build a tree far deeper than the stack could follow: copying and destroying it
// must not descend one call per level.
TEST(DataValue, VeryDeepTreesAreCopiedAndDestroyedWithoutRecursion) {
    constexpr int DEPTH = 100000;
    DataValue tree = valueCreateString("leaf");
    for (int level = 0; level < DEPTH; level++) {
        // The three container kinds alternate so that the nesting crosses from one kind to
        // another. The leaf sits in an array, and since 99999 % 3 is 0 the outermost container is
        // an array as well.
        switch (level % 3) {
            case 0:
                // Moving the tree into its new parent keeps a level cheap; a copy would duplicate
                // everything built so far at each step.
                tree = valueCreateArray(arrayCreateWithValues(std::move(tree)));
                break;
            case 1:
                tree = valueCreateHashTable(hashCreateWithKeysAndValues("k", std::move(tree)));
                break;
            default:
                tree = valueCreateAssociativeArray(
                    associativeArrayCreateWithKeysAndValues("k", std::move(tree)));
                break;
        }
    }
    DataValue copy = valueCopy(tree);
    const DataValue* original = &tree;
    const DataValue* copied = &copy;
    // Walks both trees from the outside in, so the levels count down and the same remainder picks
    // the matching accessor. The checks are ASSERTs because after a mismatch the next step could
    // follow a null pointer.
    for (int level = DEPTH - 1; level >= 0; level--) {
        ASSERT_EQ(copied->type(), original->type()) << level;
        ASSERT_NE(valueGetPointer(copied), valueGetPointer(original)) << level;
        switch (level % 3) {
            case 0:
                original = arrayGet(valueGetArray(original), 0);
                copied = arrayGet(valueGetArray(copied), 0);
                break;
            case 1:
                original = hashGet(valueGetHashTable(original), "k");
                copied = hashGet(valueGetHashTable(copied), "k");
                break;
            default:
                original =
                    associativeArrayGetFirstValueForKey(valueGetAssociativeArray(original), "k");
                copied = associativeArrayGetFirstValueForKey(valueGetAssociativeArray(copied), "k");
                break;
        }
        ASSERT_NE(copied, nullptr) << level;
    }
    EXPECT_STREQ(valueGetString(copied), "leaf");
    EXPECT_NE(valueGetString(copied), valueGetString(original));
    // The original is released here by an explicit call and the copy by its destructor at the end
    // of the test, so both ways meet the full depth.
    valueDispose(&tree);
    EXPECT_EQ(tree.type(), DATA_TYPE_INVALID);
}

namespace {

// Holds a small tree of containers and releases it when destroyed.
struct TreeHolder {
    DataValue tree = valueCreateArray(arrayCreateWithValues(
        valueCreateHashTable(hashCreateWithKeysAndValues("k", valueCreateInt32(1)))));
};

}  // namespace

// A value may be released at any point of a thread's end or of the process's end: from a
// thread_local destroyed after the others of its thread, or from a static destroyed at exit.
TEST(DataValue, ContainersAreReleasedSafelyAtThreadAndProcessEnd) {
    // A thread of its own is needed because thread_local objects are destroyed when their thread
    // ends; join returns after that has happened.
    std::thread([] {
        // Made before any release in this thread, so destroyed after everything the thread
        // set up in its releases.
        thread_local TreeHolder holder;
        DataValue other = valueCreateArray(arrayCreateWithValues(valueCreateArray(arrayCreate())));
        valueDispose(&other);
    }).join();

    // The statement runs in a child process, where std::exit destroys the static holder. A crash
    // during that destruction would end the child by a signal and fail the check for exit code 0.
    EXPECT_EXIT(
        {
            static TreeHolder holder;
            DataValue other =
                valueCreateArray(arrayCreateWithValues(valueCreateArray(arrayCreate())));
            valueDispose(&other);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
