/*
 * Collects textured quads and draws them in one call. add() appends four vertices and six indexes
 * for each symbol; draw() sends both lists from memory and then empties them, so a batch holds
 * what was added since the previous draw. The texture reference taken at construction is given
 * back at destruction.
 */
#include "game/view/KeySymbols.h"

#include <GL/glew.h>

#include "framework/ResourceManager.h"
#include "game/view/GameObjectView.h"
#include "graphics/GLTexture.h"

KeySymbols::KeySymbols(ResourceManager* resourceManager)
    : resourceManager_(resourceManager),
      texture_(resourceManager->referenceResource<GLTexture>("texture", TEXTURE_NAME)) {}

KeySymbols::~KeySymbols() {
    if (texture_ != nullptr) {
        resourceManager_->releaseResource("texture", TEXTURE_NAME);
    }
}

void KeySymbols::add(int32_t keyId, Vector2f centre, float halfSize) {
    if (!hasSymbol(keyId)) {
        return;
    }
    // One cell per key id, from left to right.
    const float s0 = static_cast<float>(keyId) / SYMBOL_COUNT;
    // Key 3 of 8 spans s from 0.375 to 0.5.
    const float s1 = static_cast<float>(keyId + 1) / SYMBOL_COUNT;
    // Read before the pushes, so the indexes below count from this quad's first corner. At 16 bits
    // they reach 65536 vertices, or 16384 symbols, in a batch.
    const auto base = static_cast<uint16_t>(vertices_.size());
    vertices_.push_back({centre.x - halfSize, centre.y - halfSize, s0, 0.0f});
    vertices_.push_back({centre.x + halfSize, centre.y - halfSize, s1, 0.0f});
    vertices_.push_back({centre.x + halfSize, centre.y + halfSize, s1, 1.0f});
    vertices_.push_back({centre.x - halfSize, centre.y + halfSize, s0, 1.0f});
    for (uint16_t offset : {0, 1, 2, 2, 3, 0}) {
        indexes_.push_back(static_cast<uint16_t>(base + offset));
    }
}

void KeySymbols::draw(const Matrix& matrix) {
    if (texture_ != nullptr && !indexes_.empty()) {
        // With a buffer still bound, the pointers below would be taken as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof(TexturedVertex), &vertices_[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedVertex), &vertices_[0].s);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(matrix.m);
        texture_->activate();
        drawElementsInColor(0xFFFFFFFF, static_cast<GLsizei>(vertices_.size()), GL_TRIANGLES,
                            static_cast<GLsizei>(indexes_.size()), GL_UNSIGNED_SHORT,
                            indexes_.data());
        texture_->deactivate();
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    // Emptied even when there is no texture, or the queue would grow with each add().
    vertices_.clear();
    indexes_.clear();
}
