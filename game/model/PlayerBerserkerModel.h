#pragma once

#include <cstdint>
#include <memory>

#include "game/model/PlayerModel.h"

// The Berserker swings a long, strong sword and keeps facing the swing while it lasts.
class PlayerBerserkerModel : public PlayerModel {
  public:
    static constexpr float MAX_SPEED = 0.0546875f;

    // Steps until the next attack is possible.
    int32_t attackTimer = 0;
    // The facing held while the swing lasts.
    CompassDirection attackFacing = CompassDirection::NORTH;

    PlayerBerserkerModel(DungeonRoomStateModel* roomState, CompassDirection facing,
                         Vector2f position);
    static std::unique_ptr<PlayerBerserkerModel> create(DungeonRoomStateModel* roomState,
                                                        CompassDirection facing,
                                                        Vector2f position) {
        return std::make_unique<PlayerBerserkerModel>(roomState, facing, position);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    void update() override;
    bool atRest() const override;
    // Swings unless a swing or the invulnerability after a hit is still running.
    void startAttack() override;

  protected:
    PlayerBerserkerModel(const PlayerBerserkerModel& source);
};
