#pragma once

#include <memory>

#include "framework/Atom.h"
#include "game/model/GameObjectModel.h"
#include "game/model/Rect4f.h"

// A named rectangle that ends the room for the player who touches it (the player reports the
// name) and acts as a wall for enemies; shots vanish in it.
class RoomExitModel : public GameObjectModel {
  public:
    // The exit's name in the room and dungeon files.
    Atom name;
    Rect4f bounds;

    RoomExitModel(DungeonRoomStateModel* roomState, Atom name, Rect4f bounds);
    static std::unique_ptr<RoomExitModel> create(DungeonRoomStateModel* roomState, Atom name,
                                                 Rect4f bounds) {
        return std::make_unique<RoomExitModel>(roomState, name, bounds);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    Rect4f roughBounds() override;
    CollisionGeometry collisionGeometry() override;
    // Players, enemies and projectiles. The exit itself does nothing on contact: the other side
    // reacts.
    bool wouldCollide(const GameObjectModel& other) const override;

  protected:
    RoomExitModel(const RoomExitModel& source) = default;
};
