#include "framework/PortableMath.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// Every function works in double precision and rounds once to float at the end. The double
// result is within a few 1e-16 of the true value, so the float is the correctly rounded one
// except where the true value lies that close to a halfway point between two floats; either
// way it is within 1 ulp. Only IEEE basic operations and sqrt are used, so the bits are the
// same on every processor with IEEE doubles.

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// The bits of 2/π after the binary point, 32 to a word, behind one word of zeros that stands for
// the integer bits in front of it. Enough for the largest float.
constexpr uint32_t kTwoOverPiBits[] = {0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                       0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};

// An angle reduced by a whole number of quarter turns: the original is r + quadrant × π/2
// (quadrant modulo 4), |r| ≤ π/4.
struct Reduced {
    double r;
    uint32_t quadrant;
};

// Reduces a positive finite float exactly, however large: ax × 2/π modulo 4 is taken from the
// product of ax's 24-bit significand with the 96 bits of 2/π that matter for its exponent
// (earlier bits only add multiples of 4, later ones less than 2^-70).
Reduced reduce(float ax) {
    const uint32_t bits = std::bit_cast<uint32_t>(ax);
    const uint64_t significand = (bits & 0x7FFFFFu) | 0x800000u;
    const int32_t exponent = static_cast<int32_t>(bits >> 23) - 150;  // ax = significand × 2^e
    // The window starts at the bit of 2/π worth 2^(1 - exponent), counted from the front of the
    // table; for every ax above π/4 it lies inside it.
    const int32_t start = exponent + 30;
    const int32_t word = start / 32;
    const int32_t shift = start % 32;
    uint32_t window[3];
    for (int32_t i = 0; i < 3; i++) {
        const uint32_t high = kTwoOverPiBits[word + i];
        const uint32_t low = kTwoOverPiBits[word + i + 1];
        window[i] = shift == 0 ? high : (high << shift) | (low >> (32 - shift));
    }
    // significand × window modulo 2^96; its top two bits are the quadrant, the next 62 the
    // fraction of a quarter turn.
    const uint64_t low = significand * window[2];
    const uint64_t middle = (low >> 32) + ((significand * window[1]) & 0xFFFFFFFFu);
    const uint64_t high =
        (middle >> 32) + ((significand * window[1]) >> 32) + significand * window[0];
    uint32_t quadrant = static_cast<uint32_t>(high >> 30) & 3u;
    int64_t fraction = static_cast<int64_t>(((high & 0x3FFFFFFFu) << 32) | (middle & 0xFFFFFFFFu));
    constexpr int64_t kHalf = int64_t{1} << 61;
    if (fraction >= kHalf) {
        fraction -= 2 * kHalf;
        quadrant = (quadrant + 1) & 3u;
    }
    constexpr double kScale = 1.0 / 4611686018427387904.0;  // 2^-62
    return {static_cast<double>(fraction) * kScale * kHalfPi, quadrant};
}

// Taylor series, |r| ≤ π/4: the first term left out is below 1e-16 of the result.
double sinPolynomial(double r) {
    const double z = r * r;
    const double tail =
        -1.0 / 6.0 +
        z * (1.0 / 120.0 +
             z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 + z * (-1.0 / 39916800.0 +
                                                             z * (1.0 / 6227020800.0 +
                                                                  z * (-1.0 / 1307674368000.0))))));
    return r + r * z * tail;
}

double cosPolynomial(double r) {
    const double z = r * r;
    return 1.0 +
           z * (-1.0 / 2.0 +
                z * (1.0 / 24.0 +
                     z * (-1.0 / 720.0 +
                          z * (1.0 / 40320.0 + z * (-1.0 / 3628800.0 +
                                                    z * (1.0 / 479001600.0 +
                                                         z * (-1.0 / 87178291200.0 +
                                                              z * (1.0 / 20922789888000.0))))))));
}

