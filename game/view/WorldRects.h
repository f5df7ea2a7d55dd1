#pragma once

#include <cstdint>
#include <vector>

#include "framework/math/Matrix.h"

// Flat coloured rectangles in room coordinates, gathered and then drawn at once through a view
// matrix with alpha blending: the plainest marks of the room view (a sign's plaque, the bar
// over a closed way back).
class WorldRects {
  public:
    // `color` is 0xRRGGBBAA.
    void add(float left, float bottom, float right, float top, uint32_t color);
    bool empty() const { return indexes_.empty(); }
    void draw(const Matrix& viewMatrix) const;

  private:
    struct Corner {
        float x, y;
        float r, g, b, a;
    };
    std::vector<Corner> corners_;
    std::vector<uint16_t> indexes_;
};
