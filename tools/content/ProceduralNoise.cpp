/*
 * Builds noise from hashes of integer lattice cells, so no tables or stored state are needed.
 * `value` blends the hashes of four cell corners, `fractal` layers `value`, and `cellular` places
 * one hashed point in each cell and measures distances to it. Tiling comes from wrapping cell
 * indices before they are hashed.
 */
#include "tools/content/ProceduralNoise.h"

#include <cmath>

#include "framework/Lookup3.h"

namespace ProceduralNoise {

namespace {

// The remainder in C++ takes the sign of the dividend, so negative cells need the correction: with
// period 4, -1 becomes 3 and 4 becomes 0.
int32_t wrap(int32_t v, int period) {
    if (period <= 0) {
        return v;
    }
    int32_t m = v % period;
    return m < 0 ? m + period : m;
}

uint32_t hashCell(int32_t x, int32_t y, uint32_t seed, int32_t z) {
    uint32_t key[3] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                       static_cast<uint32_t>(z)};
    return hashword(key, 3, seed);
}

// The slope is zero at 0 and 1, which hides creases at cell borders; 0.25 gives 0.15625.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float hash01(int32_t x, int32_t y, uint32_t seed, int32_t z) {
    // 24 bits fit a float exactly, so the largest hash gives exactly 1.
    return static_cast<float>(hashCell(x, y, seed, z) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float value(float x, float y, uint32_t seed, int period) {
    float fx = std::floor(x), fy = std::floor(y);
    int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
    float tx = smooth(x - fx), ty = smooth(y - fy);
    float v00 = hash01(wrap(x0, period), wrap(y0, period), seed);
    float v10 = hash01(wrap(x0 + 1, period), wrap(y0, period), seed);
    float v01 = hash01(wrap(x0, period), wrap(y0 + 1, period), seed);
    float v11 = hash01(wrap(x0 + 1, period), wrap(y0 + 1, period), seed);
    float a = v00 + (v10 - v00) * tx;
    float b = v01 + (v11 - v01) * tx;
    return a + (b - a) * ty;
}

float fractal(float x, float y, uint32_t seed, int octaves, int period) {
    float sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // A separate seed per octave keeps the layers from repeating the same lattice values.
        sum += value(x, y, seed + static_cast<uint32_t>(i) * 977u, period) * weight;
        total += weight;
        weight *= 0.5f;
        x *= 2;
        y *= 2;
        // The period grows with the coordinates: a tile of 4 cells spans 8 in the next octave.
        // Zero stays zero.
        period *= 2;
    }
    return sum / total;
}

Cellular cellular(float x, float y, uint32_t seed, int period) {
    int32_t cx = static_cast<int32_t>(std::floor(x)), cy = static_cast<int32_t>(std::floor(y));
    Cellular result{1e9f, 1e9f, 0, 0, 0};
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            int32_t gx = cx + dx, gy = cy + dy;
            // Only the hash uses the wrapped cell; the point's position keeps the unwrapped one,
            // so distances stay right across the seam.
            int32_t hx = wrap(gx, period), hy = wrap(gy, period);
            float px = static_cast<float>(gx) + 0.15f + 0.7f * hash01(hx, hy, seed, 1);
            float py = static_cast<float>(gy) + 0.15f + 0.7f * hash01(hx, hy, seed, 2);
            float d = std::hypot(px - x, py - y);
            if (d < result.nearest) {
                result.second = result.nearest;
                result.nearest = d;
                result.cellId = hashCell(hx, hy, seed, 3);
                result.offsetX = x - px;
                result.offsetY = y - py;
            } else if (d < result.second) {
                result.second = d;
            }
        }
    }
    return result;
}

}  // namespace ProceduralNoise