// sin x (cosine false) or cos x (cosine true).
float sinOrCos(float x, bool cosine) {
    const float ax = x < 0.0f ? -x : x;
    if (!(ax <= std::numeric_limits<float>::max())) {
        return x - x;  // NaN for infinities and NaN
    }
    if (ax == 0.0f) {
        return cosine ? 1.0f : x;  // keeps the sign of zero
    }
    Reduced reduced{x, 0};
    if (ax > 0.78539816f) {
        reduced = reduce(ax);
        if (x < 0.0f) {
            reduced.r = -reduced.r;
            reduced.quadrant = (4u - reduced.quadrant) & 3u;
        }
    }
    const uint32_t quadrant = (reduced.quadrant + (cosine ? 1u : 0u)) & 3u;
    double result = 0.0;
    switch (quadrant) {
        case 0:
            result = sinPolynomial(reduced.r);
            break;
        case 1:
            result = cosPolynomial(reduced.r);
            break;
        case 2:
            result = -sinPolynomial(reduced.r);
            break;
        default:
            result = -cosPolynomial(reduced.r);
            break;
    }
    return static_cast<float>(result);
}

// atan t for t ≥ 0 (infinity included). Three halvings, atan t = 2 atan(t / (1 + √(1 + t²))),
// bring t ≤ 1 below tan(π/32), where the series' first term left out is below 1e-17 of it.
double atanOfNonNegative(double t) {
    const bool inverted = t > 1.0;
    if (inverted) {
        t = 1.0 / t;
    }
    for (int32_t i = 0; i < 3; i++) {
        t = t / (1.0 + std::sqrt(1.0 + t * t));
    }
    const double z = t * t;
    const double tail =
        -1.0 / 3.0 +
        z * (1.0 / 5.0 +
             z * (-1.0 / 7.0 +
                  z * (1.0 / 9.0 + z * (-1.0 / 11.0 + z * (1.0 / 13.0 + z * (-1.0 / 15.0))))));
    const double angle = 8.0 * (t + t * z * tail);
    return inverted ? kHalfPi - angle : angle;
}

// The angle of (x, y) for y ≥ 0, x ≠ 0, not both infinite: in [0, π].
double angleOfUpperHalf(double y, double x) {
    if (x > 0.0) {
        return atanOfNonNegative(y / x);
    }
    return kPi - atanOfNonNegative(y / -x);
}

bool signBit(float x) {
    return (std::bit_cast<uint32_t>(x) >> 31) != 0;
}

}  // namespace

namespace PortableMath {

float sin(float x) {
    return sinOrCos(x, false);
}

float cos(float x) {
    return sinOrCos(x, true);
}

float atan2(float y, float x) {
    if (x != x || y != y) {
        return x + y;
    }
    const bool negative = signBit(y);
    const double ay = negative ? -static_cast<double>(y) : static_cast<double>(y);
    const double xd = x;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double angle = 0.0;
    if (ay == 0.0) {
        angle = signBit(x) ? kPi : 0.0;
    } else if (xd == 0.0) {
        angle = kHalfPi;
    } else if (ay == kInfinity && (xd == kInfinity || xd == -kInfinity)) {
        angle = xd > 0.0 ? kPi / 4.0 : 3.0 * kPi / 4.0;
    } else {
        angle = angleOfUpperHalf(ay, xd);
    }
    return static_cast<float>(negative ? -angle : angle);
}

float acos(float x) {
    if (!(x >= -1.0f && x <= 1.0f)) {
        return x != x ? x + x : std::numeric_limits<float>::quiet_NaN();
    }
    const double xd = x;
    if (xd == 0.0) {
        return static_cast<float>(kHalfPi);
    }
    // sin of the angle; (1 − x)(1 + x) loses nothing near ±1, unlike 1 − x².
    return static_cast<float>(angleOfUpperHalf(std::sqrt((1.0 - xd) * (1.0 + xd)), xd));
}

}  // namespace PortableMath
