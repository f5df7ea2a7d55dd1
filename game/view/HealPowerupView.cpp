/*
 * Shows a heal power-up as a textured quad that stays centred on it, drawn beneath views of order
 * 0.
 */
#include "game/view/HealPowerupView.h"

#include "game/model/HealPowerupModel.h"

HealPowerupView::HealPowerupView(HealPowerupModel* powerup, ResourceManager* resourceManager)
    : TexturedQuadView(powerup, resourceManager, "textures/apple.json",
                       centredQuad(powerup->radius, powerup->radius, 0.0f, 1.0f, 0.0f, 1.0f),
                       0xFFFFFFFF) {
    drawOrder = -1;
}

// Read from the model on each call, so the quad follows a moving power-up.
Vector2f HealPowerupView::anchor() const {
    return static_cast<HealPowerupModel*>(model)->position;
}
