#pragma once

#include <cstdint>
#include <memory>

#include "game/model/PlayerModel.h"

// The Speedster is quick and dashes: a burst of speed along its facing that hurts the first
// enemy it runs into and throws the Speedster back off it. Knock-backs do not touch it while the
// dash can still hurt.
class PlayerSpeedsterModel : public PlayerModel {
  public:
    static constexpr float ACCELERATION = 0.015625f;
    static constexpr float MAX_SPEEDS[] = {0.0625f, 0.06640625f, 0.0703125f};
    static constexpr float DASH_PUSHES[] = {0.125f, 0.15625f, 0.1875f};
    static constexpr float DASH_SPEEDS[] = {0.3125f, 0.34375f, 0.375f};
    // Steps during which a dash hurts.
    static constexpr int32_t DASH_DURATIONS[] = {20, 28, 36};
    static constexpr int32_t DASH_DAMAGES[] = {3, 4, 6};
    // Steps from one dash to the next.
    static constexpr int32_t DASH_COOLDOWNS[] = {60, 50, 40};

    // Steps until the next dash is possible.
    int32_t attackTimer = 0;
    // Damage the running dash does to the enemy it meets; 0 once it can no longer hurt.
    int32_t dashDamage = 0;
    // Speed with which a hit throws the Speedster back off the enemy.
    float dashPush = DASH_PUSHES[0];

    PlayerSpeedsterModel(DungeonRoomStateModel* roomState, CompassDirection facing,
                         Vector2f position);
    static std::unique_ptr<PlayerSpeedsterModel> create(DungeonRoomStateModel* roomState,
                                                        CompassDirection facing,
                                                        Vector2f position) {
        return std::make_unique<PlayerSpeedsterModel>(roomState, facing, position);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    BodyBlow bodyBlow() const override { return {dashDamage, dashPush}; }
    void visitFields(StateFieldVisitor& visitor) override;
    void update() override;
    bool atRest() const override;
    // Walls, doors and exits end the dash; an enemy met during the dash takes its damage on its
    // side and throws the Speedster back.
    void collisionInternal(const GameObjectModel* other, CollisionRecord record,
                           float timeslice) override;
    // Dashes unless the cooldown or the invulnerability after a hit is still running.
    void startAttack() override;
    SpecialStatus specialStatus() const override;
    void knockedBack(Vector2f impulse) override;

  protected:
    PlayerSpeedsterModel(const PlayerSpeedsterModel& source);

  private:
    // Faster and harder pushes with every rank.
    bool rankUp(Atom eventID, void* eventData);
};
