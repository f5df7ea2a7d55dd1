/*
 * Lays a ribbon of cross-sections along the followed player's path and fades it out. Each draw()
 * advances the clock, lets extend() add at most one point, and turns the points into coloured
 * vertexes. The index list is built once for the full MAX_POINTS, and drawing uses just the part
 * that pointCount covers. When the follower loses its player the ribbon stops growing, but the
 * points already laid go on fading.
 */
#include "game/view/RainbowTrailEffect.h"

#include <algorithm>

#include "framework/ResourceManager.h"
#include "game/model/PlayerModel.h"
#include "graphics/GLTexture.h"

namespace {

constexpr const char* TEXTURE_NAME = "textures/rainbow.json";

// Puts the edges at right angles to the direction, HALF_WIDTH to each side. Moving along (0, 1),
// edgeA lies 0.4375 to the right and edgeB as far to the left.
void setEdges(RainbowTrailPoint& point, Vector2f position, Vector2f direction) {
    const float half = RainbowTrailEffect::HALF_WIDTH;
    point.edgeA = {position.x + direction.y * half, position.y - direction.x * half};
    point.edgeB = {position.x - direction.y * half, position.y + direction.x * half};
}

}  // namespace

RainbowTrailEffect::RainbowTrailEffect(PlayerModel* player, ResourceManager* resourceManager)
    : VisualEffect(DURATION, -1),
      resourceManager(resourceManager),
      follower(player, player->position) {
    texture = resourceManager->referenceResource<GLTexture>("texture", TEXTURE_NAME);
    startPosition_ = player->position;
    lastPosition = startPosition_;
    // No direction is known yet, so both edges start at one spot; extend() spreads them when the
    // second point is laid.
    points[0].edgeA = startPosition_;
    points[0].edgeB = startPosition_;

    for (size_t segment = 0; segment + 1 < MAX_POINTS; segment++) {
        const uint16_t c = static_cast<uint16_t>(2 * segment);
        // Point k owns vertexes 2k and 2k + 1. Segment 0 becomes triangles 0, 1, 3 and 3, 2, 0;
        // the last one, 38, reaches vertex 79.
        const uint16_t quad[6] = {c,
                                  static_cast<uint16_t>(c + 1),
                                  static_cast<uint16_t>(c + 3),
                                  static_cast<uint16_t>(c + 3),
                                  static_cast<uint16_t>(c + 2),
                                  c};
        std::copy(std::begin(quad), std::end(quad), indexes.begin() + 6 * segment);
    }
}

RainbowTrailEffect::~RainbowTrailEffect() {
    if (texture != nullptr) {
        resourceManager->releaseResource("texture", TEXTURE_NAME);
    }
}

void RainbowTrailEffect::extend() {
    if (follower.player() == nullptr || pointCount >= MAX_POINTS || elapsed >= DURATION) {
        return;
    }
    const Vector2f position = follower.update();
    // Standing still adds no point; it would also leave a zero vector to normalise below.
    if (position == lastPosition) {
        return;
    }
    const Vector2f direction = (position - lastPosition).normalized();
    // A negative dot product means a turn of more than 90°, where setEdges() swaps the sides of
    // the ribbon. Toggling the flag lets ribbonVertices() swap them back.
    if (direction.dot(lastDirection) < 0.0f) {
        flipped = !flipped;
    }
    lastDirection = direction;
    RainbowTrailPoint& point = points[pointCount];
    point.flipped = flipped;
    point.time = elapsed;
    setEdges(point, position, direction);
    if (pointCount == 1) {
        setEdges(points[0], startPosition_, direction);
    }
    pointCount++;
    lastPosition = position;
}

std::vector<TexturedColoredVertex> RainbowTrailEffect::ribbonVertices() const {
    // Fades the whole ribbon over the last 0.125 of its life: 1 at 0.1875 and 1 - 0.125 * 8 = 0 at
    // 0.3125.
    const double fade = elapsed < POINT_LIFETIME ? 1.0 : 1.0 - (elapsed - POINT_LIFETIME) * 8.0;
    std::vector<TexturedColoredVertex> vertices;
    vertices.reserve(size_t{pointCount} * 2);
    for (uint32_t k = 0; k < pointCount; k++) {
        const RainbowTrailPoint& point = points[k];
        // A point laid at 0.05 and drawn at 0.2 has used 0.8 of its lifetime; the remaining 0.2
        // times a fade of 0.9 gives 0.18.
        const float alpha =
            static_cast<float>(std::max(0.0, 1.0 - (elapsed - point.time) / POINT_LIFETIME) * fade);
        const bool swapped = k > 0 && point.flipped;
        const Vector2f first = swapped ? point.edgeB : point.edgeA;
        const Vector2f second = swapped ? point.edgeA : point.edgeB;
        vertices.push_back({first.x, first.y, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, alpha});
        vertices.push_back({second.x, second.y, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, alpha});
    }
    return vertices;
}

void RainbowTrailEffect::draw(double interval, const Matrix& viewMatrix) {
    advance(interval);
    extend();
    // A single point makes no segment.
    if (texture == nullptr || pointCount < 2) {
        return;
    }
    std::vector<TexturedColoredVertex> vertices = ribbonVertices();
    const GLsizei stride = sizeof(TexturedColoredVertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // OpenGL reads this memory during glDrawElements, so the vector must stay alive and unchanged
    // until then.
    glVertexPointer(2, GL_FLOAT, stride, &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, stride, &vertices[0].s);
    glColorPointer(4, GL_FLOAT, stride, &vertices[0].r);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix.m);
    texture->activate();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((pointCount - 1) * 6), GL_UNSIGNED_SHORT,
                   indexes.data());
    texture->deactivate();
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
