#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2f.h"
#include "game/model/GameObjectModel.h"

// A key gem lying in the room until a player picks it up; it opens doors of the same colour.
class DungeonKeyModel : public GameObjectModel {
  public:
    static constexpr float WIDTH = 0.4375f;
    static constexpr float HEIGHT = 0.875f;

    // The colour of the doors the key opens.
    int32_t keyId = 0;
    // The centre.
    Vector2f position;

    DungeonKeyModel(DungeonRoomStateModel* roomState, int32_t keyId, Vector2f position);
    static std::unique_ptr<DungeonKeyModel> create(DungeonRoomStateModel* roomState, int32_t keyId,
                                                   Vector2f position) {
        return std::make_unique<DungeonKeyModel>(roomState, keyId, position);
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
    DungeonKeyModel(const DungeonKeyModel& source) = default;
};
