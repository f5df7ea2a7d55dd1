#pragma once

#include <cstdint>

// Deterministic lattice noise for the generated pictures. Every function returns the same value
// for the same arguments on every run. A period of 0 means "does not repeat"; a positive period
// (in lattice cells) makes the pattern tile seamlessly.
namespace ProceduralNoise {

// A hash of up to three integers and a seed, as a float from 0 to 1.
float hash01(int32_t x, int32_t y, uint32_t seed, int32_t z = 0);

// Smooth value noise, 0 to 1, lattice cells of size 1.
float value(float x, float y, uint32_t seed, int period = 0);

// Fractal sum of `octaves` layers of value noise, each twice the frequency; 0 to 1.
float fractal(float x, float y, uint32_t seed, int octaves, int period = 0);

// Distance to the nearest and the second nearest feature point of a cellular pattern (one point
// per cell), the id (hash) of the nearest cell and the offset from the nearest point to (x, y).
struct Cellular {
    float nearest;
    float second;
    uint32_t cellId;
    float offsetX, offsetY;
};
Cellular cellular(float x, float y, uint32_t seed, int period = 0);

}  // namespace ProceduralNoise
