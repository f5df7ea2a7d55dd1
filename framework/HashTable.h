#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/DataValue.h"

// A table of data values under text keys, each key stored at most once. A key lives in bucket
// hashlittle(key bytes, 0) % bucketCount; the table starts with 11 buckets and grows through a
// list of primes when it holds more than about six keys per bucket. The order of keys
// (hashGetKeys) is the order of the buckets and, within a bucket, of insertion, so it depends on
// the growth and is what saved files show.
//
// Keys are texts: a key holding a zero byte is refused, so every key reads back whole through
// its zero-terminated text. A table that was moved from is empty and usable; it takes its
// buckets back when a key is next set.
class HashTable {
  public:
    struct Entry {
        std::string key;
        DataValue value;
    };
    struct HashBucket {
        std::vector<Entry> entries;
    };

    static constexpr size_t INITIAL_BUCKET_COUNT = 11;

    HashTable();
    // A copy is hashCopy: the keys set in hashGetKeys order into a fresh table.
    HashTable(const HashTable& other);
    HashTable& operator=(const HashTable& other);
    HashTable(HashTable&& other) noexcept;
    HashTable& operator=(HashTable&& other) noexcept;

    size_t bucketCount() const { return buckets_.size(); }
    const std::vector<HashBucket>& buckets() const { return buckets_; }

  private:
    friend bool hashSet(HashTable*, std::string_view, DataValue);
    friend DataValue* hashGet(HashTable*, std::string_view);
    friend const DataValue* hashGet(const HashTable*, std::string_view);
    friend bool hashDelete(HashTable*, std::string_view);
    friend size_t hashGetCount(const HashTable*);
    friend std::vector<const char*> hashGetKeys(const HashTable*, size_t*);

    Entry* find(std::string_view key);
    const Entry* find(std::string_view key) const {
        return const_cast<HashTable*>(this)->find(key);
    }
    void grow();

    std::vector<HashBucket> buckets_;
    size_t keyCount_ = 0;
};

// The bucket counts the table grows through.
extern const size_t primes[28];

std::unique_ptr<HashTable> hashCreate();

// A new table holding the pairs, set in order: hashCreateWithKeysAndValues("a", value, "b", ...).
template <class... KeysAndValues>
std::unique_ptr<HashTable> hashCreateWithKeysAndValues(KeysAndValues&&... keysAndValues);

// Stores the value under a copy of the key, replacing (and releasing) an earlier value. A key
// holding a zero byte is refused: false, the table unchanged and the value released.
bool hashSet(HashTable* table, std::string_view key, DataValue value);
// The stored value, valid until the table changes; null when the key is missing.
DataValue* hashGet(HashTable* table, std::string_view key);
const DataValue* hashGet(const HashTable* table, std::string_view key);
bool hashHas(const HashTable* table, std::string_view key);
// Whether a key was removed. Buckets never shrink.
bool hashDelete(HashTable* table, std::string_view key);
size_t hashGetCount(const HashTable* table);
// The table's own key texts in bucket order, valid until the table changes. *outCount
// receives the key count.
std::vector<const char*> hashGetKeys(const HashTable* table, size_t* outCount = nullptr);
// A new table with copies of the keys and valueCopy copies of the values.
std::unique_ptr<HashTable> hashCopy(const HashTable* table);

namespace HashTableDetail {
inline void setPairs(HashTable*) {}
template <class Key, class Value, class... Rest>
void setPairs(HashTable* table, Key&& key, Value&& value, Rest&&... rest) {
    hashSet(table, std::forward<Key>(key), DataValue(std::forward<Value>(value)));
    setPairs(table, std::forward<Rest>(rest)...);
}
}  // namespace HashTableDetail

template <class... KeysAndValues>
std::unique_ptr<HashTable> hashCreateWithKeysAndValues(KeysAndValues&&... keysAndValues) {
    static_assert(sizeof...(KeysAndValues) % 2 == 0, "keys and values come in pairs");
    auto table = hashCreate();
    HashTableDetail::setPairs(table.get(), std::forward<KeysAndValues>(keysAndValues)...);
    return table;
}
