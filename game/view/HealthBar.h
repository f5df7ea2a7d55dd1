#pragma once

#include <cstdint>

#include "game/view/GLBufferObject.h"
#include "graphics/Matrix.h"
#include "graphics/Vector2f.h"

// A thin bar 0.75 above a creature: white for the health left, growing from the left end,
// black for the rest.
class HealthBar {
  public:
    static constexpr float HALF_WIDTH = 0.375f;
    static constexpr float HALF_HEIGHT = 0.03125f;
    static constexpr float OFFSET_Y = 0.75f;

    HealthBar();

    // The x where the white part ends, from −0.375 (no health) to 0.375 (full health). Health
    // outside 0 to maxHealth, and a maximum of 0 or less, stay within the bar.
    static float boundary(int32_t health, int32_t maxHealth);

    void draw(const Matrix& viewMatrix, Vector2f position, int32_t health, int32_t maxHealth) const;

  private:
    GLBufferObject vertexBuffer_;
    GLBufferObject indexBuffer_;
};
