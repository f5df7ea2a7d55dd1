/*
 * Builds a dungeon model and a resource manager that answers room requests from memory instead of
 * from disk. The constructor fills in both and registers this object as the load context. Each
 * room request then turns the drawn rows into a new room model, which is handed over to the
 * manager and deleted when the manager unloads it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ResourceManager.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"

// A dungeon made in the test itself: rooms drawn as text (top row first, '#' a wall, anything
// else floor) with their enemies and exits, served to the game state through a resource manager
// as the game's room files are.
class CraftedDungeon {
  public:
    struct Room {
        std::string name;
        std::vector<std::string> rows;
        std::vector<EnemySpawn> enemies;
        std::vector<RoomExitSpawn> exits;
    };

    CraftedDungeon(std::vector<Room> rooms, const char* startRoom, Vector2f startPosition,
                   CompassDirection startFacing, std::vector<DungeonExit> exits)
        : rooms_(std::move(rooms)) {
        dungeon.startRoom = Atom::fromString(startRoom);
        dungeon.startPosition = startPosition;
        dungeon.startFacing = startFacing;
        dungeon.exits = std::move(exits);
        // Room names double as file names, so load can find a room by the path listed here. The
        // loop reads rooms_ because the parameter has already been moved from.
        for (const Room& room : rooms_) {
            dungeon.roomFiles.push_back(room.name);
        }
        manager = ResourceManager::create();
        manager->addTypeHandler("dungeonRoom", &CraftedDungeon::load, &CraftedDungeon::unload,
                                this);
    }
    // The manager holds this object's address, so the object must stay where it was built.
    CraftedDungeon(const CraftedDungeon&) = delete;
    CraftedDungeon& operator=(const CraftedDungeon&) = delete;

    DungeonModel dungeon;
    std::unique_ptr<ResourceManager> manager;

  private:
    static void* load(const char* name, void* context) {
        for (const Room& room : static_cast<CraftedDungeon*>(context)->rooms_) {
            if (room.name != name) {
                continue;
            }
            auto model = DungeonRoomModel::create();
            model->name = Atom::fromString(room.name.c_str());
            model->canvas = "crafted";
            model->height = static_cast<uint32_t>(room.rows.size());
            // The first row sets the width, so all rows must be equally long for the tiles to
            // number width times height.
            model->width = room.rows.empty() ? 0 : static_cast<uint32_t>(room.rows[0].size());
            // Tiles are stored bottom row first: "##" above "#." becomes wall, floor, wall, wall.
            for (size_t y = room.rows.size(); y-- > 0;) {
                for (char c : room.rows[y]) {
                    model->tiles.push_back({c == '#' ? TILE_TYPE_WALL : TILE_TYPE_FLOOR, Atom()});
                }
            }
            model->enemies = room.enemies;
            model->exits = room.exits;
            return model.release();
        }
        return nullptr;
    }
    static void unload(void* room, void*) { delete static_cast<DungeonRoomModel*>(room); }

    std::vector<Room> rooms_;
};
