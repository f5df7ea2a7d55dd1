#include "framework/PortableMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// The C library's double functions stand for the true values: they are within a few 1e-16 of
// them, far below a float's ulp.

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The promise is 1 ulp; the double evaluation rounds correctly except within about 1e-16 of a
// halfway point, so anything past half an ulp and a hair is a fault.
constexpr double kTolerance = 0.501;

// The distance of `value` from `exact` in units of the float spacing at `exact`.
double ulpError(float value, double exact) {
    if (std::isnan(exact) || std::isnan(value)) {
        return std::isnan(exact) && std::isnan(value) ? 0.0 : kInfinity;
    }
    int exponent = 0;
    std::frexp(exact, &exponent);  // |exact| in [2^(exponent-1), 2^exponent)
    const double ulp = std::ldexp(1.0, std::max(exponent - 1, -126) - 23);
    return std::fabs(static_cast<double>(value) - exact) / ulp;
}

// Evenly spaced floats from `low` to `high`.
std::vector<float> grid(float low, float high, int count) {
    std::vector<float> points;
    for (int i = 0; i < count; i++) {
        points.push_back(low +
                         (high - low) * static_cast<float>(i) / static_cast<float>(count - 1));
    }
    return points;
}

// Uniformly random floats in [low, high].
std::vector<float> uniform(float low, float high, int count, uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(low, high);
    std::vector<float> points;
    for (int i = 0; i < count; i++) {
        points.push_back(distribution(generator));
    }
    return points;
}

// Random finite floats of either sign whose magnitudes are spread evenly over the exponents
// from 2^lowExponent to 2^highExponent.
std::vector<float> anyMagnitude(int lowExponent, int highExponent, int count, uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> exponent(lowExponent, highExponent);
    std::uniform_int_distribution<uint32_t> significand(0, 0x7FFFFF);
    std::vector<float> points;
    for (int i = 0; i < count; i++) {
        const float magnitude = std::ldexp(
            1.0f + static_cast<float>(significand(generator)) / 8388608.0f, exponent(generator));
        points.push_back(i % 2 == 0 ? magnitude : -magnitude);
    }
    return points;
}

// The floats nearest to k × π/2 and their neighbours on both sides, where a reduction that
// loses bits shows most.
std::vector<float> nearQuarterTurns(int count) {
    std::vector<float> points;
    for (int k = -count; k <= count; k++) {
        const float nearest = static_cast<float>(k * std::numbers::pi / 2.0);
        points.push_back(nearest);
        points.push_back(std::nextafter(nearest, kInfinity));
        points.push_back(std::nextafter(nearest, -kInfinity));
    }
    // And far out, where a reduction with a short π/2 fails first.
    for (float x : {1.0e6f, 6.2831853e6f, 25707246.0f, 1.0e30f, 3.0e38f}) {
        points.push_back(x);
        points.push_back(std::nextafter(x, kInfinity));
        points.push_back(std::nextafter(x, -kInfinity));
    }
    return points;
}

std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const std::vector<float>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct OneArgumentCase {
    std::string name;
    std::function<float(float)> ours;
    std::function<double(double)> exact;
    std::vector<float> points;
};

}  // namespace

