#include "game/model/CompassDirection.h"

#include <numbers>

#include "framework/PortableMath.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

constexpr const char* kNames[8] = {"NORTH", "NORTHEAST", "EAST", "SOUTHEAST",
                                   "SOUTH", "SOUTHWEST", "WEST", "NORTHWEST"};

}  // namespace

float compassDirectionAngle(CompassDirection direction) {
    return static_cast<float>(static_cast<int32_t>(direction)) * std::numbers::pi_v<float> / 4.0f;
}

Vector2f compassDirectionVector(CompassDirection direction) {
    // The exact values: sine and cosine of a float angle near a multiple of π/2 are off by a few
    // 1e-8, enough to tip a test against the half plane of a facing to the wrong side.
    constexpr float h = 0.70710677f;  // √½
    constexpr Vector2f kVectors[8] = {{0.0f, 1.0f},  {h, h},   {1.0f, 0.0f},  {h, -h},
                                      {0.0f, -1.0f}, {-h, -h}, {-1.0f, 0.0f}, {-h, h}};
    int32_t index = static_cast<int32_t>(direction);
    if (index >= 0 && index < 8) {
        return kVectors[index];
    }
    float angle = compassDirectionAngle(direction);
    return {PortableMath::sin(angle), PortableMath::cos(angle)};
}

CompassDirection compassDirectionFromVector(Vector2f vector) {
    float angle = PortableMath::atan2(vector.x, vector.y);
    if (angle < 0.0f) {
        angle += kTwoPi;
    }
    float octant = angle * 8.0f / kTwoPi + 0.5f;
    // Anything outside [0, 8) (a full turn after rounding, or not a number) is north.
    if (!(octant >= 0.0f && octant < 8.0f)) {
        return CompassDirection::NORTH;
    }
    return static_cast<CompassDirection>(static_cast<int32_t>(octant));
}

const char* compassDirectionName(CompassDirection direction) {
    int32_t index = static_cast<int32_t>(direction);
    return index >= 0 && index < 8 ? kNames[index] : nullptr;
}

std::optional<CompassDirection> compassDirectionFromName(std::string_view name) {
    for (int32_t index = 0; index < 8; ++index) {
        if (name == kNames[index]) {
            return static_cast<CompassDirection>(index);
        }
    }
    return std::nullopt;
}
