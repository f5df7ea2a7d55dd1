#pragma once

#include <memory>

#include "game/view/GLBufferObject.h"
#include "game/view/PlayerFollower.h"
#include "game/view/VisualEffect.h"

class PlayerModel;

// A red disc that swells over the player who ate an apple while it fades out.
class HealthPickupEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 0.375;
    static constexpr float RADIUS = 0.4375f;
    static constexpr int SEGMENTS = 32;

    PlayerFollower follower;
    GLBufferObject vertexBuffer;
    GLBufferObject indexBuffer;

    HealthPickupEffect(PlayerModel* player, Vector2f position);
    static std::unique_ptr<HealthPickupEffect> create(PlayerModel* player, Vector2f position) {
        return std::make_unique<HealthPickupEffect>(player, position);
    }

    void draw(double interval, const Matrix& viewMatrix) override;
};
