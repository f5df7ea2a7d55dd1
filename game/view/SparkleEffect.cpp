/*
 * Animates a burst of seven stars whose shape is computed from the elapsed time alone. The
 * constructor fills the index list once, as every star has the same layout: inner corners at even
 * vertexes, outer points at odd ones. Each draw() advances the clock, asks the follower for the
 * centre and rebuilds the vertexes around the origin, leaving the matrix to move them into place.
 */
#include "game/view/SparkleEffect.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr size_t VERTEX_BYTES = 6 * sizeof(float);
// Directions of the five small stars, radians.
constexpr float SMALL_STAR_ANGLES[5] = {0.8835729f, 2.1598449f, 3.5342917f, 4.5160394f, 5.5959620f};
constexpr float X_SQUEEZE = 0.875f;
constexpr float PINK[4] = {239.0f / 255.0f, 67.0f / 255.0f, 144.0f / 255.0f, 1.0f};
constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

SparkleEffect::SparkleEffect(PlayerModel* player, Vector2f position, float size)
    : VisualEffect(DURATION, 1), size(size), follower(player, position) {
    size_t next = 0;
    for (int star = 0; star < STAR_COUNT; star++) {
        const int b = star * VERTICES_PER_STAR;
        for (int j = 0; j < 6; j++) {
            // One triangle per point: an inner corner, the point, and the next inner corner. For j
            // = 5 the modulo turns 12 back into 0 and closes the ring.
            indexes[next++] = static_cast<uint16_t>(b + 2 * j);
            indexes[next++] = static_cast<uint16_t>(b + 2 * j + 1);
            indexes[next++] = static_cast<uint16_t>(b + (2 * j + 2) % VERTICES_PER_STAR);
        }
        // Fills the inner hexagon as a fan from corner 0: 0, 2, 4, then 0, 4, 6, up to 0, 8, 10.
        // With the six points that makes 30 indexes per star.
        for (int j = 1; j <= 4; j++) {
            indexes[next++] = static_cast<uint16_t>(b);
            indexes[next++] = static_cast<uint16_t>(b + 2 * j);
            indexes[next++] = static_cast<uint16_t>(b + 2 * j + 2);
        }
    }
}

SparkleEffect::Vertices SparkleEffect::starVertices() const {
    // These are the values the formulas below reach at e = 1, so the shape holds still once
    // DURATION has passed.
    float e = 1.0f;
    float inner = 0.0f;
    float outer = 1.25f;
    if (elapsed < DURATION) {
        // The square root makes the burst start fast and slow down. At 0 both radii are 0.25; at
        // 0.25, e is 0.5, inner is still 0.25 and outer has grown to 0.65625.
        e = static_cast<float>(std::sqrt(elapsed));
        inner = (1.0f - e) * (0.5f * e + 0.25f);
        outer = (e + 1.0f) * (0.375f * e + 0.25f);
    }
    const float degree = std::numbers::pi_v<float> / 180.0f;
    Vertices vertices;
    size_t next = 0;
    // Inner corners at firstInner + 60° j, points halfway between them.
    auto star = [&](Vector2f centre, float innerRadius, float outerRadius, float firstInner,
                    const float* color) {
        for (int j = 0; j < 6; j++) {
            for (int corner = 0; corner < 2; corner++) {
                float angle =
                    (firstInner + 60.0f * static_cast<float>(j) + 30.0f * corner) * degree;
                float radius = corner == 0 ? innerRadius : outerRadius;
                // The squeeze covers the centre's offset too, so the small stars' flight is
                // narrowed along with their shape.
                vertices[next++] = (centre.x + radius * std::cos(angle)) * X_SQUEEZE;
                vertices[next++] = centre.y + radius * std::sin(angle);
                for (int channel = 0; channel < 4; channel++) {
                    vertices[next++] = color[channel];
                }
            }
        }
    };
    const float distance = 1.25f * std::pow(e, 0.75f) * size;
    for (float angle : SMALL_STAR_ANGLES) {
        star({distance * std::cos(angle), distance * std::sin(angle)}, 0.1875f * inner * size,
             0.1875f * outer * size, -30.0f, WHITE);
    }
    star({0.0f, 0.0f}, 0.75f * inner * size, 0.75f * outer * size, -30.0f, WHITE);
    // Turned 30° from the white star before it, so its points lie at the angles of that star's
    // inner corners.
    star({0.0f, 0.0f}, inner * size, outer * size, 0.0f, PINK);
    return vertices;
}

void SparkleEffect::draw(double interval, const Matrix& viewMatrix) {
    advance(interval);
    Vector2f centre = follower.update();
    Vertices vertices = starVertices();
    Matrix matrix = viewMatrix.translated(centre.x, centre.y, 0.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, VERTEX_BYTES, vertices.data());
    // Colour starts two floats in, after x and y; both arrays share the six-float stride.
    glColorPointer(4, GL_FLOAT, VERTEX_BYTES, vertices.data() + 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    glDrawElements(GL_TRIANGLES, INDEX_COUNT, GL_UNSIGNED_SHORT, indexes.data());
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
