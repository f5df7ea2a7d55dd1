/*
 * Draws a moving entity as a filled, outlined disc with a small pointer showing its facing, and
 * picks walking frames for a figure. The constructor builds the disc's geometry once around the
 * origin; each draw only places it through entityMatrix(). drawRing() instead builds its vertices
 * anew at each call, for radii chosen by the caller. walkFrame() carries the last position and the
 * distance walked from one call to the next, so its result depends on the calls before it.
 */
#include "game/view/MovingEntityView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "game/model/CompassDirection.h"
#include "game/model/MovingEntityModel.h"

MovingEntityView::MovingEntityView(MovingEntityModel* entity) : GameObjectView(entity) {
    // The radius is baked into the buffers here; a later change to the entity's radius does not
    // reach the disc.
    const float r = entity->radius;
    std::array<float, VERTEX_COUNT * 2> vertices;
    for (int i = 0; i < SEGMENTS; i++) {
        // The half step puts the corners on either side of the axes, so the disc has flat edges at
        // its top, bottom and sides.
        float angle = (static_cast<float>(i) + 0.5f) * 2.0f * std::numbers::pi_v<float> /
                      static_cast<float>(SEGMENTS);
        float c = std::cos(angle);
        float s = std::sin(angle);
        vertices[2 * i] = (r - 0.0625f) * c;
        vertices[2 * i + 1] = (r - 0.0625f) * s;
        vertices[2 * (i + SEGMENTS)] = r * c;
        vertices[2 * (i + SEGMENTS) + 1] = r * s;
    }
    // The pointer lies on the positive y axis, its tip 0.25 beyond the rim and its base 0.125
    // beyond; entityMatrix() turns it to the facing.
    const float pointer[6] = {0.0f, r + 0.25f, -0.125f, r + 0.125f, 0.125f, r + 0.125f};
    for (int i = 0; i < 6; i++) {
        vertices[4 * SEGMENTS + i] = pointer[i];
    }

    std::array<uint8_t, FILL_INDEX_COUNT + OUTLINE_INDEX_COUNT> indexes;
    size_t next = 0;
    // A fan around corner 0 fills the inner circle: SEGMENTS - 2 triangles, with no centre vertex.
    for (int i = 2; i < SEGMENTS; i++) {
        indexes[next++] = 0;
        indexes[next++] = static_cast<uint8_t>(i - 1);
        indexes[next++] = static_cast<uint8_t>(i);
    }
    for (int k = 0; k < SEGMENTS; k++) {
        int following = (k + 1) % SEGMENTS;
        for (int value :
             {k, k + SEGMENTS, following, following, following + SEGMENTS, k + SEGMENTS}) {
            indexes[next++] = static_cast<uint8_t>(value);
        }
    }
    // The pointer's vertices follow the two circles, so they start at 2 * SEGMENTS; these literals
    // match that only for 32 segments.
    for (int value : {64, 65, 66}) {
        indexes[next++] = static_cast<uint8_t>(value);
    }

    vertexBuffer =
        GLBufferObject(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
    indexBuffer =
        GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, sizeof(indexes), indexes.data(), GL_STATIC_DRAW);
}

MovingEntityModel* MovingEntityView::entity() const {
    return static_cast<MovingEntityModel*>(model);
}

Matrix MovingEntityView::entityMatrix(const Matrix& viewMatrix) const {
    const MovingEntityModel* moving = entity();
    // Translating before rotating makes the disc turn about its own centre. The axis is negative
    // z, so a positive angle turns clockwise from up.
    return viewMatrix.translated(moving->position.x, moving->position.y, 0.0f)
        .rotated(0.0f, 0.0f, -1.0f, compassDirectionAngle(moving->facing));
}

void MovingEntityView::draw(double, const Matrix& viewMatrix) {
    if (model == nullptr) {
        return;
    }
    drawDisc(entityMatrix(viewMatrix));
}

