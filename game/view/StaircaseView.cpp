/*
 * Shows a staircase as a textured quad whose half of the picture is fixed at construction from the
 * model's down flag, while anchor() reads its current position.
 */
#include "game/view/StaircaseView.h"

#include "game/model/StaircaseModel.h"

StaircaseView::StaircaseView(StaircaseModel* staircase, ResourceManager* resourceManager)
    : TexturedQuadView(staircase, resourceManager, "textures/staircase.json",
                       centredQuad(0.5f, 0.5f, staircase->down ? 0.0f : 0.5f,
                                   staircase->down ? 0.5f : 1.0f, 0.0f, 1.0f),
                       0xFFFFFFFF) {
    drawOrder = -2;
}

Vector2f StaircaseView::anchor() const {
    return static_cast<StaircaseModel*>(model)->position;
}
