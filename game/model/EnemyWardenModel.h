#pragma once

#include <memory>

#include "game/model/EnemyModel.h"

// The Warden, the first boss (room files: "first_boss"): it never chases. While it sees the player
// it fires wide three-shot volleys, then takes a break, then swings a great sword and starts
// shooting again. Blows hurt it only during the break, and then by exactly 1.
class EnemyWardenModel : public EnemyModel {
  public:
    // Volleys until the next break (0 while the break lasts).
    int32_t shotsBeforeBreak = 0;
    // Steps left of the break.
    int32_t breakTimer = 0;
    // Steps until the next volley may be fired.
    int32_t shootTimer = 0;
    // Facing of the last great-sword swing, kept while it lasts.
    CompassDirection attackFacing = CompassDirection::NORTH;
    int32_t swingTimer = 0;

    EnemyWardenModel(DungeonRoomStateModel* roomState, int32_t rank, CompassDirection facing,
                     Vector2f position, std::span<const InventoryItem> inventoryItems,
                     std::span<const Vector2f> patrolRoute);
    static std::unique_ptr<EnemyWardenModel> create(DungeonRoomStateModel* roomState, int32_t rank,
                                                    CompassDirection facing, Vector2f position,
                                                    std::span<const InventoryItem> inventoryItems,
                                                    std::span<const Vector2f> patrolRoute) {
        return std::make_unique<EnemyWardenModel>(roomState, rank, facing, position, inventoryItems,
                                                  patrolRoute);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitKindFields(StateFieldVisitor& visitor) override;
    void update() override;
    bool atRest() const override;
    // Attacks while it sees the player, else goes back to its patrol.
    void aiUpdate() override;
    // A volley while shooting; after the break, the great sword.
    void attack() override;
    // Ignores the blow's own damage: 1 during the break (which then ends), else 0.
    void takeDamage(int32_t damage, CompassDirection from) override;
    // During the break only.
    bool vulnerable() const override { return shotsBeforeBreak == 0; }

  protected:
    EnemyWardenModel(const EnemyWardenModel& source) = default;

  private:
    void fireVolley();
    void swingGreatSword();
};
