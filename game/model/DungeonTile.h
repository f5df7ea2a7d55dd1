#pragma once

#include <cstdint>

#include "framework/Atom.h"

enum DungeonTileType : int32_t {
    TILE_TYPE_WALL = 0,
    TILE_TYPE_FLOOR = 1,
};

// One tile of a room. Tiles are stored row-major from the bottom row: tile (x, y) is element
// y × width + x and covers [x, x + 1] × [y, y + 1]. In a room file the name is the colour map's
// tile name; in a live room it is the sprite variant that fits the tile's neighbours.
struct DungeonTile {
    int32_t type = TILE_TYPE_WALL;
    Atom name;
};
