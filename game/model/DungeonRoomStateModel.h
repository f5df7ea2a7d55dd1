#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/EventDispatcher.h"
#include "game/model/DungeonTile.h"
#include "game/model/GameObjectModel.h"

// Dispatched after an object was appended to the list; the data is the GameObjectModel*.
inline const Atom DUNGEON_ROOM_STATE_EVENT_OBJECT_ADDED =
    Atom::fromString("DUNGEON_ROOM_STATE_EVENT_OBJECT_ADDED");
// Dispatched after an object left the list and before it is destroyed; the data is the
// GameObjectModel*.
inline const Atom DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED =
    Atom::fromString("DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED");

// Names every tile of `destination` after the types of its neighbours in `source`: "wall_" or
// "floor_" and eight digits, "1" where the left, lower, upper, right neighbour has the other
// type, then for the lower-left, lower-right, upper-left and upper-right corners, "1" where the
// diagonal neighbour has the other type while both neighbours beside that corner have this
// tile's type. Neighbours outside the grid count as having the same type. Nothing happens unless
// both grids hold width × height tiles.
void generateEdgeTiles(std::span<const DungeonTile> source, std::span<DungeonTile> destination,
                       uint32_t width, uint32_t height);

// One room as it lives during a game: the ordered list of its objects (in update order) and its
// own tile grid, whose tile names are the sprite variants that fit their neighbours.
class DungeonRoomStateModel : public BurlObject {
  public:
    // The list events above are dispatched here.
    EventDispatcher eventDispatcher;
    Atom name;
    uint32_t width = 0;
    uint32_t height = 0;
    // width × height tiles, row-major from the bottom row.
    std::vector<DungeonTile> tiles;
    // Name of the texture atlas the tiles are drawn from.
    std::string canvas;
    // The room's objects in update order; the room owns them.
    std::vector<std::unique_ptr<GameObjectModel>> objects;

    // Copies the tiles and names them by their neighbours; `tiles` must hold width × height.
    DungeonRoomStateModel(Atom name, uint32_t width, uint32_t height,
                          std::span<const DungeonTile> tiles, std::string_view canvas);
    // Null when `tiles` does not hold exactly width × height tiles.
    static std::unique_ptr<DungeonRoomStateModel> create(Atom name, uint32_t width, uint32_t height,
                                                         std::span<const DungeonTile> tiles,
                                                         std::string_view canvas);
    DungeonRoomStateModel& operator=(const DungeonRoomStateModel&) = delete;
    // Destroys the objects in list order.
    ~DungeonRoomStateModel() override;

    // A deep copy without listeners: every object is copied in list order and moved into the
    // new room; the tiles keep their names.
    virtual std::unique_ptr<DungeonRoomStateModel> copy() const;
    // Appends the object (the room takes it over) and announces it. The object's `roomState` is
    // left as its creator set it.
    virtual void addObject(std::unique_ptr<GameObjectModel> object);
    // Removes the first list entry holding `object`, as removeObjectAtIndex does; null when the
    // object is not in the list.
    virtual std::unique_ptr<GameObjectModel> removeObject(const GameObjectModel* object);
    // Takes the object out of the list, keeping the order of the others, announces it and hands
    // it to the caller (dropping the result destroys it). Null when index is out of range.
    virtual std::unique_ptr<GameObjectModel> removeObjectAtIndex(size_t index);
    // For the room the player leaves: from the last object to the first, sword swings and
    // projectiles are removed and destroyed, every other object is soft-reset.
    virtual void softReset();

    // One step of 1/120 s of game time, the one the game, its tools, benchmarks and tests all
    // take: every object's update in list order (objects added meanwhile, such as shots, swings
    // and loot, are updated in the same step), the collision manager, then the removal of the
    // objects marked for it. Returns true when `watched` was among the objects removed, which
    // destroys them.
    bool step(const GameObjectModel* watched = nullptr);
    // The parts of step(), for a measure of what the collisions cost beside them. Removal from
    // the last object to the first, repeated until it removes nothing: removing an object can
    // mark others (a sword swing goes with its owner) that the walk has already passed.
    void updateObjects();
    bool removeMarkedObjects(const GameObjectModel* watched = nullptr);

    size_t objectCount() const { return objects.size(); }
    GameObjectModel* objectAtIndex(size_t index) const { return objects[index].get(); }
    // The tile at column x, row y (both within the grid).
    const DungeonTile& tileAt(uint32_t x, uint32_t y) const { return tiles[y * width + x]; }

  protected:
    DungeonRoomStateModel(const DungeonRoomStateModel& source);
};
