#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2f.h"
#include "game/model/GameObjectModel.h"

// An apple lying in the room until a player touches it and heals by its amount. Its size (rank)
// decides the amount and the radius: 0 (and any unknown size) 5 and 0.1875, 1 10 and 0.28125,
// 2 20 and 0.34375.
class HealPowerupModel : public GameObjectModel {
  public:
    // The size, 0 to 2.
    int32_t rank = 0;
    // Health the player gains (up to its limit).
    int32_t amount = 0;
    // Half the side of the square box.
    float radius = 0.0f;
    // The centre.
    Vector2f position;

    HealPowerupModel(DungeonRoomStateModel* roomState, int32_t rank, Vector2f position);
    static std::unique_ptr<HealPowerupModel> create(DungeonRoomStateModel* roomState, int32_t rank,
                                                    Vector2f position) {
        return std::make_unique<HealPowerupModel>(roomState, rank, position);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    Rect4f roughBounds() override;
    CollisionGeometry collisionGeometry() override;
    // Players only, until it has been taken.
    bool wouldCollide(const GameObjectModel& other) const override;
    // Taken: leaves the room at the end of the step.
    void collision(const GameObjectModel* other, CollisionRecord record, float timeslice) override;

  protected:
    HealPowerupModel(const HealPowerupModel& source) = default;
};
