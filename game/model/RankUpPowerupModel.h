#pragma once

#include <memory>

#include "framework/math/Vector2f.h"
#include "game/model/GameObjectModel.h"

// A rank-up gem: the player who touches it grows stronger (at most twice; a player of the
// highest rank does not meet it at all).
class RankUpPowerupModel : public GameObjectModel {
  public:
    static constexpr float WIDTH = 29.0f / 51.0f;
    static constexpr float HEIGHT = 1.0f;

    // The centre.
    Vector2f position;

    RankUpPowerupModel(DungeonRoomStateModel* roomState, Vector2f position);
    static std::unique_ptr<RankUpPowerupModel> create(DungeonRoomStateModel* roomState,
                                                      Vector2f position) {
        return std::make_unique<RankUpPowerupModel>(roomState, position);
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
    RankUpPowerupModel(const RankUpPowerupModel& source) = default;
};
