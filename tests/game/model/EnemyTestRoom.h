#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/model/CollisionManager.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/DungeonTile.h"
#include "game/model/PlayerModel.h"

// A room for enemy tests, drawn as text with the top row first: '#' is a wall, anything else
// floor. `step` runs one simulation step of the room the way the game does.
class EnemyTestRoom {
  public:
    explicit EnemyTestRoom(const std::vector<std::string>& rows) {
        const uint32_t width = static_cast<uint32_t>(rows[0].size());
        const uint32_t height = static_cast<uint32_t>(rows.size());
        std::vector<DungeonTile> tiles;
        for (size_t y = 0; y < rows.size(); y++) {
            for (char c : rows[rows.size() - 1 - y]) {
                DungeonTile tile;
                tile.type = c == '#' ? TILE_TYPE_WALL : TILE_TYPE_FLOOR;
                tiles.push_back(tile);
            }
        }
        room = DungeonRoomStateModel::create(Atom::fromString("test_room"), width, height, tiles,
                                             "test_canvas");
    }

    // An open room of the given size.
    static EnemyTestRoom open(size_t width, size_t height) {
        return EnemyTestRoom(std::vector<std::string>(height, std::string(width, '.')));
    }

    template <class T>
    T* add(std::unique_ptr<T> object) {
        T* added = object.get();
        room->addObject(std::move(object));
        return added;
    }

    // A player facing south at `at` whom nothing can hurt: tests of timing and movement.
    PlayerModel* addUntouchablePlayer(Vector2f at) {
        auto* player = add(PlayerModel::create(room.get(), CompassDirection::SOUTH, at));
        player->lastPosition = player->position;
        player->invulnerableTimer = 1000000;
        return player;
    }

    void step() { room->step(); }
    void steps(int count) {
        for (int i = 0; i < count; i++) {
            step();
        }
    }

    // The objects of one kind, in list order.
    template <class T>
    std::vector<T*> all(GameObjectType type) const {
        std::vector<T*> found;
        for (size_t i = 0; i < room->objectCount(); i++) {
            if (room->objectAtIndex(i)->type == type) {
                found.push_back(static_cast<T*>(room->objectAtIndex(i)));
            }
        }
        return found;
    }

    int32_t tileIndex(int x, int y) const { return static_cast<int32_t>(y * room->width + x); }

    std::unique_ptr<DungeonRoomStateModel> room;
};
