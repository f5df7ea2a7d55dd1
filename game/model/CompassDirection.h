#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/math/Vector2f.h"
#include "serialization/Serialization.h"

// The eight facings, clockwise from north (+y) in steps of 45°.
enum class CompassDirection : int32_t {
    NORTH = 0,
    NORTHEAST = 1,
    EAST = 2,
    SOUTHEAST = 3,
    SOUTH = 4,
    SOUTHWEST = 5,
    WEST = 6,
    NORTHWEST = 7,
};

// The highest CompassDirection value, for readers that check one.
inline constexpr int32_t LAST_COMPASS_DIRECTION = static_cast<int32_t>(CompassDirection::NORTHWEST);

// The directions as files name them, for the enumeration operations of the serialization
// contexts.
inline constexpr EnumerationPair COMPASS_DIRECTION_ENUMERATION[] = {
    {"NORTH", 0}, {"NORTHEAST", 1}, {"EAST", 2}, {"SOUTHEAST", 3},
    {"SOUTH", 4}, {"SOUTHWEST", 5}, {"WEST", 6}, {"NORTHWEST", 7},
};

// The angle of `direction` in radians, clockwise from north: direction × π/4.
float compassDirectionAngle(CompassDirection direction);

// The unit vector (sin a, cos a) of `direction`.
Vector2f compassDirectionVector(CompassDirection direction);

// The nearest of the eight directions to the vector's angle; an exact half-way angle rounds
// clockwise. The zero vector (and anything not a number) gives NORTH.
CompassDirection compassDirectionFromVector(Vector2f vector);

// "NORTH" ... "NORTHWEST", as written in files.
const char* compassDirectionName(CompassDirection direction);
std::optional<CompassDirection> compassDirectionFromName(std::string_view name);
