#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/math/Vector2f.h"
#include "game/model/DungeonTile.h"
#include "game/model/GameObjectModel.h"
#include "game/model/Rect4f.h"

// The geometry behind the enemies' eyes and feet: what an eye can see in a room, and a walkable
// route between two tiles. Tile grids are a room's tiles, row-major from the bottom row; tile
// index i is the tile (i mod width, i div width).

// Whether the segment p1-p2 crosses an edge of the rectangle (tested bottom, left, top, right).
// A segment wholly inside the rectangle does not count.
bool intersectLineRect(Vector2f p1, Vector2f p2, float left, float right, float bottom, float top);

// The objects, in list order, whose centres lie within `maxDistance` of the eye and within
// `fieldOfView` (radians, the whole angle) around `lookDirection` (a unit vector), with no wall
// tile and no dungeon door between them and the eye.
std::vector<GameObjectModel*> AIObjectsInLineOfSight(
    std::span<const DungeonTile> tiles, uint32_t width, uint32_t height,
    std::span<const std::unique_ptr<GameObjectModel>> objects, Vector2f eye, Vector2f lookDirection,
    float fieldOfView, float maxDistance);

// A walkable route from the tile `start` to the tile `goal`: the tile indices to walk through,
// first step first, the goal last and the start left out. Greedy best-first: the route is found
// quickly but is not always the shortest. Moves go to the eight neighbours; a diagonal move
// needs all four tiles of its 2 x 2 block walkable, so corners are never cut. Empty when start
// equals goal, when either lies outside the grid, or when no route exists.
std::vector<int32_t> AIBestPathToDestination(int32_t start, int32_t goal,
                                             std::span<const DungeonTile> tiles, uint32_t width,
                                             uint32_t height);
