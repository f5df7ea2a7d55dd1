/*
 * A string-keyed table with chained buckets: a key's hash modulo the bucket count picks the
 * bucket, which is then searched in order. New keys enter through hashSet, for copies too, and it
 * grows a crowded table before inserting. keyCount_ must change together with the entries, since
 * growth and hashGetCount rely on it. A moved-from table has no buckets, so lookup, deletion and
 * insertion each deal with that before taking the modulo.
 */
#include "framework/HashTable.h"

#include <cstdio>

#include "framework/Lookup3.h"

const size_t primes[28] = {
    11,       19,       37,       67,        131,       283,       521,
    1033,     2053,     4099,     8219,      16427,     32771,     65581,
    131101,   262147,   524309,   1048583,   2097169,   4194319,   8388617,
    16777259, 33554467, 67108879, 134217757, 268435459, 536870923, 1073741909,
};

namespace {

size_t bucketIndex(std::string_view key, size_t bucketCount) {
    return hashlittle(key.data(), key.size(), 0) % bucketCount;
}

// The bucket count for a requested size: the first prime of the list that serves it.
size_t grownBucketCount(size_t requested) {
    if (requested <= 7) {
        return primes[0];
    }
    size_t limit = 16;
    // The limit is 16 for 19, 32 for 37 and so on. Each prime lies above its limit, so growing
    // from 11 asks for 12 and gets 19.
    for (size_t index = 1; index < 28; index++, limit *= 2) {
        if (requested < limit) {
            return primes[index];
        }
    }
    std::fprintf(stderr,
                 "Warning: Hash table grew too large; ran out of precomputed primes! size = %u\n",
                 static_cast<unsigned int>(requested));
    return requested;
}

}  // namespace

HashTable::HashTable() : buckets_(INITIAL_BUCKET_COUNT) {}

HashTable::HashTable(const HashTable& other) : HashTable() {
    // The copy starts at the initial bucket count and grows on its own, so its key order can
    // differ from the source's.
    for (const char* key : hashGetKeys(&other)) {
        hashSet(this, key, valueCopy(*hashGet(&other, key)));
    }
}

HashTable& HashTable::operator=(const HashTable& other) {
    // The copy is complete before it is moved in, so an allocation that throws leaves this table
    // as it was.
    if (this != &other) {
        *this = HashTable(other);
    }
    return *this;
}

// The source keeps no buckets (and so no keys); hashSet gives it new ones.
HashTable::HashTable(HashTable&& other) noexcept
    : buckets_(std::move(other.buckets_)), keyCount_(std::exchange(other.keyCount_, 0)) {
    other.buckets_.clear();
}

HashTable& HashTable::operator=(HashTable&& other) noexcept {
    if (this != &other) {
        buckets_ = std::move(other.buckets_);
        other.buckets_.clear();
        keyCount_ = std::exchange(other.keyCount_, 0);
    }
    return *this;
}

HashTable::Entry* HashTable::find(std::string_view key) {
    if (buckets_.empty()) {
        return nullptr;
    }
    HashBucket& bucket = buckets_[bucketIndex(key, buckets_.size())];
    for (Entry& entry : bucket.entries) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

void HashTable::grow() {
    std::vector<HashBucket> grown(grownBucketCount(buckets_.size() + 1));
    for (HashBucket& bucket : buckets_) {
        for (Entry& entry : bucket.entries) {
            // The index depends on the bucket count, so each entry is placed anew; pointers
            // obtained earlier from hashGet or hashGetKeys no longer hold.
            grown[bucketIndex(entry.key, grown.size())].entries.push_back(std::move(entry));
        }
    }
    buckets_ = std::move(grown);
}

std::unique_ptr<HashTable> hashCreate() {
    return std::make_unique<HashTable>();
}

bool hashSet(HashTable* table, std::string_view key, DataValue value) {
    // hashGetKeys hands keys out as C strings; a zero byte inside would cut one short, and the
    // copy constructor would then look up the wrong key.
    if (key.find('\0') != std::string_view::npos) {
        return false;
    }
    if (HashTable::Entry* entry = table->find(key)) {
        entry->value = std::move(value);
        return true;
    }
    if (table->buckets_.empty()) {
        table->buckets_.resize(HashTable::INITIAL_BUCKET_COUNT);
    }
    // Integer division: with 11 buckets, 65 keys give 5 and 66 give 6, so adding the 67th key
    // triggers the growth.
    if (table->keyCount_ / table->buckets_.size() > 5) {
        table->grow();
    }
    table->buckets_[bucketIndex(key, table->buckets_.size())].entries.push_back(
        {std::string(key), std::move(value)});
    table->keyCount_++;
    return true;
}

DataValue* hashGet(HashTable* table, std::string_view key) {
    HashTable::Entry* entry = table->find(key);
    return entry != nullptr ? &entry->value : nullptr;
}

const DataValue* hashGet(const HashTable* table, std::string_view key) {
    const HashTable::Entry* entry = table->find(key);
    return entry != nullptr ? &entry->value : nullptr;
}

bool hashHas(const HashTable* table, std::string_view key) {
    return hashGet(table, key) != nullptr;
}

bool hashDelete(HashTable* table, std::string_view key) {
    if (table->buckets_.empty()) {
        return false;
    }
    auto& entries = table->buckets_[bucketIndex(key, table->buckets_.size())].entries;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->key == key) {
            entries.erase(entry);
            table->keyCount_--;
            return true;
        }
    }
    return false;
}

size_t hashGetCount(const HashTable* table) {
    return table->keyCount_;
}

// The pointers lead into the table's own strings, bucket by bucket rather than in insertion order,
// and end with their entries.
std::vector<const char*> hashGetKeys(const HashTable* table, size_t* outCount) {
    std::vector<const char*> keys;
    keys.reserve(table->keyCount_);
    for (const HashTable::HashBucket& bucket : table->buckets_) {
        for (const HashTable::Entry& entry : bucket.entries) {
            keys.push_back(entry.key.c_str());
        }
    }
    if (outCount != nullptr) {
        *outCount = keys.size();
    }
    return keys;
}

std::unique_ptr<HashTable> hashCopy(const HashTable* table) {
    return std::make_unique<HashTable>(*table);
}
