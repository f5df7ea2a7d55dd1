#pragma once

#include <memory>

#include "game/view/GLBufferObject.h"
#include "game/view/GameObjectView.h"

class ProjectileModel;

// A shot: an arrowhead with a dark rim whose tip points along its flight, large enough to follow
// on a big screen; the player's shots are white, the enemies' a hot red.
class ProjectileView : public GameObjectView {
  public:
    static constexpr uint32_t PLAYER_SHOT_COLOR = 0xFFFFFFFF;
    static constexpr uint32_t ENEMY_SHOT_COLOR = 0xFF6A3DFF;
    static constexpr uint32_t RIM_COLOR = 0x1A1A1AFF;
    // Tip, wing and notch of the arrowhead, in units of the shot's radius; the rim is the same
    // shape this much larger.
    static constexpr float TIP = 2.4f, WING_X = 1.1f, WING_Y = -1.2f, NOTCH = -0.6f;
    static constexpr float RIM_SCALE = 1.4f;

    GLBufferObject vertexBuffer;
    GLBufferObject indexBuffer;

    explicit ProjectileView(ProjectileModel* projectile);
    static std::unique_ptr<ProjectileView> create(ProjectileModel* projectile) {
        return std::make_unique<ProjectileView>(projectile);
    }
    ~ProjectileView() override;

    void draw(double interval, const Matrix& viewMatrix) override;

  private:
    ProjectileModel* projectile() const;
    // Static, so it has no this: the view it belongs to arrives as `context`.
    static bool stoppedAtWall(Atom eventID, void* eventData, void* context);
};
