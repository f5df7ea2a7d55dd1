/*
 * Sets up a textured quad with the star's part of the gem texture and anchors it at the powerup's
 * own position.
 */
#include "game/view/RankUpPowerupView.h"

#include "game/model/RankUpPowerupModel.h"

RankUpPowerupView::RankUpPowerupView(RankUpPowerupModel* powerup, ResourceManager* resourceManager)
    : TexturedQuadView(powerup, resourceManager, TEXTURE_NAME,
                       centredQuad(HALF_SIZE, HALF_SIZE, S0, S1, T0, T1), 0xFFFFFFFF) {
    drawOrder = -1;
}

Vector2f RankUpPowerupView::anchor() const {
    return static_cast<RankUpPowerupModel*>(model)->position;
}
