#pragma once

#include <memory>

#include "game/model/EnemyModel.h"

// A sentry: it never leaves its post and turns clockwise, one step of the compass at a steady
// beat, whatever happens. While it sees the player it fires along its facing, not at the player:
// whoever keeps off its eight lines of fire can walk up to it. Blows do not turn it.
class EnemySentryModel : public EnemyModel {
  public:
    // Steps until the next 45° turn, and until the next shot may be fired.
    int32_t turnTimer = 0;
    int32_t shootTimer = 0;

    EnemySentryModel(DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing,
                     Vector2f position, std::span<const InventoryItem> inventoryItems,
                     std::span<const Vector2f> patrolRoute);
    static std::unique_ptr<EnemySentryModel> create(DungeonRoomStateModel* roomState, int32_t rank,
                                                    CompassDirection facing, Vector2f position,
                                                    std::span<const InventoryItem> inventoryItems,
                                                    std::span<const Vector2f> patrolRoute) {
        return std::make_unique<EnemySentryModel>(roomState, rank, facing, position, inventoryItems,
                                                  patrolRoute);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitKindFields(StateFieldVisitor& visitor) override;
    void update() override;
    void softReset() override;
    bool atRest() const override { return false; }
    // Shoots while it sees the player, else stands guard.
    void aiUpdate() override;
    // One shot along the facing, unless cooling down or reeling from a hit.
    void attack() override;
    // Takes the damage but keeps its beat and its facing.
    void takeDamage(int32_t damage, CompassDirection from) override;

  protected:
    EnemySentryModel(const EnemySentryModel& source) = default;
};
