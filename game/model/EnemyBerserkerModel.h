#pragma once

#include <memory>

#include "game/model/EnemyModel.h"

// A sword fighter: it chases the player it sees and swings when close, keeping its facing on the
// swing for the whole cooldown.
class EnemyBerserkerModel : public EnemyModel {
  public:
    // Steps until the next swing may start, and the facing of the last swing.
    int32_t attackTimer = 0;
    CompassDirection attackFacing = CompassDirection::NORTH;

    EnemyBerserkerModel(DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing,
                        Vector2f position, std::span<const InventoryItem> inventoryItems,
                        std::span<const Vector2f> patrolRoute);
    static std::unique_ptr<EnemyBerserkerModel> create(
        DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing, Vector2f position,
        std::span<const InventoryItem> inventoryItems, std::span<const Vector2f> patrolRoute) {
        return std::make_unique<EnemyBerserkerModel>(roomState, rank, facing, position,
                                                     inventoryItems, patrolRoute);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitKindFields(StateFieldVisitor& visitor) override;
    void update() override;
    bool atRest() const override;
    // Attacks when the player it sees is within reach, else chases.
    void aiUpdate() override;
    // Chases faster.
    void setAIState(AIState state) override;
    // Starts a swing unless the last one is still cooling down or the hit reaction runs.
    void attack() override;

  protected:
    EnemyBerserkerModel(const EnemyBerserkerModel& source) = default;
};
