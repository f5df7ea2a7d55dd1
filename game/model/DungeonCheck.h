#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "framework/math/Vector2f.h"
#include "game/model/DungeonProblem.h"
#include "game/model/DungeonTile.h"
#include "game/model/Rect4f.h"

class TileMapDecoder;

// The one check of a whole dungeon that the game runs before it starts one and the tools and the
// content tests run on the content: it loads the dungeon file and every room it lists (room file,
// colour map, tile map picture, whose size is read from its header before it is decoded), and
// checks what would otherwise drop the player into a void or stall the game:
// - every room loads, no room file is listed twice and no two rooms share a name;
// - the start room and every exit's target room exist, and every room exit is one the dungeon
//   says where it leads;
// - the start position, every exit's arrival position, every enemy's start and patrol waypoint
//   and every object's position lie inside its room's map and not inside a wall; a waypoint can
//   be reached from the enemy's start without going through a wall;
// - door and exit bounds are not inverted and lie within the map;
// - from every room a way leads to the dungeon's end (no rooms that lead only to each other),
//   and no exit of the start room leads back into it: one walk over the rooms along the exits;
// - ranks are 0 to 2, and rooms, enemies, objects, exits, waypoints and loot stay within the
//   limits below.
// Each problem is one DungeonProblem: its file, the field or tile, and the reason in words. The
// room's warnings (unmapped colours) come as warnings.
//
// Resource names are relative to the working directory, as everywhere in the game.
class DungeonCheck {
  public:
    static constexpr size_t MAX_ROOMS = 1000;
    static constexpr size_t MAX_ENEMIES_PER_ROOM = 200;
    static constexpr size_t MAX_OBJECTS_PER_ROOM = 1000;
    static constexpr size_t MAX_EXITS_PER_ROOM = 100;
    static constexpr size_t MAX_PATROL_WAYPOINTS = 100;
    static constexpr size_t MAX_INVENTORY_ITEMS = 50;

    // Every problem of the dungeon file `dungeonName`, reading its rooms' tile maps through
    // `tileMaps`. Errors and warnings in the order they were found.
    static std::vector<DungeonProblem> check(const TileMapDecoder& tileMaps,
                                             const std::string& dungeonName);
    // Only the errors, as lines ("FILE: FIELD: REASON"): empty when the dungeon can be played.
    static std::vector<std::string> checkDungeon(const TileMapDecoder& tileMaps,
                                                 const std::string& dungeonName);
    // The same for the dungeon in a resource folder; the working directory is the folder while it
    // runs and is restored afterwards.
    static std::vector<std::string> checkDungeon(const std::filesystem::path& resourceFolder,
                                                 const TileMapDecoder& tileMaps,
                                                 const std::string& dungeonName);

    // The lines of the errors among `problems`.
    static std::vector<std::string> errorLines(const std::vector<DungeonProblem>& problems);

    // The rules of a room's places, for a room whose objects come from elsewhere (a save): its
    // map is `width` × `height` `tiles`, row-major from the bottom row.
    struct Map {
        uint32_t width = 0;
        uint32_t height = 0;
        std::span<const DungeonTile> tiles;
    };
    // Why `position` is no place to stand (outside the map or inside a wall), or empty when it
    // is one; with `standing` false only outside the map is a problem.
    static std::string placeProblem(const Map& map, Vector2f position, bool standing = true);
    // Whether a tile overlapping `area` can be reached over floor tiles from `from`, a place to
    // stand.
    static bool reachesArea(const Map& map, Vector2f from, const Rect4f& area);
};
