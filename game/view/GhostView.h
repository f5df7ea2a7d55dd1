#pragma once

#include <cstdint>

#include "framework/math/Matrix.h"
#include "framework/math/Vector2f.h"

// The ghost of a best run: a translucent disc in its class's colour where the player of that
// run was at this step, drawn over the room with the gameplay view's matrices in place.
class GhostView {
  public:
    static constexpr float RADIUS = 0.4375f;
    static constexpr float OPACITY = 0.4f;

    explicit GhostView(int32_t playerClass);

    void draw(Vector2f position, const Matrix& viewMatrix) const;

  private:
    uint32_t color_;
};
