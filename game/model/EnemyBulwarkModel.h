#pragma once

#include <memory>

#include "game/model/EnemyModel.h"

// The Bulwark, the second boss (room files: "second_boss"): a great shield on legs. Once it has
// seen the player it always knows where the player is, walks at them and turns to face them,
// slowly. Blows on its front do nothing; blows from the side or behind, and any blow while its
// shield is down after its great-sword swing, take exactly 1 health. It does not turn round when
// hit.
class EnemyBulwarkModel : public EnemyModel {
  public:
    // Whether it has seen the player since the room was entered.
    bool roused = false;
    // Steps until the next 45° turn towards the player.
    int32_t turnTimer = 0;
    // Steps until the next swing may start; the swing's facing is kept while `swingTimer` runs.
    int32_t attackTimer = 0;
    int32_t swingTimer = 0;
    CompassDirection attackFacing = CompassDirection::NORTH;
    // Steps the shield stays down.
    int32_t guardTimer = 0;

    EnemyBulwarkModel(DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing,
                      Vector2f position, std::span<const InventoryItem> inventoryItems,
                      std::span<const Vector2f> patrolRoute);
    static std::unique_ptr<EnemyBulwarkModel> create(DungeonRoomStateModel* roomState, int32_t rank,
                                                     CompassDirection facing, Vector2f position,
                                                     std::span<const InventoryItem> inventoryItems,
                                                     std::span<const Vector2f> patrolRoute) {
        return std::make_unique<EnemyBulwarkModel>(roomState, rank, facing, position,
                                                   inventoryItems, patrolRoute);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitKindFields(StateFieldVisitor& visitor) override;
    void update() override;
    void softReset() override;
    bool atRest() const override;
    void aiUpdate() override;
    // The great sword, when it faces the player within reach.
    void attack() override;
    // 1 from the side, from behind or with the shield down; else 0. The facing stays.
    void takeDamage(int32_t damage, CompassDirection from) override;
    // Every blow counts, from any side, while its shield is down.
    bool vulnerable() const override { return guardTimer > 0; }
    bool blocks(CompassDirection from) const { return guardTimer <= 0 && fromFront(from); }

  protected:
    EnemyBulwarkModel(const EnemyBulwarkModel& source) = default;

  private:
    // From now on it knows where the player is, and walks.
    void rouse();
};
