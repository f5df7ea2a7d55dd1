#pragma once

#include <cstdint>

#include "framework/math/Matrix.h"
#include "framework/math/Vector2f.h"

// A thin bar 0.75 above a creature: white for the health left, growing from the left end,
// black for the rest.
//
// Its eight corners change with the health, so they are handed over from memory at every draw
// rather than rewritten in a buffer object: a software renderer may wait for the frame in
// flight before it changes a buffer, and a room holds dozens of bars.
class HealthBar {
  public:
    static constexpr float HALF_WIDTH = 0.375f;
    static constexpr float HALF_HEIGHT = 0.03125f;
    static constexpr float OFFSET_Y = 0.75f;

    // The x where the white part ends, from −0.375 (no health) to 0.375 (full health). Health
    // outside 0 to maxHealth, and a maximum of 0 or less, stay within the bar.
    static float boundary(int32_t health, int32_t maxHealth);

    void draw(const Matrix& viewMatrix, Vector2f position, int32_t health, int32_t maxHealth) const;
};
