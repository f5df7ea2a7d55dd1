/*
 * Declares the gem's view, which leaves the drawing to TexturedQuadView and supplies only its
 * set-up and the point the quad is anchored to.
 */
#pragma once

#include <memory>

#include "game/view/TexturedQuadView.h"

class RankUpPowerupModel;

// A rank-up gem.
class RankUpPowerupView : public TexturedQuadView {
  public:
    RankUpPowerupView(RankUpPowerupModel* powerup, ResourceManager* resourceManager);
    static std::unique_ptr<RankUpPowerupView> create(RankUpPowerupModel* powerup,
                                                     ResourceManager* resourceManager) {
        return std::make_unique<RankUpPowerupView>(powerup, resourceManager);
    }

  protected:
    Vector2f anchor() const override;
};
