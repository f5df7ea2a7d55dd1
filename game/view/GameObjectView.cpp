/*
 * Holds the base of the views and the colour helpers they share. A view registers for its model's
 * disposal on construction; that event clears the pointer, and the destructor unregisters only
 * while the pointer is still set.
 */
#include "game/view/GameObjectView.h"

#include <algorithm>
#include <vector>

#include "game/model/GameObjectModel.h"

uint32_t keyColor(int32_t keyId) {
    if (keyId < 0 || keyId > 7) {
        return 0xFFFFFFFF;
    }
    return KEY_COLORS[keyId];
}

void drawElementsInColor(uint32_t rgba, GLsizei vertexCount, GLenum mode, GLsizei count,
                         GLenum type, const void* indexes) {
    // One colour per vertex, red first in memory; the array is read during the draw only, so
    // one is enough for every draw.
    static std::vector<GLubyte> colors;
    // Shifting fixes the byte order on any machine: 0x63BBDEFF becomes 63, BB, DE, FF.
    const GLubyte color[4] = {static_cast<GLubyte>(rgba >> 24), static_cast<GLubyte>(rgba >> 16),
                              static_cast<GLubyte>(rgba >> 8), static_cast<GLubyte>(rgba)};
    // Four bytes per vertex; a negative count is taken as zero.
    colors.resize(static_cast<size_t>(std::max(vertexCount, 0)) * 4);
    for (size_t index = 0; index < colors.size(); index++) {
        colors[index] = color[index % 4];
    }
    // With an array buffer bound, glColorPointer would read the address as an offset into it, so
    // the buffer is unbound for the call and bound again after the draw.
    GLint arrayBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    glDrawElements(mode, count, type, indexes);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
}

GameObjectView::GameObjectView(GameObjectModel* model) : model(model) {
    if (model != nullptr) {
        model->eventDispatcher.registerForEvent<&GameObjectView::modelDisposed>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

GameObjectView::~GameObjectView() {
    if (model != nullptr) {
        model->eventDispatcher.unregisterForEvent<&GameObjectView::modelDisposed>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

void GameObjectView::draw(double, const Matrix&) {}

bool GameObjectView::modelDisposed(Atom, void*) {
    model = nullptr;
    return false;
}
