/*
 * Draws a disc that grows and fades over the player. The constructor stores the circle once at
 * full radius; each frame then advances the progress, asks the follower for the position and
 * changes only scale and alpha.
 */
#include "game/view/HealthPickupEffect.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

HealthPickupEffect::HealthPickupEffect(PlayerModel* player, Vector2f position)
    : VisualEffect(DURATION, 1), follower(player, position) {
    std::array<float, SEGMENTS * 2> vertices;
    std::array<uint8_t, SEGMENTS + 1> indexes;
    for (int i = 0; i < SEGMENTS; i++) {
        float angle =
            static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(SEGMENTS);
        vertices[2 * i] = RADIUS * std::cos(angle);
        vertices[2 * i + 1] = RADIUS * std::sin(angle);
        indexes[i] = static_cast<uint8_t>(i);
    }
    // The fan starts on the rim, not at a centre point, and this last index returns it to its
    // start.
    indexes[SEGMENTS] = 0;
    vertexBuffer =
        GLBufferObject(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
    indexBuffer =
        GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, sizeof(indexes), indexes.data(), GL_STATIC_DRAW);
}

void HealthPickupEffect::draw(double interval, const Matrix& viewMatrix) {
    float p = advance(interval);
    Vector2f position = follower.update();
    // A quarter sine wave grows fast at first and eases out: halfway through, the scale is already
    // about 0.71.
    float scale = std::sin(p * std::numbers::pi_v<float> / 2.0f);
    Matrix matrix = viewMatrix.translated(position.x, position.y, 0.0f).scaled(scale, scale, 1.0f);
    vertexBuffer.bind();
    indexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, bufferOffset(0));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Fills the empty low byte of the colour. At progress 0.5 this is 127.5, cut to 127.
    const auto alpha = static_cast<uint32_t>(static_cast<GLubyte>(255.0f * (1.0f - p)));
    drawElementsInColor(0xF2372900 | alpha, SEGMENTS, GL_TRIANGLE_FAN, SEGMENTS + 1,
                        GL_UNSIGNED_BYTE, bufferOffset(0));
    glDisable(GL_BLEND);
    glDisableClientState(GL_VERTEX_ARRAY);
    indexBuffer.unbind();
    vertexBuffer.unbind();
}
