/*
 * Each added rectangle becomes four coloured corners and six indexes in two growing arrays, which
 * drawing passes to OpenGL straight from memory and leaves unchanged, so one batch can be drawn
 * again in later frames.
 */
#include "game/view/WorldRects.h"

#include <GL/glew.h>

void WorldRects::add(float left, float bottom, float right, float top, uint32_t color) {
    const float r = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
    const float g = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    const float b = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    const float a = static_cast<float>(color & 0xFF) / 255.0f;
    // Taken before the corners are pushed: the second rectangle gets base 4 and the indexes 4, 5,
    // 6, 6, 7, 4.
    const auto base = static_cast<uint16_t>(corners_.size());
    corners_.push_back({left, bottom, r, g, b, a});
    corners_.push_back({right, bottom, r, g, b, a});
    corners_.push_back({right, top, r, g, b, a});
    corners_.push_back({left, top, r, g, b, a});
    for (uint16_t offset : {0, 1, 2, 2, 3, 0}) {
        indexes_.push_back(static_cast<uint16_t>(base + offset));
    }
}

void WorldRects::draw(const Matrix& viewMatrix) const {
    // Also keeps corners_[0] below from being read in an empty vector.
    if (indexes_.empty()) {
        return;
    }
    // With a buffer still bound, the pointers below would be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix.m);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &corners_[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(Corner), &corners_[0].r);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexes_.size()), GL_UNSIGNED_SHORT,
                   indexes_.data());
    // The loaded matrix and the blend function stay set afterwards.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
}
