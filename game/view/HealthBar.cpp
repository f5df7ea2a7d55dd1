/*
 * Draws a two-coloured bar above a creature by splitting its width at the share of health left.
 * The bar keeps no state, so one instance can serve many creatures.
 */
#include "game/view/HealthBar.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>

namespace {

// (x, y, r, g, b, a), 24 bytes.
constexpr size_t FLOATS_PER_VERTEX = 6;
constexpr size_t VERTEX_BYTES = FLOATS_PER_VERTEX * sizeof(float);

}  // namespace

float HealthBar::boundary(int32_t health, int32_t maxHealth) {
    // Without a positive maximum there is no share to compute, so the bar is all black.
    if (maxHealth <= 0) {
        return -HALF_WIDTH;
    }
    // Health 30 of 120 gives 0.1875 - 0.375 = -0.1875, a quarter of the way along.
    float boundary =
        static_cast<float>(health) * 0.75f / static_cast<float>(maxHealth) - HALF_WIDTH;
    return std::clamp(boundary, -HALF_WIDTH, HALF_WIDTH);
}

void HealthBar::draw(const Matrix& viewMatrix, Vector2f position, int32_t health,
                     int32_t maxHealth) const {
    // Left end and boundary in white, boundary and right end in black.
    const float m = boundary(health, maxHealth);
    // The boundary corners appear twice, once per colour, so the halves meet sharply instead of
    // blending.
    const std::array<float, 8 * FLOATS_PER_VERTEX> vertices = {
        -HALF_WIDTH, -HALF_HEIGHT, 1, 1, 1, 1, -HALF_WIDTH, HALF_HEIGHT, 1, 1, 1, 1,
        m,           -HALF_HEIGHT, 1, 1, 1, 1, m,           HALF_HEIGHT, 1, 1, 1, 1,
        m,           -HALF_HEIGHT, 0, 0, 0, 1, m,           HALF_HEIGHT, 0, 0, 0, 1,
        HALF_WIDTH,  -HALF_HEIGHT, 0, 0, 0, 1, HALF_WIDTH,  HALF_HEIGHT, 0, 0, 0, 1,
    };
    static constexpr uint8_t indexes[12] = {0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // These are memory addresses, so no array buffer may be bound.
    glVertexPointer(2, GL_FLOAT, VERTEX_BYTES, vertices.data());
    glColorPointer(4, GL_FLOAT, VERTEX_BYTES, vertices.data() + 2);
    Matrix matrix = viewMatrix.translated(position.x, position.y + OFFSET_Y, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_BYTE, indexes);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
