#pragma once

#include <memory>

#include "game/model/EnemyModel.h"

// A shooter: it fires a few shots at the player it sees, then walks to a spot four tiles from the
// player on its own side, stops and reloads.
class EnemyRangerModel : public EnemyModel {
  public:
    // Distance between the ranger and the spot it strafes to.
    static constexpr float STRAFE_DISTANCE = 4.0f;

    // Steps until the next shot may be fired.
    int32_t attackTimer = 0;
    // Shots before the next strafe.
    int32_t shotsLeft = 0;
    // Steps of strafing left; the ranger shoots while it is 0 or less.
    int32_t strafeTimer = 0;

    EnemyRangerModel(DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing,
                     Vector2f position, std::span<const InventoryItem> inventoryItems,
                     std::span<const Vector2f> patrolRoute);
    static std::unique_ptr<EnemyRangerModel> create(DungeonRoomStateModel* roomState, int32_t rank,
                                                    CompassDirection facing, Vector2f position,
                                                    std::span<const InventoryItem> inventoryItems,
                                                    std::span<const Vector2f> patrolRoute) {
        return std::make_unique<EnemyRangerModel>(roomState, rank, facing, position, inventoryItems,
                                                  patrolRoute);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitKindFields(StateFieldVisitor& visitor) override;
    void update() override;
    bool atRest() const override;
    // Attacks when the player it sees is within range, else chases.
    void aiUpdate() override;
    // Chases and attacks faster; entering the attack starts with shooting.
    void setAIState(AIState state) override;
    // Fires one shot along the facing unless the last one is still cooling down or the hit
    // reaction runs.
    void attack() override;

  protected:
    EnemyRangerModel(const EnemyRangerModel& source) = default;
};
