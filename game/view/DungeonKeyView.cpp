/*
 * Tints a gem quad by the key's id and anchors it at the model's current position.
 */
#include "game/view/DungeonKeyView.h"

#include "game/model/DungeonKeyModel.h"

DungeonKeyView::DungeonKeyView(DungeonKeyModel* key, ResourceManager* resourceManager)
    : TexturedQuadView(key, resourceManager, "textures/gem.json",
                       centredQuad(0.21875f, 0.4375f, 0.015625f, 0.5f, 0.03125f, 0.984375f),
                       keyColor(key->keyId)) {
    // Drawn beneath views left at order 0.
    drawOrder = -1;
}

Vector2f DungeonKeyView::anchor() const {
    return static_cast<DungeonKeyModel*>(model)->position;
}
