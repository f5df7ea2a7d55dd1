/*
 * Draws two stacked stars whose points change over from the axes to the diagonals while they
 * follow the player. The triangle indexes are fixed at construction; the corners depend on
 * progress, so starVertices rebuilds them for each draw.
 */
#include "game/view/KeyPickupEffect.h"

#include <cmath>
#include <numbers>

namespace {

constexpr size_t VERTEX_BYTES = 6 * sizeof(float);

}  // namespace

KeyPickupEffect::KeyPickupEffect(int32_t keyId, PlayerModel* player, Vector2f position)
    : VisualEffect(DURATION, 1), keyId(keyId), follower(player, position) {
    size_t next = 0;
    // Each star has nine vertexes, its centre first, so the centres are 0 and 9. The remainder
    // closes the ring: for the second star, i = 8 gives the triangle 9, 17, 10.
    for (int centre : {0, 9}) {
        for (int i = 1; i <= 8; i++) {
            indexes[next++] = static_cast<uint8_t>(centre);
            indexes[next++] = static_cast<uint8_t>(centre + i);
            indexes[next++] = static_cast<uint8_t>(centre + (i % 8) + 1);
        }
    }
}

KeyPickupEffect::Vertices KeyPickupEffect::starVertices(float p) const {
    const uint32_t rgba = keyColor(keyId);
    const float color[4] = {
        static_cast<float>(rgba >> 24) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
        static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
    const float e = std::sin(p * std::numbers::pi_v<float> / 2.0f);
    Vertices vertices;
    size_t next = 0;
    // The order of these six floats must match the offsets given to OpenGL in draw. Brightness
    // leaves alpha alone.
    auto emit = [&](float x, float y, float brightness) {
        vertices[next++] = x;
        vertices[next++] = y;
        vertices[next++] = color[0] * brightness;
        vertices[next++] = color[1] * brightness;
        vertices[next++] = color[2] * brightness;
        vertices[next++] = color[3];
    };
    // The dim star at full size, then the bright one at three quarters.
    for (float size : {1.0f, 0.75f}) {
        const float brightness = size == 1.0f ? 0.5f : 1.0f;
        emit(0.0f, 0.0f, brightness);
        for (int i = 0; i < 8; i++) {
            float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
            // Even points lie on the axes and shrink as the odd, diagonal ones grow. At progress
            // 1/3, e is 0.5 and both are equally long.
            float radius = size * (i % 2 == 1 ? e : 1.0f - e);
            emit(radius * std::cos(angle), radius * std::sin(angle), brightness);
        }
    }
    return vertices;
}

void KeyPickupEffect::draw(double interval, const Matrix& viewMatrix) {
    float p = advance(interval);
    Vector2f position = follower.update();
    // Must live until glDrawElements has read it, as the pointers lead straight into this array.
    Vertices vertices = starVertices(p);
    Matrix matrix = viewMatrix.translated(position.x, position.y, 0.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, VERTEX_BYTES, vertices.data());
    glColorPointer(4, GL_FLOAT, VERTEX_BYTES, vertices.data() + 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    glDrawElements(GL_TRIANGLES, INDEX_COUNT, GL_UNSIGNED_BYTE, indexes.data());
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
