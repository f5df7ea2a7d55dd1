#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2f.h"
#include "game/view/VisualEffect.h"

class GLBitmapFont;
class ResourceManager;

// A number that rises 1.75 tiles from where a creature was hurt or healed and vanishes:
// light green for gains, white for nothing, red for the player's losses and yellow for an
// enemy's.
class DamageNumberEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 0.75;
    static constexpr float EM_HEIGHT = 0.375f;
    static constexpr float RISE = 1.75f;

    ResourceManager* resourceManager;
    // Null when the font failed to load; nothing is drawn then.
    GLBitmapFont* font = nullptr;
    int32_t amount;
    bool isPlayer;
    Vector2f position;
    // At most three characters: "+5", "-12", "0"; -100 is cut to "-10".
    char text[4] = {};

    DamageNumberEffect(int32_t amount, bool isPlayer, ResourceManager* resourceManager,
                       Vector2f position);
    static std::unique_ptr<DamageNumberEffect> create(int32_t amount, bool isPlayer,
                                                      ResourceManager* resourceManager,
                                                      Vector2f position) {
        return std::make_unique<DamageNumberEffect>(amount, isPlayer, resourceManager, position);
    }
    ~DamageNumberEffect() override;

    // The colour of the number, 0xRRGGBBAA.
    uint32_t color() const;

    void draw(double interval, const Matrix& viewMatrix) override;
};
