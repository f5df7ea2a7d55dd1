#pragma once

#include <cstdint>
#include <memory>

#include "game/model/PlayerModel.h"

// The Duelist swings a sword, blocks blows from the front while the special action is held and
// answers a block with one strong riposte.
class PlayerDuelistModel : public PlayerModel {
  public:
    static constexpr float MAX_SPEED = 0.0546875f;
    static constexpr float BLOCKING_MAX_SPEED = 0.03515625f;
    // Steps after a block during which the next swing is a riposte.
    static constexpr int32_t RIPOSTE_STEPS = 180;
    // Steps of protection after a blocked blow.
    static constexpr int32_t BLOCKED_INVULNERABLE_STEPS = 10;
    // Share of every knock-back the Duelist takes, by rank.
    static constexpr float BLOCK_KNOCKBACKS[] = {0.75f, 0.625f, 0.5f};
    // Damage a block absorbs, by rank.
    static constexpr int32_t BLOCK_ABSORBS[] = {3, 4, 5};

    // Steps until the next attack is possible.
    int32_t attackTimer = 0;
    // The facing held while the swing lasts.
    CompassDirection attackFacing = CompassDirection::NORTH;
    bool blocking = false;
    // The facing held while blocking.
    CompassDirection blockFacing = CompassDirection::NORTH;
    // Steps left in which the next swing is a riposte.
    int32_t riposteTimer = 0;

    PlayerDuelistModel(DungeonRoomStateModel* roomState, CompassDirection facing,
                       Vector2f position);
    static std::unique_ptr<PlayerDuelistModel> create(DungeonRoomStateModel* roomState,
                                                      CompassDirection facing, Vector2f position) {
        return std::make_unique<PlayerDuelistModel>(roomState, facing, position);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    void update() override;
    bool atRest() const override;
    // Swings unless a swing is still running; right after a block the swing is a riposte.
    void startAttack() override;
    // Raises the block: slower, facing held.
    void startSpecialAction() override;
    void stopSpecialAction() override;
    SpecialStatus specialStatus() const override;
    void knockedBack(Vector2f impulse) override;
    // A blow from the front half-plane (sides included) while blocking and not swinging is
    // blocked: reduced damage, a shorter invulnerability, and a riposte becomes ready. Any other
    // blow cancels a ready riposte.
    void takeDamage(int32_t damage, CompassDirection from) override;

  protected:
    PlayerDuelistModel(const PlayerDuelistModel& source);
};
