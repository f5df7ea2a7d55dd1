#pragma once

#include <memory>

#include "game/model/EnemyModel.h"

// A charger: once it sees the player within reach it stands and winds up, watching its target,
// then rushes in a straight line at it. Its body hurts while it rushes. The rush ends when it
// runs into the player or another creature, when it has run its length, or against a wall,
// door or exit, which stuns it: then it stands dazed and takes double damage.
class EnemyChargerModel : public EnemyModel {
  public:
    enum Phase : int32_t {
        // Free to look and to start a charge.
        PHASE_READY = 0,
        PHASE_WINDUP = 1,
        PHASE_RUSH = 2,
        PHASE_STUNNED = 3,
        // Getting its breath back after a rush that did not end in a wall.
        PHASE_RECOVER = 4,
    };

    Phase phase = PHASE_READY;
    // Steps left of the current phase.
    int32_t phaseTimer = 0;
    // The rush's direction, a unit vector, fixed when the rush starts.
    Vector2f rushDirection;

    EnemyChargerModel(DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing,
                      Vector2f position, std::span<const InventoryItem> inventoryItems,
                      std::span<const Vector2f> patrolRoute);
    static std::unique_ptr<EnemyChargerModel> create(DungeonRoomStateModel* roomState, int32_t rank,
                                                     CompassDirection facing, Vector2f position,
                                                     std::span<const InventoryItem> inventoryItems,
                                                     std::span<const Vector2f> patrolRoute) {
        return std::make_unique<EnemyChargerModel>(roomState, rank, facing, position,
                                                   inventoryItems, patrolRoute);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitKindFields(StateFieldVisitor& visitor) override;
    void update() override;
    void softReset() override;
    bool atRest() const override;
    void collisionInternal(const GameObjectModel* other, CollisionRecord record,
                           float timeslice) override;
    // Looks only while ready: winds up when the player is within reach, else chases.
    void aiUpdate() override;
    void setAIState(AIState state) override;
    // Double damage while stunned.
    void takeDamage(int32_t damage, CompassDirection from) override;
    int32_t contactDamage() const override;
    float contactKnockback() const override;
    bool exposed() const override { return phase == PHASE_STUNNED; }

  protected:
    EnemyChargerModel(const EnemyChargerModel& source) = default;

  private:
    void startRush();
    void endRush(Phase next, int32_t steps);
};
