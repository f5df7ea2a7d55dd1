#include "game/view/HealthBar.h"

#include <algorithm>
#include <array>

namespace {

// (x, y, r, g, b, a), 24 bytes.
constexpr size_t FLOATS_PER_VERTEX = 6;
constexpr size_t VERTEX_BYTES = FLOATS_PER_VERTEX * sizeof(float);

}  // namespace

HealthBar::HealthBar() {
    // Left end and boundary in white, boundary and right end in black; the boundary starts at
    // the right end (full health) and is rewritten every frame.
    std::array<float, 8 * FLOATS_PER_VERTEX> vertices = {
        -HALF_WIDTH, -HALF_HEIGHT, 1, 1, 1, 1, -HALF_WIDTH, HALF_HEIGHT, 1, 1, 1, 1,
        HALF_WIDTH,  -HALF_HEIGHT, 1, 1, 1, 1, HALF_WIDTH,  HALF_HEIGHT, 1, 1, 1, 1,
        HALF_WIDTH,  -HALF_HEIGHT, 0, 0, 0, 1, HALF_WIDTH,  HALF_HEIGHT, 0, 0, 0, 1,
        HALF_WIDTH,  -HALF_HEIGHT, 0, 0, 0, 1, HALF_WIDTH,  HALF_HEIGHT, 0, 0, 0, 1,
    };
    const uint8_t indexes[12] = {0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5};
    vertexBuffer_ =
        GLBufferObject(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_DYNAMIC_DRAW);
    indexBuffer_ =
        GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, sizeof(indexes), indexes, GL_STATIC_DRAW);
}

float HealthBar::boundary(int32_t health, int32_t maxHealth) {
    if (maxHealth <= 0) {
        return -HALF_WIDTH;
    }
    float boundary =
        static_cast<float>(health) * 0.75f / static_cast<float>(maxHealth) - HALF_WIDTH;
    return std::clamp(boundary, -HALF_WIDTH, HALF_WIDTH);
}

void HealthBar::draw(const Matrix& viewMatrix, Vector2f position, int32_t health,
                     int32_t maxHealth) const {
    float m = boundary(health, maxHealth);
    std::array<float, 4 * FLOATS_PER_VERTEX> middle = {
        m, -HALF_HEIGHT, 1, 1, 1, 1, m, HALF_HEIGHT, 1, 1, 1, 1,
        m, -HALF_HEIGHT, 0, 0, 0, 1, m, HALF_HEIGHT, 0, 0, 0, 1,
    };
    vertexBuffer_.bind();
    vertexBuffer_.update(2 * VERTEX_BYTES, sizeof(middle), middle.data());
    indexBuffer_.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, VERTEX_BYTES, bufferOffset(0));
    glColorPointer(4, GL_FLOAT, VERTEX_BYTES, bufferOffset(2 * sizeof(float)));
    Matrix matrix = viewMatrix.translated(position.x, position.y + OFFSET_Y, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_BYTE, bufferOffset(0));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    indexBuffer_.unbind();
    vertexBuffer_.unbind();
}
