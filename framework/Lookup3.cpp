/*
 * Hashes arrays of words or bytes to 32-bit values. Each public function seeds a, b and c from the
 * length and the caller's initial value, then a shared core adds the input three words at a time,
 * mixing after each block, and gives the last block to finalMix. Sums wrap modulo 2^32 by design.
 * HashTable picks buckets by hashlittle, so a changed result would also change the key order in
 * saved files.
 */
#include "framework/Lookup3.h"

namespace {

// k must be 1 to 31, since a shift by 32 is undefined; the callers here use 4 to 25.
constexpr uint32_t rot(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

// Reversibly mixes three 32-bit values.
inline void mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    a -= c;
    a ^= rot(c, 4);
    c += b;
    b -= a;
    b ^= rot(a, 6);
    a += c;
    c -= b;
    c ^= rot(b, 8);
    b += a;
    a -= c;
    a ^= rot(c, 16);
    c += b;
    b -= a;
    b ^= rot(a, 19);
    a += c;
    c -= b;
    c ^= rot(b, 4);
    b += a;
}

// Final mixing of three values into c.
inline void finalMix(uint32_t& a, uint32_t& b, uint32_t& c) {
    c ^= b;
    c -= rot(b, 14);
    a ^= c;
    a -= rot(c, 11);
    b ^= a;
    b -= rot(a, 25);
    c ^= b;
    c -= rot(b, 16);
    a ^= c;
    a -= rot(c, 4);
    b ^= a;
    b -= rot(a, 14);
    c ^= b;
    c -= rot(b, 24);
}

// The word-array core shared by hashword and hashword2.
void hashWords(const uint32_t* k, size_t length, uint32_t& a, uint32_t& b, uint32_t& c) {
    // The test is strict so that 1 to 3 words remain for finalMix: 6 words take one round and
    // leave 3.
    while (length > 3) {
        a += k[0];
        b += k[1];
        c += k[2];
        mix(a, b, c);
        length -= 3;
        k += 3;
    }
    // Only input that was empty from the start gets here, so its hash is the seed itself.
    if (length == 0) {
        return;
    }
    if (length == 3)
        c += k[2];
    if (length >= 2)
        b += k[1];
    a += k[0];
    finalMix(a, b, c);
}

// Reads up to four bytes as one word, lowest address in the lowest (little) or highest (big) byte.
uint32_t readLittle(const uint8_t* p, size_t count) {
    uint32_t word = 0;
    for (size_t i = 0; i < count; i++) {
        // Bytes 01 02 03 give 0x00030201. The cast comes before the shift because a byte would
        // otherwise be shifted as a signed int.
        word |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return word;
}

uint32_t readBig(const uint8_t* p, size_t count) {
    uint32_t word = 0;
    for (size_t i = 0; i < count; i++) {
        // Bytes 01 02 03 give 0x01020300.
        word |= static_cast<uint32_t>(p[i]) << (24 - 8 * i);
    }
    return word;
}

// The byte-array core shared by hashlittle, hashlittle2 and hashbig. Returns false when the
// input was empty (the final mix is then skipped).
template <uint32_t (*read)(const uint8_t*, size_t)>
void hashBytes(const uint8_t* k, size_t length, uint32_t& a, uint32_t& b, uint32_t& c) {
    while (length > 12) {
        a += read(k, 4);
        b += read(k + 4, 4);
        c += read(k + 8, 4);
        mix(a, b, c);
        length -= 12;
        k += 12;
    }
    if (length == 0) {
        return;
    }
    // Splits the last 1 to 12 bytes over the three words without reading past the end: 10 bytes
    // give 4, 4 and 2, and 5 give 4, 1 and 0.
    size_t inA = length < 4 ? length : 4;
    size_t inB = length < 8 ? (length > 4 ? length - 4 : 0) : 4;
    size_t inC = length > 8 ? length - 8 : 0;
    a += read(k, inA);
    if (inB)
        b += read(k + 4, inB);
    if (inC)
        c += read(k + 8, inC);
    finalMix(a, b, c);
}

}  // namespace

uint32_t hashword(const uint32_t* key, size_t length, uint32_t initval) {
    uint32_t a, b, c;
    // The length is counted in bytes here, as in hashlittle.
    a = b = c = 0xdeadbeef + (static_cast<uint32_t>(length) << 2) + initval;
    hashWords(key, length, a, b, c);
    return c;
}

void hashword2(const uint32_t* key, size_t length, uint32_t* pc, uint32_t* pb) {
    uint32_t a, b, c;
    a = b = c = 0xdeadbeef + static_cast<uint32_t>(length << 2) + *pc;
    // Both pointers carry seeds in and hashes out; with *pb at 0, *pc ends up equal to hashword's
    // result for the same initial value.
    c += *pb;
    hashWords(key, length, a, b, c);
    *pc = c;
    *pb = b;
}

uint32_t hashlittle(const void* key, size_t length, uint32_t initval) {
    uint32_t a, b, c;
    a = b = c = 0xdeadbeef + static_cast<uint32_t>(length) + initval;
    hashBytes<readLittle>(static_cast<const uint8_t*>(key), length, a, b, c);
    return c;
}

void hashlittle2(const void* key, size_t length, uint32_t* pc, uint32_t* pb) {
    uint32_t a, b, c;
    a = b = c = 0xdeadbeef + static_cast<uint32_t>(length) + *pc;
    c += *pb;
    hashBytes<readLittle>(static_cast<const uint8_t*>(key), length, a, b, c);
    *pc = c;
    *pb = b;
}

uint32_t hashbig(const void* key, size_t length, uint32_t initval) {
    uint32_t a, b, c;
    a = b = c = 0xdeadbeef + static_cast<uint32_t>(length) + initval;
    hashBytes<readBig>(static_cast<const uint8_t*>(key), length, a, b, c);
    return c;
}
