/*
 * Draws a translucent disc at a given position as a triangle fan sent straight from memory, in the
 * fill colour looked up once for the class at construction.
 */
#include "game/view/GhostView.h"

#include <GL/glew.h>

#include "framework/PortableMath.h"
#include "game/view/PlayerView.h"

namespace {

constexpr int SEGMENTS = 24;

}  // namespace

GhostView::GhostView(int32_t playerClass) : color_(PlayerView::classFillColor(playerClass)) {}

void GhostView::draw(Vector2f position, const Matrix& viewMatrix) const {
    GLfloat vertices[(SEGMENTS + 2) * 2];
    vertices[0] = position.x;
    vertices[1] = position.y;
    // One more rim point than there are segments: index 24 lands a full turn on from index 0 and
    // closes the fan.
    for (int index = 0; index <= SEGMENTS; index++) {
        const float angle = 6.2831853f * static_cast<float>(index) / SEGMENTS;
        vertices[2 + index * 2] = position.x + RADIUS * PortableMath::cos(angle);
        vertices[3 + index * 2] = position.y + RADIUS * PortableMath::sin(angle);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix.m);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Only the top three bytes of color_ are used; alpha comes from OPACITY, 0.4 * 255 = 102.
    glColor4ub(static_cast<GLubyte>(color_ >> 24), static_cast<GLubyte>(color_ >> 16),
               static_cast<GLubyte>(color_ >> 8), static_cast<GLubyte>(OPACITY * 255.0f));
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, SEGMENTS + 2);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
