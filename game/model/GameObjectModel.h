#pragma once

#include <memory>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/EventDispatcher.h"
#include "game/model/CollisionGeometry.h"
#include "game/model/CollisionRecord.h"
#include "game/model/GameObjectType.h"
#include "game/model/Rect4f.h"

class DungeonRoomStateModel;
class StateFieldVisitor;

// Dispatched (no data) when an object is destroyed, before its dispatcher goes away. It is sent
// from this base class's destructor, so the object's subclass parts are already gone: listeners
// must not call back into the object.
inline const Atom GAME_OBJECT_EVENT_DISPOSED = Atom::fromString("GAME_OBJECT_EVENT_DISPOSED");

// Everything that lives in a room. The simulation drives objects through the virtual functions
// below; the room's controller calls `update` on every object in list order, runs the collision
// manager, then removes the objects marked for removal.
class GameObjectModel : public BurlObject {
  public:
    // Listeners (views, the game state, sword swings on their owner) register here. A copy of
    // the object gets a fresh, empty dispatcher.
    EventDispatcher eventDispatcher;
    // The room holding the object (not owned); subclasses add shots and swings to it and read
    // its tiles.
    DungeonRoomStateModel* roomState = nullptr;
    GameObjectType type = GAME_OBJECT_TYPE_NONE;
    // Set to have the controller remove and destroy the object at the end of the step.
    bool markedForRemoval = false;

    explicit GameObjectModel(DungeonRoomStateModel* roomState);
    GameObjectModel& operator=(const GameObjectModel&) = delete;
    ~GameObjectModel() override;

    // A deep copy of the same class, without listeners.
    virtual std::unique_ptr<GameObjectModel> copy() const = 0;
    // Walks the object's state, one visitor call per field in a fixed order, the parent class's
    // fields before the class's own. The hasher, the save writer and the save reader all take
    // this walk, so a field added to it is hashed, saved and restored alike.
    virtual void visitFields(StateFieldVisitor& visitor);
    // Whether the fields, read back by that walk, hold what the class relies on beyond each
    // field's own range (an index within its list, an inventory that exists).
    virtual bool consistent() const { return true; }
    // One simulation step of the object's own logic and motion; moving objects set the swept
    // motion of the step here (last position = old position, position = end of the step).
    virtual void update() {}
    // Called on every object of the room the player leaves.
    virtual void softReset() {}
    // True when nothing would change if no step were run.
    virtual bool atRest() const { return true; }
    // A rectangle containing everything the object's geometry sweeps in the current step.
    virtual Rect4f roughBounds() = 0;
    // The exact shape for the collision tests.
    virtual CollisionGeometry collisionGeometry() = 0;
    // Whether this object wants to meet `other` at all; a pair is tested only when both agree.
    virtual bool wouldCollide(const GameObjectModel& other) const;
    // The response to a contact at `record.time` of the current sub-step. `other` is null for a
    // wall tile, else a snapshot copy of the other object taken before either side responded.
    // `timeslice` is the fraction of the whole step that the current sub-step covers.
    virtual void collision(const GameObjectModel* other, CollisionRecord record, float timeslice);
    // Moves the start of the object's sweep to `time` of the current sub-step.
    virtual void interpolate(float time);
    // Called at the end of the step's collisions when the object was found inside an obstacle:
    // a wall tile when `obstacle` is null, else a closed door. `offset` is the shortest move that
    // takes the object's box out of every obstacle around it. Objects that never move keep
    // their place.
    virtual void separate(Vector2f offset, const GameObjectModel* obstacle);

  protected:
    // Copies the room, the kind tag and the removal mark; the dispatcher starts empty.
    GameObjectModel(const GameObjectModel& source);
};