TEST(PortableMath, OneArgumentFunctionsRoundTheTrueValue) {
    const auto sinOurs = [](float x) { return PortableMath::sin(x); };
    const auto cosOurs = [](float x) { return PortableMath::cos(x); };
    const auto acosOurs = [](float x) { return PortableMath::acos(x); };
    const auto sinExact = [](double x) { return std::sin(x); };
    const auto cosExact = [](double x) { return std::cos(x); };
    const auto acosExact = [](double x) { return std::acos(x); };
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    const OneArgumentCase cases[] = {
        {"sin, one turn either way", sinOurs, sinExact,
         joined({grid(-twoPi, twoPi, 100001), uniform(-twoPi, twoPi, 100000, 1)})},
        {"sin, up to 1e4", sinOurs, sinExact, uniform(-1.0e4f, 1.0e4f, 100000, 2)},
        {"sin, every magnitude", sinOurs, sinExact, anyMagnitude(-149, 127, 200000, 3)},
        {"sin, near quarter turns", sinOurs, sinExact, nearQuarterTurns(20000)},
        {"cos, one turn either way", cosOurs, cosExact,
         joined({grid(-twoPi, twoPi, 100001), uniform(-twoPi, twoPi, 100000, 4)})},
        {"cos, up to 1e4", cosOurs, cosExact, uniform(-1.0e4f, 1.0e4f, 100000, 5)},
        {"cos, every magnitude", cosOurs, cosExact, anyMagnitude(-149, 127, 200000, 6)},
        {"cos, near quarter turns", cosOurs, cosExact, nearQuarterTurns(20000)},
        {"acos, whole domain", acosOurs, acosExact,
         joined({grid(-1.0f, 1.0f, 200001), uniform(-1.0f, 1.0f, 100000, 7)})},
        {"acos, near 0 and ±1", acosOurs, acosExact,
         joined({anyMagnitude(-149, -1, 100000, 8), grid(0.999f, 1.0f, 16385),
                 grid(-1.0f, -0.999f, 16385)})},
    };
    for (const OneArgumentCase& test : cases) {
        double worst = 0.0;
        float worstAt = 0.0f;
        for (float x : test.points) {
            const double error = ulpError(test.ours(x), test.exact(x));
            if (error > worst) {
                worst = error;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, kTolerance) << test.name << ": worst at " << worstAt;
    }
}

TEST(PortableMath, Atan2RoundsTheTrueValue) {
    struct Case {
        std::string name;
        std::vector<float> ys;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {"room-sized vectors", uniform(-20.0f, 20.0f, 200000, 11),
         uniform(-20.0f, 20.0f, 200000, 12)},
        {"unit vectors and axes", joined({grid(-1.0f, 1.0f, 2001), grid(-1.0f, 1.0f, 2001)}),
         joined({grid(-1.0f, 1.0f, 2001), grid(1.0f, -1.0f, 2001)})},
        {"every magnitude", anyMagnitude(-149, 127, 200000, 13),
         anyMagnitude(-149, 127, 200000, 14)},
    };
    for (const Case& test : cases) {
        ASSERT_EQ(test.ys.size(), test.xs.size());
        double worst = 0.0;
        size_t worstAt = 0;
        for (size_t i = 0; i < test.ys.size(); i++) {
            for (auto [y, x] :
                 {std::pair{test.ys[i], test.xs[i]}, std::pair{test.xs[i], test.ys[i]},
                  std::pair{test.ys[i], 0.0f}, std::pair{0.0f, test.xs[i]}}) {
                const double error =
                    ulpError(PortableMath::atan2(y, x),
                             std::atan2(static_cast<double>(y), static_cast<double>(x)));
                if (error > worst) {
                    worst = error;
                    worstAt = i;
                }
            }
        }
        EXPECT_LE(worst, kTolerance)
            << test.name << ": worst at y " << test.ys[worstAt] << ", x " << test.xs[worstAt];
    }
}

// Zeros, infinities and NaN give what the C library gives, signs of zero included.
TEST(PortableMath, SpecialValuesMatchTheCLibraryBitForBit) {
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, kInfinity, -kInfinity, kNaN, 2.0f, -2.0f};
    const auto same = [](float ours, float library) {
        return std::isnan(ours) ? std::isnan(library)
                                : std::bit_cast<uint32_t>(ours) == std::bit_cast<uint32_t>(library);
    };
    for (float x : specials) {
        EXPECT_TRUE(same(PortableMath::sin(x), std::sin(x))) << "sin " << x;
        EXPECT_TRUE(same(PortableMath::cos(x), std::cos(x))) << "cos " << x;
        EXPECT_TRUE(same(PortableMath::acos(x), std::acos(x))) << "acos " << x;
        for (float y : specials) {
            EXPECT_TRUE(same(PortableMath::atan2(y, x), std::atan2(y, x)))
                << "atan2 " << y << ", " << x;
        }
    }
}
