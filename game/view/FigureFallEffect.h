#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/math/Vector2f.h"
#include "game/view/FigureDrawer.h"
#include "game/view/VisualEffect.h"

class ResourceManager;

// A creature's figure falling where it died, in the figures look: it topples, lies still and
// fades. A boss shakes and flashes before it goes down, and takes longer about it.
class FigureFallEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 0.75;
    static constexpr double BOSS_DURATION = 2.25;

    FigureFallEffect(ResourceManager* resourceManager, const std::string& figure, bool boss,
                     Vector2f position, float angle, uint32_t color);
    static std::unique_ptr<FigureFallEffect> create(ResourceManager* resourceManager,
                                                    const std::string& figure, bool boss,
                                                    Vector2f position, float angle,
                                                    uint32_t color) {
        return std::make_unique<FigureFallEffect>(resourceManager, figure, boss, position, angle,
                                                  color);
    }

    void draw(double interval, const Matrix& viewMatrix) override;

    // The frame and the opacity (0 to 1) at progress p.
    static FigureSheet::Frame frameAt(float p, bool boss);
    static float opacityAt(float p);

  private:
    FigureDrawer figure_;
    Vector2f position_;
    float angle_;
    uint32_t color_;
};
