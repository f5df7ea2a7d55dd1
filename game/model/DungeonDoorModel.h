#pragma once

#include <cstdint>
#include <memory>

#include "framework/Atom.h"
#include "game/model/GameObjectModel.h"
#include "game/model/Rect4f.h"

// Dispatched when a player carrying the door's key touched it; the data is the DungeonDoorModel*.
inline const Atom DUNGEON_DOOR_EVENT_UNLOCKED = Atom::fromString("DUNGEON_DOOR_EVENT_UNLOCKED");

// A crystal door: it blocks creatures and shots until a player carrying a key of its colour
// touches it, then opens (leaves the room at the end of the step). The player's side of the
// contact uses up the key.
class DungeonDoorModel : public GameObjectModel {
  public:
    // The colour of the key that opens the door.
    int32_t keyId = 0;
    // The door's rectangle in tile units.
    Rect4f bounds;

    DungeonDoorModel(DungeonRoomStateModel* roomState, int32_t keyId, Rect4f bounds);
    static std::unique_ptr<DungeonDoorModel> create(DungeonRoomStateModel* roomState, int32_t keyId,
                                                    Rect4f bounds) {
        return std::make_unique<DungeonDoorModel>(roomState, keyId, bounds);
    }

    std::unique_ptr<GameObjectModel> copy() const override;
    void visitFields(StateFieldVisitor& visitor) override;
    Rect4f roughBounds() override;
    CollisionGeometry collisionGeometry() override;
    // Players, enemies and projectiles, until the door has opened.
    bool wouldCollide(const GameObjectModel& other) const override;
    // Opens when `other` is a player that carries the door's key.
    void collision(const GameObjectModel* other, CollisionRecord record, float timeslice) override;

  protected:
    DungeonDoorModel(const DungeonDoorModel& source) = default;
};
