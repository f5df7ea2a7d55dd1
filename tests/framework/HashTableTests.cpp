/*
 * Checks a table with text keys: lookup, replacement, growth, key order, copying and the state
 * left by a move. Expected key orders are not written out but worked out by helpers that hash the
 * keys themselves and sort them by bucket. The order test therefore depends on the table's hash
 * function, its seed and the way it chains keys, while the other tests look only at contents and
 * bucket counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/HashTable.h"
#include "framework/Lookup3.h"

namespace {

std::string keyName(int index) {
    return "key" + std::to_string(index);
}

// Has to match the table's own choice of bucket, seed 0 included. If the table hashed differently,
// lookups would still work but the expected key order would be wrong.
size_t bucketOf(const std::string& key, size_t bucketCount) {
    return hashlittle(key.data(), key.size(), 0) % bucketCount;
}

// Gives the order found by walking the buckets from 0 upwards when each key was appended to its
// bucket. The sort must be stable, since keys sharing a bucket have to keep their input order.
std::vector<std::string> stableSortedByBucket(std::vector<std::string> keys, size_t buckets) {
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
        return bucketOf(a, buckets) < bucketOf(b, buckets);
    });
    return keys;
}

}  // namespace

TEST(HashTable, SetGetReplaceAndDelete) {
    auto table = hashCreateWithKeysAndValues("a", valueCreateInt32(1), "b", valueCreateString("x"));
    EXPECT_EQ(hashGetCount(table.get()), 2u);
    EXPECT_EQ(valueGetInt32(hashGet(table.get(), "a")), 1);

    hashSet(table.get(), "b", valueCreateString("replacement"));
    EXPECT_EQ(hashGetCount(table.get()), 2u);
    EXPECT_STREQ(valueGetString(hashGet(table.get(), "b")), "replacement");

    EXPECT_EQ(hashGet(table.get(), "missing"), nullptr);
    EXPECT_FALSE(hashHas(table.get(), "missing"));
    // The explicit length makes this a two-byte key, so it must not be taken for "a".
    EXPECT_FALSE(hashHas(table.get(), std::string("a\0", 2)));
    EXPECT_FALSE(hashDelete(table.get(), "missing"));
    EXPECT_TRUE(hashDelete(table.get(), "a"));
    EXPECT_FALSE(hashHas(table.get(), "a"));
    EXPECT_EQ(hashGetCount(table.get()), 1u);

    // The key is copied: the caller's text may change afterwards.
    std::string key = "temporary";
    hashSet(table.get(), key, valueCreateBoolean(true));
    key[0] = 'X';
    EXPECT_TRUE(hashHas(table.get(), "temporary"));

    // Starts at a value the call cannot leave by chance, so the zero below shows that the count
    // was written.
    size_t count = 99;
    auto empty = hashCreate();
    EXPECT_TRUE(hashGetKeys(empty.get(), &count).empty());
    EXPECT_EQ(count, 0u);
}

TEST(HashTable, GrowsThroughThePrimesAndKeyOrderFollowsTheBuckets) {
    auto table = hashCreate();
    std::vector<std::string> inserted;
    // Maps the number of keys at the moment of a growth to the new bucket count.
    std::map<int, size_t> growth;
    size_t bucketCount = table->bucketCount();
    EXPECT_EQ(bucketCount, 11u);
    for (int index = 1; index <= 403; index++) {
        inserted.push_back(keyName(index));
        hashSet(table.get(), inserted.back(), valueCreateInt32(index));
        // The table holds up to six keys per bucket on average: 11 buckets take 66 keys and the
        // 67th brings 19, which take 114, so the 115th brings 37, and so on to 67 * 6 = 402 and
        // the 403rd.
        if (table->bucketCount() != bucketCount) {
            bucketCount = table->bucketCount();
            growth[index] = bucketCount;
        }
        if (index == 67) {
            // The 66 earlier keys were rehashed bucket by bucket, so within a new bucket they
            // follow their old buckets, not their insertion; the 67th comes last in its bucket.
            std::vector<std::string> order = stableSortedByBucket(
                std::vector<std::string>(inserted.begin(), inserted.end() - 1), 11);
            order.push_back(inserted.back());
            // The first sort replays the old table of 11 buckets, and this one rehashes that order
            // into 19.
            std::vector<std::string> expected = stableSortedByBucket(order, 19);
            // Guards the test itself: if both orders were equal, these keys could not tell
            // rehashing by bucket from rehashing by insertion.
            ASSERT_NE(expected, stableSortedByBucket(inserted, 19)) << "keys do not show it";

            size_t count = 0;
            std::vector<const char*> keys = hashGetKeys(table.get(), &count);
            EXPECT_EQ(count, 67u);
            EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), expected);
        }
    }
    EXPECT_EQ(growth, (std::map<int, size_t>{{67, 19}, {115, 37}, {223, 67}, {403, 131}}));
    for (int index = 1; index <= 403; index++) {
        ASSERT_EQ(valueGetInt32(hashGet(table.get(), keyName(index))), index);
    }

    // Deleting never shrinks the table.
    for (int index = 1; index <= 400; index++) {
        ASSERT_TRUE(hashDelete(table.get(), keyName(index)));
    }
    EXPECT_EQ(table->bucketCount(), 131u);
    EXPECT_EQ(hashGetCount(table.get()), 3u);
}

TEST(HashTable, CopySetsTheKeysInOrderIntoAFreshTable) {
    auto table = hashCreate();
    for (int index = 0; index < 80; index++) {
        hashSet(table.get(), keyName(index), valueCreateString(keyName(index).c_str()));
    }
    auto copy = hashCopy(table.get());
    // 80 keys are more than 11 buckets take (66) but fewer than 19 do (114).
    EXPECT_EQ(copy->bucketCount(), 19u);
    EXPECT_EQ(hashGetCount(copy.get()), 80u);
    for (int index = 0; index < 80; index++) {
        const DataValue* original = hashGet(table.get(), keyName(index));
        const DataValue* copied = hashGet(copy.get(), keyName(index));
        ASSERT_NE(copied, nullptr);
        EXPECT_STREQ(valueGetString(copied), valueGetString(original));
        // This compares addresses, not text: the copy must hold its own string, so that either
        // table can go away first.
        EXPECT_NE(valueGetString(copied), valueGetString(original));
    }
}

TEST(HashTable, AMovedFromTableIsEmptyAndUsable) {
    auto table = hashCreateWithKeysAndValues("a", valueCreateInt32(1), "b", valueCreateInt32(2));
    // The contents pass from table to moved and on to assigned, so one source is emptied by move
    // construction and the other by move assignment.
    HashTable moved(std::move(*table));
    HashTable assigned;
    assigned = std::move(moved);
    EXPECT_EQ(valueGetInt32(hashGet(&assigned, "b")), 2);
    for (HashTable* source : {table.get(), &moved}) {
        EXPECT_EQ(hashGetCount(source), 0u);
        EXPECT_FALSE(hashHas(source, "a"));
        EXPECT_FALSE(hashDelete(source, "a"));
        EXPECT_TRUE(hashGetKeys(source).empty());
        EXPECT_EQ(hashGetCount(hashCopy(source).get()), 0u);
        // A moved-from table must accept new keys, and this first one brings it back to the
        // initial bucket count.
        EXPECT_TRUE(hashSet(source, "c", valueCreateInt32(3)));
        EXPECT_EQ(valueGetInt32(hashGet(source, "c")), 3);
        EXPECT_EQ(source->bucketCount(), HashTable::INITIAL_BUCKET_COUNT);
    }
}

// Keys are texts: one holding a zero byte could not be read back whole through hashGetKeys, so
// it is refused and the table, its keys and its copies stay whole.
TEST(HashTable, AKeyHoldingAZeroByteIsRefused) {
    auto table = hashCreateWithKeysAndValues("a", valueCreateInt32(1));
    // The length is given because a plain literal would end at the zero byte and the call would
    // replace the value of "a".
    EXPECT_FALSE(hashSet(table.get(), std::string_view("a\0b", 3), valueCreateString("lost")));
    EXPECT_EQ(hashGetCount(table.get()), 1u);
    EXPECT_FALSE(hashHas(table.get(), std::string_view("a\0b", 3)));
    EXPECT_EQ(valueGetInt32(hashGet(table.get(), "a")), 1);
    auto copy = hashCopy(table.get());
    EXPECT_EQ(hashGetCount(copy.get()), 1u);
    EXPECT_EQ(valueGetInt32(hashGet(copy.get(), "a")), 1);
}
