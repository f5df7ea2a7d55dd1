#pragma once

#include <cstdint>
#include <memory>

#include "game/model/PlayerModel.h"

// The Ranger shoots; its shots fly faster and farther when it runs forward while shooting. The
// special action toggles an aim lock that keeps the facing, so it can strafe.
class PlayerRangerModel : public PlayerModel {
  public:
    static constexpr float MAX_SPEED = 0.05859375f;

    // Steps until the next shot is possible.
    int32_t attackTimer = 0;
    bool aimLocked = false;
    // The facing held while the aim is locked.
    CompassDirection lockedFacing = CompassDirection::NORTH;

    PlayerRangerModel(DungeonRoomStateModel* roomState, CompassDirection facing, Vector2f position);
    static std::unique_ptr<PlayerRangerModel> create(DungeonRoomStateModel* roomState,
                                                     CompassDirection facing, Vector2f position) {
        return std::make_unique<PlayerRangerModel>(roomState, facing, position);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    void update() override;
    bool atRest() const override;
    // Fires along the facing (three shots in a narrow spread at the highest rank) unless the
    // last shot or the invulnerability after a hit is still running.
    void startAttack() override;
    // Toggles the aim lock.
    void startSpecialAction() override;
    SpecialStatus specialStatus() const override;

  protected:
    PlayerRangerModel(const PlayerRangerModel& source);
};
