#pragma once

#include <memory>

#include "framework/math/Vector2f.h"
#include "game/model/GameObjectModel.h"

// A staircase drawn at an exit. It is decoration: no creature or shot accepts it, so it is never
// in contact.
class StaircaseModel : public GameObjectModel {
  public:
    static constexpr float SIZE = 1.0f;

    // The centre.
    Vector2f position;
    // False for a staircase leading up.
    bool down = false;

    StaircaseModel(DungeonRoomStateModel* roomState, bool down, Vector2f position);
    static std::unique_ptr<StaircaseModel> create(DungeonRoomStateModel* roomState, bool down,
                                                  Vector2f position) {
        return std::make_unique<StaircaseModel>(roomState, down, position);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    Rect4f roughBounds() override;
    CollisionGeometry collisionGeometry() override;

  protected:
    StaircaseModel(const StaircaseModel& source) = default;
};
