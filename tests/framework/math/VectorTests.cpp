/*
 * Checks the two- and three-component vectors with inputs whose results are exact or easily worked
 * out, such as the 3-4-5 and 2-3-6-7 lengths. Operations that change a vector in place report by
 * their return value whether they could, and the variants that return a copy must agree with them.
 * Most comparisons are exact; only the rotation, which goes through a rounded π, gets a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "framework/math/Vector2f.h"
#include "framework/math/Vector3f.h"

namespace {

TEST(Vector2fTest, NormalizeAndScaleLeaveZeroAndNaNVectorsAlone) {
    Vector2f v{3.0f, 4.0f};
    EXPECT_TRUE(v.normalize());
    EXPECT_EQ(v, (Vector2f{0.6f, 0.8f}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zero length or a NaN length gives nothing to divide by, so the vector keeps its value and
    // the call returns false.
    for (Vector2f unchanged : {Vector2f{0.0f, 0.0f}, Vector2f{nan, 1.0f}}) {
        Vector2f w = unchanged;
        EXPECT_FALSE(w.normalize());
        EXPECT_FALSE(w.scaleTo(10.0f));
        // The bytes are compared because NaN is unequal to itself, so an ordinary comparison would
        // fail on an untouched vector.
        EXPECT_EQ(std::memcmp(&w, &unchanged, sizeof w), 0);
        Vector2f n = unchanged.normalized();
        Vector2f s = unchanged.scaledTo(10.0f);
        EXPECT_EQ(std::memcmp(&n, &unchanged, sizeof n), 0);
        EXPECT_EQ(std::memcmp(&s, &unchanged, sizeof s), 0);
    }
    EXPECT_EQ((Vector2f{3.0f, 4.0f}).scaledTo(10.0f), (Vector2f{6.0f, 8.0f}));
    EXPECT_EQ((Vector2f{3.0f, 4.0f}).magnitude(), 5.0f);
    EXPECT_EQ((Vector2f{1.0f, 1.0f}).distanceSquared({4.0f, 5.0f}), 25.0f);
    EXPECT_EQ((Vector2f{1.0f, 1.0f}).distance({4.0f, 5.0f}), 5.0f);
}

TEST(Vector2fTest, ProductsReflectionAndProjection) {
    // In two dimensions the cross product is the single number x1 × y2 - y1 × x2, positive when
    // the second vector lies counterclockwise of the first.
    EXPECT_EQ((Vector2f{1.0f, 0.0f}).cross({0.0f, 1.0f}), 1.0f);
    EXPECT_EQ((Vector2f{0.0f, 1.0f}).cross({1.0f, 0.0f}), -1.0f);
    EXPECT_EQ((Vector2f{2.0f, 3.0f}).dot({4.0f, -1.0f}), 5.0f);
    // v - 2(v · n)n with v · n = -1 gives (1, -1 + 2) = (1, 1).
    EXPECT_EQ((Vector2f{1.0f, -1.0f}).reflect({0.0f, 1.0f}), (Vector2f{1.0f, 1.0f}));
    // Projection removes the part along the given unit vector instead of keeping it, as when
    // sliding along a wall with that normal.
    EXPECT_EQ((Vector2f{1.0f, -1.0f}).project({0.0f, 1.0f}), (Vector2f{1.0f, 0.0f}));

    Vector2f rotated = (Vector2f{1.0f, 0.0f}).rotate(std::numbers::pi_v<float> / 2.0f);
    EXPECT_NEAR(rotated.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rotated.y, 1.0f, 1e-6f);
}

TEST(Vector2fTest, ArithmeticAndInterpolation) {
    Vector2f a{1.0f, 2.0f};
    Vector2f b{3.0f, -2.0f};
    EXPECT_EQ(a + b, (Vector2f{4.0f, 0.0f}));
    EXPECT_EQ(a - b, (Vector2f{-2.0f, 4.0f}));
    EXPECT_EQ(a * 2.0f, (Vector2f{2.0f, 4.0f}));
    EXPECT_EQ(b / 2.0f, (Vector2f{1.5f, -1.0f}));
    EXPECT_EQ(a.interpolate(b, 0.0f), a);
    EXPECT_EQ(a.interpolate(b, 1.0f), b);
    // The factor is not clamped, so 2 extrapolates past b: 1 + 2 × 2 = 5 and 2 + 2 × -4 = -6.
    EXPECT_EQ(a.interpolate(b, 2.0f), (Vector2f{5.0f, -6.0f}));
}

TEST(Vector3fTest, SameOperationsInThreeDimensions) {
    EXPECT_EQ((Vector3f{1.0f, 0.0f, 0.0f}).cross({0.0f, 1.0f, 0.0f}), (Vector3f{0.0f, 0.0f, 1.0f}));
    Vector3f v{2.0f, 3.0f, 6.0f};
    EXPECT_EQ(v.magnitude(), 7.0f);
    // The length is 7, so scaling to 14 doubles each component.
    EXPECT_TRUE(v.scaleTo(14.0f));
    EXPECT_EQ(v, (Vector3f{4.0f, 6.0f, 12.0f}));
    Vector3f zero;
    EXPECT_FALSE(zero.normalize());
    EXPECT_EQ(zero, (Vector3f{}));
    EXPECT_EQ((Vector3f{1.0f, -1.0f, 2.0f}).reflect({0.0f, 1.0f, 0.0f}),
              (Vector3f{1.0f, 1.0f, 2.0f}));
    EXPECT_EQ((Vector3f{1.0f, -1.0f, 2.0f}).project({0.0f, 0.0f, 1.0f}),
              (Vector3f{1.0f, -1.0f, 0.0f}));
    EXPECT_EQ((Vector3f{0.0f, 0.0f, 0.0f}).interpolate({2.0f, 4.0f, 6.0f}, 0.5f),
              (Vector3f{1.0f, 2.0f, 3.0f}));
}

}  // namespace
