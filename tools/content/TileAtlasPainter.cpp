/*
 * Paints the wall and floor tiles of each dungeon style from noise and simple geometry, and packs
 * a style's variants into one atlas. Each style has a floor and a wall painter that give a plain
 * tile colour at a pixel; paintPixel then lays shadow, rim and outline over it according to the
 * distance to neighbours of the other type. writeTileAtlas runs that for the pixels of each
 * variant from allTileVariants and hands the picture and its named regions to the ResourceWriter.
 * The base painters count y downwards while the edge logic counts it upwards, so paintPixel flips
 * y between them.
 */
#include "tools/content/TileAtlasPainter.h"

#include <algorithm>
#include <cmath>

#include "tools/content/ProceduralNoise.h"

namespace {

constexpr int kTile = 32;         // pixels per tile
constexpr int kCell = kTile + 2;  // plus a one-pixel border that repeats the tile's edge
constexpr int kColumns = 15;
constexpr int kAtlasWidth = 512;
// Bounds the number of variants: 15 cells of 34 pixels take 510 of the 512 columns, and the 94
// variants need 7 rows, 238 of the 256 lines. An eighth row would end at 272, so more than 105
// variants need a larger atlas.
constexpr int kAtlasHeight = 256;

using ProceduralNoise::cellular;
using ProceduralNoise::fractal;
using ProceduralNoise::hash01;

// Leaves alpha alone and does not clamp, so a factor above 1 brightens.
Rgba scaled(const Rgba& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The base pictures repeat every tile, so neighbouring tiles join without seams.
Rgba keepFloor(float x, float y) {
    // Flagstones in rows of two, every other row shifted by a quarter tile.
    int row = static_cast<int>(std::floor(y / 16.0f));
    float shifted = x + (row % 2 ? 8.0f : 0.0f);
    int column = static_cast<int>(std::floor(shifted / 16.0f));
    float sx = std::fmod(shifted, 16.0f), sy = std::fmod(y, 16.0f);
    // Taking the column modulo 2 gives a stone cut by the tile's side one tone on both halves. In
    // row 1, x = 4 falls in column 0 and x = 30 in column 2, and both get id 2.
    int stoneId = ((column % 2) + 2) % 2 + row * 2;
    float tone = 0.88f + 0.16f * hash01(stoneId, 0, 11);
    // The last argument is the tile's width in noise units, 32 / 4 = 8. The other painters pair
    // them the same way (4 with x / 8, 2 with x / 16), so change a scale and its last argument
    // together or the tiles show seams.
    float grain = fractal(x / 4.0f, y / 4.0f, 12, 3, 8);
    Rgba stone = scaled(rgbaFromHex(0x8C8576), tone * (0.86f + 0.22f * grain));
    float edge = std::min({sx, sy, 16.0f - sx, 16.0f - sy});
    if (edge < 1.0f) {
        return scaled(rgbaFromHex(0x4A463E), 0.9f + 0.2f * grain);
    }
    if (edge < 2.0f) {
        return scaled(stone, 0.9f);
    }
    if (sx < 3.0f || sy > 13.0f) {
        return scaled(stone, 1.06f);  // light catches the upper-left bevel
    }
    return stone;
}

Rgba keepWall(float x, float y) {
    float grain = fractal(x / 4.0f, y / 4.0f, 21, 3, 8);
    int row = static_cast<int>(std::floor(y / 8.0f));
    float shifted = x + (row % 2 ? 8.0f : 0.0f);
    float sx = std::fmod(shifted, 16.0f), sy = std::fmod(y, 8.0f);
    Rgba block = scaled(rgbaFromHex(0x3E414D), 0.85f + 0.3f * grain);
    if (sx < 1.0f || sy < 1.0f) {
        return scaled(block, 0.7f);
    }
    return block;
}

Rgba cavernFloor(float x, float y) {
    float n = fractal(x / 8.0f, y / 8.0f, 31, 4, 4);
    float moss = fractal(x / 16.0f + 3.0f, y / 16.0f, 32, 3, 2);
    Rgba earth = scaled(rgbaFromHex(0x6E6049), 0.8f + 0.35f * n);
    if (moss > 0.55f) {
        // Moss fades in from 0.55 and reaches full weight at 0.75; the min keeps the weight from
        // passing 1 beyond that.
        earth = mixColor(earth, rgbaFromHex(0x56703A), std::min(1.0f, (moss - 0.55f) * 5.0f));
    }
    auto pebble = cellular(x / 8.0f, y / 8.0f, 33, 4);
    // The mask lets only cells whose id is a multiple of 4 carry a pebble, so they lie scattered.
    // The blend rises from 0.5 at the pebble's rim to 0.8 at its centre.
    if (pebble.nearest < 0.22f && (pebble.cellId & 3) == 0) {
        float lit = 1.0f - pebble.nearest / 0.22f;
        return mixColor(earth, rgbaFromHex(0x9A927F), 0.5f + 0.3f * lit);
    }
    return earth;
}

Rgba cavernWall(float x, float y) {
    auto rock = cellular(x / 8.0f, y / 8.0f, 41, 4);
    float n = fractal(x / 4.0f, y / 4.0f, 42, 3, 8);
    Rgba stone = scaled(rgbaFromHex(0x463B2E), 0.8f + 0.35f * n);
    // The two nearest cell points are almost equally far away along a border between cells, so a
    // small difference marks a crack.
    float crack = rock.second - rock.nearest;
    if (crack < 0.08f) {
        return scaled(stone, 0.55f);
    }
    return scaled(stone, 0.9f + 0.2f * hash01(static_cast<int32_t>(rock.cellId & 0xFFFF), 0, 43));
}

Rgba cryptFloor(float x, float y) {
    int cx = static_cast<int>(std::floor(x / 16.0f)), cy = static_cast<int>(std::floor(y / 16.0f));
    float sx = std::fmod(x, 16.0f), sy = std::fmod(y, 16.0f);
    float n = fractal(x / 4.0f, y / 4.0f, 51, 3, 8);
    Rgba tile = ((cx + cy) % 2) ? rgbaFromHex(0x4D4B6B) : rgbaFromHex(0x3F3D5A);
    tile = scaled(tile, 0.9f + 0.2f * n);
    float edge = std::min({sx, sy, 16.0f - sx, 16.0f - sy});
    if (edge < 1.0f) {
        return rgbaFromHex(0x24222F);
    }
    if (sy > 14.0f || sx < 2.0f) {
        return scaled(tile, 1.12f);
    }
    return tile;
}

Rgba cryptWall(float x, float y) {
    int row = static_cast<int>(std::floor(y / 8.0f));
    float shifted = x + (row % 2 ? 5.0f : 0.0f);
    float sx = std::fmod(shifted, 16.0f), sy = std::fmod(y, 8.0f);
    // Modulo 2 joins the brick that crosses the tile's side, as in keepFloor, and the step of 3
    // per row keeps ids of different rows apart.
    int brick = static_cast<int>(std::floor(shifted / 16.0f)) % 2 + row * 3;
    float n = fractal(x / 4.0f, y / 4.0f, 61, 3, 8);
    Rgba base = scaled(rgbaFromHex(0x35263F), 0.85f + 0.25f * n + 0.1f * hash01(brick, 0, 62));
    if (sx < 1.0f || sy < 1.0f) {
        return rgbaFromHex(0x1A1320);
    }
    return base;
}

Rgba forgeFloor(float x, float y) {
    // Basalt slabs split by cracks that glow with the heat beneath.
    auto slab = cellular(x / 16.0f, y / 16.0f, 71, 2);
    float n = fractal(x / 4.0f, y / 4.0f, 72, 3, 8);
    Rgba basalt =
        scaled(rgbaFromHex(0x3A3432),
               0.8f + 0.3f * n + 0.15f * hash01(static_cast<int32_t>(slab.cellId & 0xFFFF), 0, 73));
    float crack = slab.second - slab.nearest;
    if (crack < 0.05f) {
        // The weight of the brighter colour is 1 in the middle of the crack and falls to 0 at
        // 0.05; a difference of 0.01 gives 0.8.
        return mixColor(rgbaFromHex(0xE0641C), rgbaFromHex(0xFFB347), 1.0f - crack / 0.05f);
    }
    if (crack < 0.09f) {
        // A scorched band around the glow, fading into the basalt: full at 0.05, half at 0.07,
        // gone at 0.09.
        return mixColor(basalt, rgbaFromHex(0x7A2E12), 1.0f - (crack - 0.05f) / 0.04f);
    }
    return basalt;
}

Rgba forgeWall(float x, float y) {
    // Riveted iron plates, two to a tile.
    float sx = std::fmod(x, 16.0f), sy = std::fmod(y, 16.0f);
    float n = fractal(x / 4.0f, y / 4.0f, 81, 3, 8);
    Rgba plate = scaled(rgbaFromHex(0x4A4442), 0.8f + 0.3f * n);
    if (sx < 1.0f || sy < 1.0f) {
        return rgbaFromHex(0x1C1818);
    }
    // Folding the plate onto one quarter lets a single test place four rivets, each 2 pixels wide,
    // one near each corner.
    float rx = std::min(sx, 16.0f - sx), ry = std::min(sy, 16.0f - sy);
    if (rx > 2.0f && rx < 4.0f && ry > 2.0f && ry < 4.0f) {
        return scaled(plate, 1.4f);  // a rivet
    }
    return plate;
}

Rgba sanctumFloor(float x, float y) {
    // Pale stone in diamonds, each framed in gold.
    float u = std::fmod(x + y, 32.0f), v = std::fmod(x - y + 32.0f, 32.0f);
    float edge = std::min({u, v, 32.0f - u, 32.0f - v});
    float n = fractal(x / 4.0f, y / 4.0f, 91, 3, 8);
    Rgba stone = scaled(rgbaFromHex(0xB9B2A0), 0.88f + 0.2f * n);
    if (edge < 1.5f) {
        return scaled(rgbaFromHex(0xC9A640), 0.9f + 0.2f * n);
    }
    if (edge < 3.0f) {
        return scaled(stone, 0.92f);
    }
    return stone;
}

Rgba sanctumWall(float x, float y) {
    // Deep teal ashlar.
    int row = static_cast<int>(std::floor(y / 16.0f));
    float shifted = x + (row % 2 ? 16.0f : 0.0f);
    float sx = std::fmod(shifted, 32.0f), sy = std::fmod(y, 16.0f);
    float n = fractal(x / 4.0f, y / 4.0f, 101, 3, 8);
    Rgba block = scaled(rgbaFromHex(0x1F4A52), 0.85f + 0.3f * n);
    if (sx < 1.0f || sy < 1.0f) {
        return rgbaFromHex(0x0E2226);
    }
    return block;
}

// What sets one style apart: the two base painters, taking pixels with y down, and the two colours
// that paintPixel uses on wall edges only.
struct StyleColors {
    Rgba (*floor)(float, float);
    Rgba (*wall)(float, float);
    Rgba rim;
    Rgba outline;
};

StyleColors colorsOf(TileStyle style) {
    switch (style) {
        case TileStyle::Cavern:
            return {cavernFloor, cavernWall, rgbaFromHex(0x6F7D45), rgbaFromHex(0x17130E)};
        case TileStyle::Crypt:
            return {cryptFloor, cryptWall, rgbaFromHex(0x7A5E9C), rgbaFromHex(0x0E0A12)};
        case TileStyle::Forge:
            return {forgeFloor, forgeWall, rgbaFromHex(0xB8501E), rgbaFromHex(0x120C0A)};
        case TileStyle::Sanctum:
            return {sanctumFloor, sanctumWall, rgbaFromHex(0xC9A640), rgbaFromHex(0x081416)};
        case TileStyle::Keep:
        // Shares Keep's case, so a value outside the enum still yields valid painter pointers.
        default:
            return {keepFloor, keepWall, rgbaFromHex(0x7C8092), rgbaFromHex(0x15161B)};
    }
}

// Distance in pixels from (x, y) (tile pixels, y up) to the nearest side or corner that borders
// the other tile type; a large value when there is none.
float edgeDistance(const TileVariant& v, float x, float y) {
    // With no differing neighbour this value survives, which makes the floor shadow vanish and
    // puts a wall pixel past the rim.
    float d = 1e9f;
    if (v.left)
        d = std::min(d, x);
    if (v.down)
        d = std::min(d, y);
    if (v.up)
        d = std::min(d, kTile - y);
    if (v.right)
        d = std::min(d, kTile - x);
    // A corner measures distance from a point, so its shadow or rim bends round it. It could never
    // win against a flagged side next to it, because the hypotenuse is at least as long as either
    // leg.
    if (v.downLeft)
        d = std::min(d, std::hypot(x, y));
    if (v.downRight)
        d = std::min(d, std::hypot(kTile - x, y));
    if (v.upLeft)
        d = std::min(d, std::hypot(x, kTile - y));
    if (v.upRight)
        d = std::min(d, std::hypot(kTile - x, kTile - y));
    return d;
}

Rgba paintPixel(const StyleColors& colors, const TileVariant& v, float x, float y) {
    float d = edgeDistance(v, x, y);
    if (!v.wall) {
        // Floor: ambient shadow at the foot of the walls, deepest right against them.
        Rgba base = colors.floor(x, kTile - y);
        // Brightness is about 0.50 at half a pixel from a wall, 0.80 at 5 pixels, and tends to 1
        // further in.
        float shade = 1.0f - 0.55f * std::exp(-d / 5.0f);
        return scaled(base, shade);
    }
    // Wall: a dark outline where it meets the floor, then a lit rim, then the wall top.
    Rgba base = colors.wall(x, kTile - y);
    if (d < 1.5f) {
        return colors.outline;
    }
    if (d < 7.0f) {
        // t runs from 0 at the outline to 1 at 7 pixels. Squaring it holds the rim colour longer:
        // halfway, at d = 4.25, the wall top has a weight of only 0.25.
        float t = (d - 1.5f) / 5.5f;
        Rgba rim = scaled(colors.rim, 1.1f - 0.25f * t);
        return mixColor(rim, base, t * t);
    }
    return scaled(base, 0.92f);
}

}  // namespace

// Builds the key of the atlas entry, so the digit order is part of the format. A wall with the
// other type to its left and above is "wall_10100000".
std::string TileVariant::name() const {
    std::string text = wall ? "wall_" : "floor_";
    for (bool digit : {left, down, up, right, downLeft, downRight, upLeft, upRight}) {
        text += digit ? '1' : '0';
    }
    return text;
}

// Tries all 256 flag combinations and keeps 47: 16 without a differing side, 16 with one, 8 with
// two adjacent, 2 with two opposite, 4 with three and 1 with four.
std::vector<TileVariant> allTileVariants(bool wall) {
    std::vector<TileVariant> variants;
    for (int sides = 0; sides < 16; ++sides) {
        bool left = sides & 1, down = sides & 2, up = sides & 4, right = sides & 8;
        for (int corners = 0; corners < 16; ++corners) {
            bool dl = corners & 1, dr = corners & 2, ul = corners & 4, ur = corners & 8;
            // A corner only counts when both sides beside it match this tile.
            if ((dl && (left || down)) || (dr && (right || down)) || (ul && (left || up)) ||
                (ur && (right || up))) {
                continue;
            }
            // Filled by position, so this order must follow the member order of TileVariant.
            variants.push_back({wall, left, down, up, right, dl, dr, ul, ur});
        }
    }
    return variants;
}

// Calls the base painter directly, without edge shading or a flip of y.
Rgba floorColor(TileStyle style, float x, float y) {
    return colorsOf(style).floor(x, y);
}

void writeTileAtlas(ResourceWriter& writer, TileStyle style, const std::string& baseName) {
    StyleColors colors = colorsOf(style);
    std::vector<TileVariant> variants = allTileVariants(true);
    std::vector<TileVariant> floors = allTileVariants(false);
    variants.insert(variants.end(), floors.begin(), floors.end());

    RgbaCanvas atlas(kAtlasWidth, kAtlasHeight);
    std::vector<AtlasRegion> regions;
    for (size_t i = 0; i < variants.size(); ++i) {
        // Cells fill row by row: variant 17 lands in column 2 of row 1, at pixel (68, 34).
        int cellX = static_cast<int>(i % kColumns) * kCell;
        int cellY = static_cast<int>(i / kColumns) * kCell;
        for (int py = 0; py < kCell; ++py) {
            for (int px = 0; px < kCell; ++px) {
                // The border repeats the nearest tile pixel so filtering never reaches a neighbour.
                int tx = std::clamp(px - 1, 0, kTile - 1);
                int ty = std::clamp(py - 1, 0, kTile - 1);
                float x = static_cast<float>(tx) + 0.5f;
                // Canvas rows run downwards, so ty = 0, the top row, becomes y = 31.5. The half
                // pixel samples at pixel centres.
                float y = static_cast<float>(kTile - 1 - ty) + 0.5f;  // y up inside the tile
                atlas.at(cellX + px, cellY + py) = paintPixel(colors, variants[i], x, y);
                atlas.at(cellX + px, cellY + py).a = 1.0f;
            }
        }
        // The region covers the 32 inner pixels and leaves the border out. Vertical coordinates
        // are counted from the bottom of the texture, hence the 1 minus: the first cell has its
        // top at 1 - 1/256 and its bottom at 1 - 33/256.
        float left = static_cast<float>(cellX + 1) / kAtlasWidth;
        float right = static_cast<float>(cellX + 1 + kTile) / kAtlasWidth;
        float top = 1.0f - static_cast<float>(cellY + 1) / kAtlasHeight;
        float bottom = 1.0f - static_cast<float>(cellY + 1 + kTile) / kAtlasHeight;
        regions.push_back({variants[i].name(), left, right, bottom, top});
    }
    TextureSettings settings;
    settings.format = "GL_RGB";
    settings.minFilter = "GL_LINEAR";
    settings.autoMipmap = false;
    settings.blendMode = "AUTO_BLEND_MODE_OPAQUE";
    writer.writeTexture(baseName + "_texture.json", baseName + ".png", atlas, settings);
    // The atlas refers to its texture by file name, so this must stay the name given to
    // writeTexture.
    writer.writeAtlas(baseName + ".json", baseName + "_texture.json", regions);
}
