/*
 * Checks the conversions between vectors, compass directions and their names, from fixed vectors
 * to direction and from each direction to its unit vector and name and back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "game/model/CompassDirection.h"

namespace {

// The angle runs clockwise from north, so sine gives x and cosine gives y: 0 yields (0, 1), north,
// and 90 yields about (1, 0), east. Negative angles lean west.
Vector2f atDegrees(float degrees) {
    float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    return {std::sin(radians), std::cos(radians)};
}

TEST(CompassDirectionTest, VectorsTurnIntoTheNearestDirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector2f vector;
        CompassDirection expected;
    };
    // Eight directions share the circle, so each covers 45 degrees and changes over 22.5 degrees
    // either side of its centre: 22 still counts as north, 23 is already northeast. A zero vector
    // and one with a NaN component have no angle and are expected to fall back to north.
    const Case cases[] = {
        {{0.0f, 1.0f}, CompassDirection::NORTH},
        {{1.0f, 1.0f}, CompassDirection::NORTHEAST},
        {{1.0f, 0.0f}, CompassDirection::EAST},
        {{1.0f, -1.0f}, CompassDirection::SOUTHEAST},
        {{0.0f, -1.0f}, CompassDirection::SOUTH},
        {{-1.0f, -1.0f}, CompassDirection::SOUTHWEST},
        {{-1.0f, 0.0f}, CompassDirection::WEST},
        {{-1.0f, 1.0f}, CompassDirection::NORTHWEST},
        {atDegrees(22.0f), CompassDirection::NORTH},
        {atDegrees(23.0f), CompassDirection::NORTHEAST},
        {atDegrees(-22.0f), CompassDirection::NORTH},
        {atDegrees(-23.0f), CompassDirection::NORTHWEST},
        {{-0.0001f, 1.0f}, CompassDirection::NORTH},  // just west of north wraps to north
        {{0.0f, 0.0f}, CompassDirection::NORTH},
        {{nan, 1.0f}, CompassDirection::NORTH},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compassDirectionFromVector(c.vector), c.expected)
            << c.vector.x << ", " << c.vector.y;
    }
}

TEST(CompassDirectionTest, UnitVectorsAndNamesRoundTrip) {
    // The cast relies on the enumerators being numbered 0 to 7 without gaps.
    for (int32_t d = 0; d < 8; ++d) {
        CompassDirection direction = static_cast<CompassDirection>(d);
        Vector2f unit = compassDirectionVector(direction);
        EXPECT_NEAR(unit.magnitude(), 1.0f, 1e-6f);
        EXPECT_EQ(compassDirectionFromVector(unit), direction);
        EXPECT_EQ(compassDirectionFromName(compassDirectionName(direction)), direction);
    }
    EXPECT_STREQ(compassDirectionName(CompassDirection::SOUTHWEST), "SOUTHWEST");
    // Names match by exact case, and an unknown or empty name gives an empty optional, not a
    // default direction.
    EXPECT_FALSE(compassDirectionFromName("north").has_value());
    EXPECT_FALSE(compassDirectionFromName("").has_value());
}

}  // namespace
