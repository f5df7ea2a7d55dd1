/*
 * Checks the two containers that keep values in index order: the array and the list of key/value
 * pairs, which may hold a key twice. The tests build a container through the free functions,
 * change it by index and flatten it with a helper, so that one comparison covers content and order
 * together. The steps within a test build on one another: adding or dropping one shifts the
 * indices used after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"

namespace {

// Elements are read as 32-bit integers, and a string would come out as 0, so call this while the
// array holds numbers.
std::vector<int> contents(const DataArray& array) {
    std::vector<int> result;
    for (size_t index = 0; index < array.count(); index++) {
        result.push_back(valueGetInt32(arrayGet(&array, index)));
    }
    return result;
}

// A space follows the last pair too, so expected strings end in one; an empty list gives an empty
// string.
std::string pairs(const AssociativeArray& list) {
    std::string result;
    for (size_t index = 0; index < list.count(); index++) {
        result += associativeArrayGetKeyAtIndex(&list, index);
        result += '=';
        result += std::to_string(valueGetInt32(associativeArrayGetValueAtIndex(&list, index)));
        result += " ";
    }
    return result;
}

}  // namespace

TEST(DataArray, IndexedChangesKeepOrderAndIgnoreIndicesPastTheEnd) {
    auto array = arrayCreateWithValues(valueCreateFloat(0.0f), valueCreateFloat(0.25f),
                                       valueCreateFloat(0.5f), valueCreateFloat(1.0f));
    EXPECT_EQ(array->count(), 4u);
    EXPECT_EQ(valueGetFloat(arrayGet(array.get(), 1)), 0.25f);

    auto numbers = arrayCreate();
    arrayAppend(numbers.get(), valueCreateInt32(1));
    arrayAppend(numbers.get(), valueCreateInt32(3));
    arrayInsert(numbers.get(), 1, valueCreateInt32(2));
    arrayInsert(numbers.get(), 3, valueCreateInt32(4));   // index == count appends
    arrayInsert(numbers.get(), 5, valueCreateInt32(99));  // past the end: nothing
    EXPECT_EQ(contents(*numbers), (std::vector<int>{1, 2, 3, 4}));

    // Index 4 equals the count here, which is already out of range for replacing and deleting,
    // though inserting there would append. Deleting index 1 then drops the 2 from {10, 2, 3, 4}.
    arrayReplace(numbers.get(), 0, valueCreateInt32(10));
    arrayReplace(numbers.get(), 4, valueCreateInt32(99));
    arrayDelete(numbers.get(), 4);
    arrayDelete(numbers.get(), 1);
    EXPECT_EQ(contents(*numbers), (std::vector<int>{10, 3, 4}));
    EXPECT_EQ(arrayGet(numbers.get(), 3), nullptr);

    // Copies are deep.
    arrayAppend(numbers.get(), valueCreateString("text"));
    auto copy = arrayCopy(numbers.get());
    EXPECT_STREQ(valueGetString(arrayGet(copy.get(), 3)), "text");
    EXPECT_NE(valueGetString(arrayGet(copy.get(), 3)), valueGetString(arrayGet(numbers.get(), 3)));
}

TEST(AssociativeArray, RepeatedKeysKeepInsertionOrder) {
    auto list =
        associativeArrayCreateWithKeysAndValues("k", valueCreateInt32(1), "j", valueCreateInt32(2));
    const char* stored = associativeArrayAppend(list.get(), "k", valueCreateInt32(3));
    EXPECT_STREQ(stored, "k");
    EXPECT_EQ(pairs(*list), "k=1 j=2 k=3 ");
    EXPECT_EQ(associativeArrayGetFirstIndexOfKey(list.get(), "k"), 0u);
    EXPECT_EQ(valueGetInt32(associativeArrayGetFirstValueForKey(list.get(), "j")), 2);
    EXPECT_EQ(associativeArrayGetFirstIndexOfKey(list.get(), "none"), ASSOCIATIVE_ARRAY_NOT_FOUND);
    EXPECT_EQ(associativeArrayGetFirstValueForKey(list.get(), "none"), nullptr);

    // From "k j k", the inserts at 0 and 4 give "first k j k last", and 9 is past the end. Index 5
    // equals the count, so that replacement does nothing. Deleting 2 removes j and leaves four
    // entries, so deleting 4 changes nothing.
    associativeArrayInsert(list.get(), 0, "first", valueCreateInt32(0));
    associativeArrayInsert(list.get(), 4, "last", valueCreateInt32(4));
    associativeArrayInsert(list.get(), 9, "never", valueCreateInt32(9));
    associativeArrayReplace(list.get(), 1, "K", valueCreateInt32(10));
    associativeArrayReplace(list.get(), 5, "never", valueCreateInt32(9));
    associativeArrayDelete(list.get(), 2);
    associativeArrayDelete(list.get(), 4);
    EXPECT_EQ(pairs(*list), "first=0 K=10 k=3 last=4 ");
    // Keys are compared with their case: "K" at index 1 is passed over and "k" is found at 2.
    EXPECT_EQ(associativeArrayGetFirstIndexOfKey(list.get(), "k"), 2u);
    EXPECT_EQ(associativeArrayGetKeyAtIndex(list.get(), 4), nullptr);
    EXPECT_EQ(associativeArrayGetValueAtIndex(list.get(), 4), nullptr);

    auto copy = associativeArrayCopy(list.get());
    EXPECT_EQ(pairs(*copy), pairs(*list));
}
