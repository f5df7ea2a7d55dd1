#pragma once

#include <memory>

#include "game/model/EnemyModel.h"

// The Gyre, the third boss (room files: "third_boss"): a turret that never moves. Once it has seen
// the player it fires volleys along four lines at right angles, turning the lines 45° at a steady
// beat, until it overheats: then it falls silent for a while, and only then do blows hurt it, by
// exactly 1 each. Blows do not turn it.
class EnemyGyreModel : public EnemyModel {
  public:
    bool roused = false;
    // Steps until the next 45° turn, and until the next volley.
    int32_t turnTimer = 0;
    int32_t shootTimer = 0;
    // Volleys until it overheats.
    int32_t volleysLeft = 0;
    // Steps left of the overheat.
    int32_t overheatTimer = 0;

    EnemyGyreModel(DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing,
                   Vector2f position, std::span<const InventoryItem> inventoryItems,
                   std::span<const Vector2f> patrolRoute);
    static std::unique_ptr<EnemyGyreModel> create(DungeonRoomStateModel* roomState, int32_t rank,
                                                  CompassDirection facing, Vector2f position,
                                                  std::span<const InventoryItem> inventoryItems,
                                                  std::span<const Vector2f> patrolRoute) {
        return std::make_unique<EnemyGyreModel>(roomState, rank, facing, position, inventoryItems,
                                                patrolRoute);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitKindFields(StateFieldVisitor& visitor) override;
    void update() override;
    void softReset() override;
    bool atRest() const override;
    void aiUpdate() override;
    // A volley along the four lines.
    void attack() override;
    // 1 while overheated, else 0. The facing stays.
    void takeDamage(int32_t damage, CompassDirection from) override;
    bool vulnerable() const override { return overheatTimer > 0; }

  protected:
    EnemyGyreModel(const EnemyGyreModel& source) = default;

  private:
    void rouse();
};
