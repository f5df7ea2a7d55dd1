/*
 * Draws a key as a tinted gem quad built around the origin, with anchor() giving the key's current
 * position, and then its symbol on top.
 */
#include "game/view/DungeonKeyView.h"

#include "game/model/DungeonKeyModel.h"

DungeonKeyView::DungeonKeyView(DungeonKeyModel* key, ResourceManager* resourceManager)
    : TexturedQuadView(key, resourceManager, TEXTURE_NAME,
                       centredQuad(HALF_WIDTH, HALF_HEIGHT, S0, S1, T0, T1), keyColor(key->keyId)),
      symbols_(resourceManager) {
    drawOrder = -1;
}

void DungeonKeyView::draw(double interval, const Matrix& viewMatrix) {
    TexturedQuadView::draw(interval, viewMatrix);
    if (model == nullptr || texture == nullptr) {
        return;
    }
    const auto* key = static_cast<DungeonKeyModel*>(model);
    // The symbol is given the key's position itself, as symbols_.draw() receives the bare view
    // matrix.
    symbols_.add(key->keyId, key->position, SYMBOL_HALF_SIZE);
    symbols_.draw(viewMatrix);
}

Vector2f DungeonKeyView::anchor() const {
    return static_cast<DungeonKeyModel*>(model)->position;
}
