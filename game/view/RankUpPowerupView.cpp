/*
 * Shows a rank-up powerup as a textured quad cut from the gem picture, with anchor() reading the
 * model's position afresh on each call.
 */
#include "game/view/RankUpPowerupView.h"

#include "game/model/RankUpPowerupModel.h"

RankUpPowerupView::RankUpPowerupView(RankUpPowerupModel* powerup, ResourceManager* resourceManager)
    : TexturedQuadView(powerup, resourceManager, "textures/gem.json",
                       centredQuad(0.28431374f, 0.5f, 0.53125f, 0.984375f, 0.109375f, 0.90625f),
                       0xFFFFFFFF) {
    drawOrder = -1;
}

Vector2f RankUpPowerupView::anchor() const {
    return static_cast<RankUpPowerupModel*>(model)->position;
}
