#pragma once

#include <string>
#include <vector>

#include "tools/content/ResourceWriter.h"

// The edge variant of one tile: which of its eight neighbours have the other tile type.
// Names follow the live room's scheme: "wall_" or "floor_" and eight digits, in the order left,
// below, above, right, lower-left, lower-right, upper-left, upper-right; a corner digit is only
// ever 1 when both neighbours beside that corner have this tile's type.
struct TileVariant {
    bool wall;
    bool left, down, up, right;
    bool downLeft, downRight, upLeft, upRight;

    std::string name() const;
};

// All 47 variants of one tile type that a room layout can produce.
std::vector<TileVariant> allTileVariants(bool wall);

// The look of one tile set.
enum class TileStyle { Keep, Cavern, Crypt, Forge, Sanctum };

// The floor of a style without edges, at (x, y) in pixels from a tile's top left; it repeats every
// 32 pixels.
Rgba floorColor(TileStyle style, float x, float y);

// Paints the 94 wall and floor variants of a style into one atlas texture and writes the PNG,
// the texture metadata and the atlas (entries named by TileVariant::name).
void writeTileAtlas(ResourceWriter& writer, TileStyle style, const std::string& baseName);
