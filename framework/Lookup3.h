#pragma once

#include <cstddef>
#include <cstdint>

// The public-domain lookup3 hash functions (2006) with their published signatures and results.
// The game itself uses only hashlittle over a key's bytes with initial value 0.
uint32_t hashword(const uint32_t* key, size_t length, uint32_t initval);
void hashword2(const uint32_t* key, size_t length, uint32_t* pc, uint32_t* pb);
uint32_t hashlittle(const void* key, size_t length, uint32_t initval);
void hashlittle2(const void* key, size_t length, uint32_t* pc, uint32_t* pb);
uint32_t hashbig(const void* key, size_t length, uint32_t initval);
