/*
 * Draws a heal power-up by giving the shared textured quad a picture, a size and an anchor.
 */
#pragma once

#include <memory>

#include "game/view/TexturedQuadView.h"

class HealPowerupModel;

// An apple, as large as the power-up it shows.
class HealPowerupView : public TexturedQuadView {
  public:
    // The power-up must not be null, since its radius is read during construction.
    HealPowerupView(HealPowerupModel* powerup, ResourceManager* resourceManager);
    static std::unique_ptr<HealPowerupView> create(HealPowerupModel* powerup,
                                                   ResourceManager* resourceManager) {
        return std::make_unique<HealPowerupView>(powerup, resourceManager);
    }

  protected:
    Vector2f anchor() const override;
};
