/*
 * Builds live rooms and advances them: tiles are named once, when a room is made from a tile grid,
 * and a copied room takes the names over. Objects enter through addObject and leave through
 * removeObjectAtIndex, which removeObject, softReset and removeMarkedObjects share, so listeners
 * hear of each such change; copying and destroying a room bypass these and announce nothing. In
 * step, updates and collisions come first, and objects marked for removal by then are taken out
 * last.
 */
#include "game/model/DungeonRoomStateModel.h"

#include <string>

#include "game/model/CollisionManager.h"

namespace {

// Whether the tile at (x, y) exists and differs in type from `type`.
bool differs(std::span<const DungeonTile> tiles, uint32_t width, uint32_t height, int64_t x,
             int64_t y, int32_t type) {
    // The coordinates are signed 64-bit so that the left neighbour of column 0 arrives as -1 and
    // is caught here instead of wrapping to a huge unsigned index.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return false;
    }
    return tiles[static_cast<size_t>(y) * width + static_cast<size_t>(x)].type != type;
}

}  // namespace

void generateEdgeTiles(std::span<const DungeonTile> source, std::span<DungeonTile> destination,
                       uint32_t width, uint32_t height) {
    // Widened before multiplying, so the product is not cut to 32 bits.
    size_t count = static_cast<size_t>(width) * height;
    if (count == 0 || source.size() < count || destination.size() < count) {
        return;
    }
    std::string name;
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            size_t index = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            int32_t type = source[index].type;
            auto other = [&](int64_t dx, int64_t dy) {
                return differs(source, width, height, x + dx, y + dy, type);
            };
            bool left = other(-1, 0);
            bool down = other(0, -1);
            bool up = other(0, 1);
            bool right = other(1, 0);
            // A corner digit is set only where no side digit already tells of the change: a floor
            // tile with a wall only at its lower left becomes "floor_00001000", but with a wall on
            // its left as well it is "floor_10000000".
            bool corners[4] = {other(-1, -1) && !left && !down, other(1, -1) && !right && !down,
                               other(-1, 1) && !left && !up, other(1, 1) && !right && !up};
            name = type == TILE_TYPE_WALL ? "wall_" : "floor_";
            for (bool digit :
                 {left, down, up, right, corners[0], corners[1], corners[2], corners[3]}) {
                name += digit ? '1' : '0';
            }
            // Only the name is written, so the destination must already hold the types. As types
            // stay unchanged, the neighbour tests of later tiles are unaffected even if both spans
            // view the same grid.
            destination[index].name = Atom::fromString(name);
        }
    }
}

DungeonRoomStateModel::DungeonRoomStateModel(Atom name, uint32_t width, uint32_t height,
                                             std::span<const DungeonTile> tiles,
                                             std::string_view canvas)
    : name(name), width(width), height(height), tiles(tiles.begin(), tiles.end()), canvas(canvas) {
    // The parameter hides the member of the same name, hence this->tiles for the room's own copy.
    generateEdgeTiles(tiles, this->tiles, width, height);
}

std::unique_ptr<DungeonRoomStateModel> DungeonRoomStateModel::create(
    Atom name, uint32_t width, uint32_t height, std::span<const DungeonTile> tiles,
    std::string_view canvas) {
    if (tiles.size() != static_cast<size_t>(width) * height) {
        return nullptr;
    }
    return std::make_unique<DungeonRoomStateModel>(name, width, height, tiles, canvas);
}

DungeonRoomStateModel::DungeonRoomStateModel(const DungeonRoomStateModel& source)
    : BurlObject(source),
      eventDispatcher(),
      name(source.name),
      width(source.width),
      height(source.height),
      tiles(source.tiles),
      canvas(source.canvas) {
    objects.reserve(source.objects.size());
    for (const std::unique_ptr<GameObjectModel>& object : source.objects) {
        std::unique_ptr<GameObjectModel> copied = object->copy();
        // The copy must point to the room that now owns it, not to the source room.
        copied->roomState = this;
        objects.push_back(std::move(copied));
    }
}

DungeonRoomStateModel::~DungeonRoomStateModel() {
    // std::vector does not promise an order for destroying its elements, so they are reset one by
    // one. The slots stay in the list as null pointers meanwhile.
    for (std::unique_ptr<GameObjectModel>& object : objects) {
        object.reset();
    }
}

std::unique_ptr<DungeonRoomStateModel> DungeonRoomStateModel::copy() const {
    // The copy constructor is protected, which std::make_unique could not call.
    return std::unique_ptr<DungeonRoomStateModel>(new DungeonRoomStateModel(*this));
}

void DungeonRoomStateModel::addObject(std::unique_ptr<GameObjectModel> object) {
    // Taken before the move, which leaves `object` empty.
    GameObjectModel* added = object.get();
    objects.push_back(std::move(object));
    eventDispatcher.dispatchEvent(DUNGEON_ROOM_STATE_EVENT_OBJECT_ADDED, added);
}

std::unique_ptr<GameObjectModel> DungeonRoomStateModel::removeObject(
    const GameObjectModel* object) {
    for (size_t index = 0; index < objects.size(); ++index) {
        if (objects[index].get() == object) {
            return removeObjectAtIndex(index);
        }
    }
    return nullptr;
}

std::unique_ptr<GameObjectModel> DungeonRoomStateModel::removeObjectAtIndex(size_t index) {
    if (index >= objects.size()) {
        return nullptr;
    }
    std::unique_ptr<GameObjectModel> removed = std::move(objects[index]);
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
    // Dispatched after the erase, so listeners see the list without the object, while `removed`
    // still keeps it alive for them.
    eventDispatcher.dispatchEvent(DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED, removed.get());
    return removed;
}

void DungeonRoomStateModel::softReset() {
    for (size_t index = objects.size(); index-- > 0;) {
        // Handling one object can shrink the list by more than one. If five objects become two
        // while index 4 is handled, indices 3 and 2 are skipped and the walk goes on at 1.
        if (index >= objects.size()) {
            continue;
        }
        GameObjectType type = objects[index]->type;
        if (type == GAME_OBJECT_TYPE_SWORD_SWING || type == GAME_OBJECT_TYPE_PROJECTILE) {
            removeObjectAtIndex(index);
        } else {
            objects[index]->softReset();
        }
    }
}

bool DungeonRoomStateModel::step(const GameObjectModel* watched) {
    updateObjects();
    CollisionManager::run(*this);
    return removeMarkedObjects(watched);
}

void DungeonRoomStateModel::updateObjects() {
    // Indexing with a freshly read size keeps the loop valid when an update appends to the list
    // and its storage moves.
    for (size_t index = 0; index < objects.size(); index++) {
        objects[index]->update();
    }
}

bool DungeonRoomStateModel::removeMarkedObjects(const GameObjectModel* watched) {
    bool watchedRemoved = false;
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t index = objects.size(); index-- > 0;) {
            if (objects[index]->markedForRemoval) {
                // Compared before the removal destroys the object; once true, the result stays
                // true through later passes.
                watchedRemoved = watchedRemoved || objects[index].get() == watched;
                removeObjectAtIndex(index);
                removed = true;
            }
        }
    }
    return watchedRemoved;
}
