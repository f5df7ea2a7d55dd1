#include "game/view/RoomSigns.h"

#include <GL/glew.h>

#include <cstdint>

#include "graphics/Color4f.h"

namespace {

struct Corner {
    float x, y;
    float r, g, b, a;
};

void addRect(std::vector<Corner>& corners, std::vector<uint16_t>& indexes, float left, float bottom,
             float right, float top, uint32_t color) {
    const float r = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
    const float g = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    const float b = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    const Color4f c = {r, g, b, static_cast<float>(color & 0xFF) / 255.0f};
    const auto base = static_cast<uint16_t>(corners.size());
    corners.push_back({left, bottom, c.r, c.g, c.b, c.a});
    corners.push_back({right, bottom, c.r, c.g, c.b, c.a});
    corners.push_back({right, top, c.r, c.g, c.b, c.a});
    corners.push_back({left, top, c.r, c.g, c.b, c.a});
    for (uint16_t offset : {0, 1, 2, 2, 3, 0}) {
        indexes.push_back(static_cast<uint16_t>(base + offset));
    }
}

}  // namespace

const RoomSign* RoomSigns::signNear(Vector2f position) const {
    const RoomSign* nearest = nullptr;
    float nearestSquared = READ_DISTANCE * READ_DISTANCE;
    for (const RoomSign& sign : signs_) {
        const float dx = sign.position.x - position.x;
        const float dy = sign.position.y - position.y;
        const float squared = dx * dx + dy * dy;
        if (squared <= nearestSquared) {
            nearestSquared = squared;
            nearest = &sign;
        }
    }
    return nearest;
}

void RoomSigns::draw(const Matrix& viewMatrix) const {
    if (signs_.empty()) {
        return;
    }
    std::vector<Corner> corners;
    std::vector<uint16_t> indexes;
    for (const RoomSign& sign : signs_) {
        const float x = sign.position.x;
        const float y = sign.position.y;
        addRect(corners, indexes, x - PLAQUE_HALF_WIDTH, y - PLAQUE_HALF_HEIGHT,
                x + PLAQUE_HALF_WIDTH, y + PLAQUE_HALF_HEIGHT, RIM_COLOR);
        addRect(corners, indexes, x - PLAQUE_HALF_WIDTH + RIM, y - PLAQUE_HALF_HEIGHT + RIM,
                x + PLAQUE_HALF_WIDTH - RIM, y + PLAQUE_HALF_HEIGHT - RIM, BOARD_COLOR);
        // Three lines of writing on the board.
        for (int line = 0; line < 3; ++line) {
            const float lineY = y + 0.09f - 0.09f * static_cast<float>(line);
            const float right = x + (line == 2 ? 0.05f : 0.2f);
            addRect(corners, indexes, x - 0.2f, lineY - 0.015f, right, lineY + 0.015f, LINE_COLOR);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix.m);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &corners[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(Corner), &corners[0].r);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexes.size()), GL_UNSIGNED_SHORT,
                   indexes.data());
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
