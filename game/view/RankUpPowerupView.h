#pragma once

#include <memory>

#include "game/view/TexturedQuadView.h"

class RankUpPowerupModel;

// A rank-up gem: a gold star, a shape no key gem has.
class RankUpPowerupView : public TexturedQuadView {
  public:
    static constexpr const char* TEXTURE_NAME = "textures/gem.json";
    // The star's square in the gem texture.
    static constexpr float S0 = 0.5f, S1 = 1.0f, T0 = 0.25f, T1 = 0.75f;
    static constexpr float HALF_SIZE = 0.45f;

    RankUpPowerupView(RankUpPowerupModel* powerup, ResourceManager* resourceManager);
    static std::unique_ptr<RankUpPowerupView> create(RankUpPowerupModel* powerup,
                                                     ResourceManager* resourceManager) {
        return std::make_unique<RankUpPowerupView>(powerup, resourceManager);
    }

  protected:
    Vector2f anchor() const override;
};