void MovingEntityView::drawDisc(const Matrix& matrix) const {
    vertexBuffer.bind();
    indexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, bufferOffset(0));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    drawElementsInColor(fillColor, VERTEX_COUNT, GL_TRIANGLES, FILL_INDEX_COUNT, GL_UNSIGNED_BYTE,
                        bufferOffset(0));
    // Outline and pointer come after the fill in the same index buffer; an index is one byte, so
    // the count is also the byte offset.
    drawElementsInColor(outlineColor, VERTEX_COUNT, GL_TRIANGLES, OUTLINE_INDEX_COUNT,
                        GL_UNSIGNED_BYTE, bufferOffset(FILL_INDEX_COUNT));
    glDisableClientState(GL_VERTEX_ARRAY);
    indexBuffer.unbind();
    vertexBuffer.unbind();
}

void MovingEntityView::drawRing(const Matrix& matrix, float inner, float outer, uint32_t color) {
    // The unit circle's points, once; each ring scales them.
    static const std::array<float, 2 * SEGMENTS> circle = [] {
        std::array<float, 2 * SEGMENTS> points;
        for (int i = 0; i < SEGMENTS; i++) {
            float angle = (static_cast<float>(i) + 0.5f) * 2.0f * std::numbers::pi_v<float> /
                          static_cast<float>(SEGMENTS);
            points[2 * i] = std::cos(angle);
            points[2 * i + 1] = std::sin(angle);
        }
        return points;
    }();
    std::array<float, 4 * SEGMENTS + 4> vertices;
    // The pass at i == SEGMENTS repeats the first inner and outer points, which closes the strip.
    for (int i = 0; i <= SEGMENTS; i++) {
        const int k = i % SEGMENTS;
        vertices[4 * i] = circle[2 * k] * inner;
        vertices[4 * i + 1] = circle[2 * k + 1] * inner;
        vertices[4 * i + 2] = circle[2 * k] * outer;
        vertices[4 * i + 3] = circle[2 * k + 1] * outer;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    static const std::array<uint8_t, 2 * SEGMENTS + 2> strip = [] {
        std::array<uint8_t, 2 * SEGMENTS + 2> indexes;
        for (size_t i = 0; i < indexes.size(); i++) {
            indexes[i] = static_cast<uint8_t>(i);
        }
        return indexes;
    }();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    drawElementsInColor(color, 2 * SEGMENTS + 2, GL_TRIANGLE_STRIP, 2 * SEGMENTS + 2,
                        GL_UNSIGNED_BYTE, strip.data());
    glDisableClientState(GL_VERTEX_ARRAY);
}

void MovingEntityView::showFigure(std::unique_ptr<FigureDrawer> figure) {
    // A missing or unready figure clears figure_, dropping one set earlier; the rejected figure is
    // destroyed with the parameter.
    figure_ = figure != nullptr && figure->ready() ? std::move(figure) : nullptr;
}

FigureSheet::Frame MovingEntityView::walkFrame() {
    const MovingEntityModel* current = entity();
    const Vector2f position = current->position;
    float moved = 0.0f;
    if (seen_) {
        const float dx = position.x - lastSeen_.x;
        const float dy = position.y - lastSeen_.y;
        moved = std::sqrt(dx * dx + dy * dy);
        // A jump (a room's arrival, a reset) is no walk.
        if (moved > 1.0f) {
            moved = 0.0f;
        }
    }
    // Stored after a jump as well, so the next call measures from the new place.
    seen_ = true;
    lastSeen_ = position;
    const float speed = std::sqrt(current->velocity.x * current->velocity.x +
                                  current->velocity.y * current->velocity.y);
    // Standing needs both no movement and almost no speed: an entity whose position has not
    // changed between two calls keeps its walking frame while it has velocity.
    if (moved <= 0.0f && speed < 0.001f) {
        return FigureSheet::FRAME_STAND;
    }
    // The phase follows distance, not time, so faster entities step faster. It is kept while
    // standing and resumes from there.
    walked_ = std::fmod(walked_ + moved, STRIDE);
    // Halfway through STRIDE gives step WALK_FRAMES / 2, rounded down; the min below keeps a
    // quotient rounded up to 1 within the last walking frame.
    const int step = static_cast<int>(walked_ / STRIDE * FigureSheet::WALK_FRAMES);
    return static_cast<FigureSheet::Frame>(FigureSheet::FRAME_WALK_1 +
                                           std::min(step, FigureSheet::WALK_FRAMES - 1));
}
