#pragma once

#include <memory>

#include "game/model/EnemyModel.h"

// A shieldbearer: a slow sword fighter behind a shield. Blows from its front (its facing and the
// two directions beside it) do nothing while the shield is up; it turns to face the player only
// slowly while it fights, and lowers the shield for a while after each of its own swings. A
// speedster's dash knocks the shield aside.
class EnemyShieldbearerModel : public EnemyModel {
  public:
    // Steps until the next swing may start, and the facing of the last swing.
    int32_t attackTimer = 0;
    CompassDirection attackFacing = CompassDirection::NORTH;
    // Steps the shield stays down; it guards while this is 0.
    int32_t guardTimer = 0;
    // Steps until the next 45° turn towards the player.
    int32_t turnTimer = 0;

    EnemyShieldbearerModel(DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing,
                           Vector2f position, std::span<const InventoryItem> inventoryItems,
                           std::span<const Vector2f> patrolRoute);
    static std::unique_ptr<EnemyShieldbearerModel> create(
        DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing, Vector2f position,
        std::span<const InventoryItem> inventoryItems, std::span<const Vector2f> patrolRoute) {
        return std::make_unique<EnemyShieldbearerModel>(roomState, rank, facing, position,
                                                        inventoryItems, patrolRoute);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitKindFields(StateFieldVisitor& visitor) override;
    void update() override;
    void softReset() override;
    bool atRest() const override;
    void collisionInternal(const GameObjectModel* other, CollisionRecord record,
                           float timeslice) override;
    // Attacks when the player it sees is within reach, else chases.
    void aiUpdate() override;
    void setAIState(AIState state) override;
    // Swings when it faces the player, unless cooling down or reeling from a hit.
    void attack() override;
    // A blow on the raised shield does no damage.
    void takeDamage(int32_t damage, CompassDirection from) override;
    bool exposed() const override { return guardTimer > 0; }
    // Whether the shield stops a blow coming from `from`.
    bool blocks(CompassDirection from) const { return guardTimer <= 0 && fromFront(from); }

  protected:
    EnemyShieldbearerModel(const EnemyShieldbearerModel& source) = default;

  private:
    void lowerShield(int32_t steps);
};
