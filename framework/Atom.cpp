/*
 * Interns texts, so that equal contents share one address and atoms can be compared by pointer. A
 * text's hash picks a bucket, the bucket is scanned, and a miss adds an entry. fromString stores
 * its own copy while registerStaticAddress stores the caller's pointer; both fill the same table,
 * and entries are never removed.
 */
#include "framework/Atom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/Lookup3.h"

namespace {

constexpr unsigned ATOM_BUCKET_COUNT = 1024;

struct AtomEntry {
    const char* text;
    uint32_t hash;
};

struct AtomTable {
    std::vector<AtomEntry> buckets[ATOM_BUCKET_COUNT];
    // All three stay null until initMutex sets them; a null function means that step is skipped.
    void* lockObject = nullptr;
    void (*lock)(void*) = nullptr;
    void (*unlock)(void*) = nullptr;
};

AtomTable& table() {
    // Never destroyed: atoms must stay valid during static destruction too.
    static AtomTable* instance = new AtomTable();
    return *instance;
}

uint32_t hashText(const char* text) {
    return hashlittle(text, std::strlen(text), 0);
}

const char* lookUp(const std::vector<AtomEntry>& bucket, const char* text, uint32_t hash) {
    for (const AtomEntry& entry : bucket) {
        // Comparing hashes first spares most strcmp calls, since different hashes can share a
        // bucket: 5 and 1029 both land in bucket 5.
        if (entry.hash == hash && std::strcmp(entry.text, text) == 0) {
            return entry.text;
        }
    }
    return nullptr;
}

// Growth from capacity 0 to 1 and then doubling, as the table has always grown.
void append(std::vector<AtomEntry>& bucket, AtomEntry entry) {
    if (bucket.size() == bucket.capacity()) {
        bucket.reserve(bucket.empty() ? 1 : bucket.capacity() * 2);
    }
    bucket.push_back(entry);
}

}  // namespace

Atom Atom::fromString(const char* text) {
    if (text == nullptr) {
        return Atom();
    }
    AtomTable& atoms = table();
    uint32_t hash = hashText(text);
    // The bucket array never moves and the hash depends on the text alone, so both are worked out
    // before the lock is taken.
    std::vector<AtomEntry>& bucket = atoms.buckets[hash % ATOM_BUCKET_COUNT];
    if (atoms.lock) {
        atoms.lock(atoms.lockObject);
    }
    // The search and the append share one locked section; otherwise two threads could both miss
    // and store two addresses for one text.
    const char* found = lookUp(bucket, text, hash);
    if (found == nullptr) {
        size_t length = std::strlen(text);
        char* copy = new char[length + 1];
        // length + 1 brings the terminator along, which lookUp needs for strcmp.
        std::memcpy(copy, text, length + 1);
        append(bucket, {copy, hash});
        found = copy;
    }
    if (atoms.unlock) {
        atoms.unlock(atoms.lockObject);
    }
    return Atom(found);
}

Atom Atom::registerStaticAddress(const char* text) {
    AtomTable& atoms = table();
    uint32_t hash = hashText(text);
    std::vector<AtomEntry>& bucket = atoms.buckets[hash % ATOM_BUCKET_COUNT];
    const char* existing = lookUp(bucket, text, hash);
    // Atoms holding the older address may already be in use, and a second address for the same
    // contents would make equal texts compare unequal.
    if (existing != nullptr) {
        std::fprintf(stderr,
                     "ERROR: Atom_registerStaticAddress called with string \"%s\" at address %p, "
                     "which is already registered at address %p\n",
                     text, static_cast<const void*>(text), static_cast<const void*>(existing));
        std::abort();
    }
    append(bucket, {text, hash});
    return Atom(text);
}

void Atom::initMutex(void* (*createLock)(), void (*lock)(void*), void (*unlock)(void*)) {
    AtomTable& atoms = table();
    // Once a lock is installed, later calls return here without calling createLock.
    if (atoms.lock != nullptr) {
        return;
    }
    atoms.lockObject = createLock ? createLock() : nullptr;
    atoms.lock = lock;
    atoms.unlock = unlock;
}
