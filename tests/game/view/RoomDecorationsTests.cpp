/*
 * Places decorations in small rooms built from text pictures and checks where they end up, how
 * many give light and that a second run gives the same result. roomFrom turns a picture into a
 * room model, and RoomDecorations::place returns the decorations for it. The flicker of flames is
 * sampled separately over time, without a room.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/model/DungeonRoomStateModel.h"
#include "game/view/RoomDecorations.h"

namespace {

// A room of `width` × `height` tiles from a picture, top row first: '#' wall, '.' floor.
std::unique_ptr<DungeonRoomStateModel> roomFrom(const std::vector<std::string>& rows,
                                                const std::string& canvas) {
    // The picture needs at least one row, and no row may be shorter than the first, which sets the
    // width.
    const auto height = static_cast<uint32_t>(rows.size());
    const auto width = static_cast<uint32_t>(rows[0].size());
    std::vector<DungeonTile> tiles(width * height);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            // Tiles are stored from the bottom row up while the picture starts at the top, so y =
            // 0 of an 8-row picture reads rows[7].
            const bool wall = rows[height - 1 - y][x] == '#';
            tiles[y * width + x] = {wall ? TILE_TYPE_WALL : TILE_TYPE_FLOOR,
                                    Atom::fromString(wall ? "wall" : "floor")};
        }
    }
    return DungeonRoomStateModel::create(Atom::fromString("room"), width, height, tiles, canvas);
}

// 14 × 8 tiles with a free-standing block at x 6 and 7, y 4, and an opening in the left wall at y
// 1.
const std::vector<std::string> kHall = {
    "##############", "#............#", "#............#", "#.....##.....#",
    "#............#", "#............#", ".............#", "##############",
};

TEST(RoomDecorations, AreFoundAlongTheWallsAndInTheCornersOfTheFloorLook) {
    for (const char* look : {"keep", "cavern", "crypt", "forge", "sanctum"}) {
        auto room = roomFrom(kHall, std::string("tiles/") + look + ".json");
        const std::vector<RoomDecorations::Decoration> placed = RoomDecorations::place(*room);
        ASSERT_FALSE(placed.empty()) << look;
        size_t lights = 0;
        for (const RoomDecorations::Decoration& d : placed) {
            // rfind with start 0 can match at the beginning only, so this tests for the prefix.
            EXPECT_EQ(d.name.rfind("decor.", 0), 0u) << d.name;
            // Inside the room, and never out in the middle of the floor, where creatures walk:
            // every decoration is within a tile of a wall.
            const int x = static_cast<int>(std::floor(d.position.x));
            // floor turns −0.3 into −1, which the range check rejects; a plain cast would give 0
            // and hide it.
            const int y = static_cast<int>(std::floor(d.position.y));
            // Stops the test here on failure, because the coordinates are used for the wall search
            // below.
            ASSERT_TRUE(x >= 0 && y >= 0 && x < 14 && y < 8) << d.name;
            bool nearWall = false;
            // Looks at the tile and its eight neighbours. Those outside the room do not count as
            // wall, and 7 - wy flips back to the picture's top-first rows.
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    const int wx = x + dx, wy = y + dy;
                    nearWall = nearWall || (wx >= 0 && wy >= 0 && wx < 14 && wy < 8 &&
                                            kHall[7 - wy][wx] == '#');
                }
            }
            EXPECT_TRUE(nearWall) << look << " " << d.name << " at " << x << "," << y;
            lights += d.light != 0;
        }
        EXPECT_LE(lights, RoomDecorations::MAX_LIGHTS);
        // The same room is furnished the same way every time.
        const auto again = RoomDecorations::place(*room);
        // Equal sizes are asserted first, so the loop cannot index past the end of the second
        // list.
        ASSERT_EQ(again.size(), placed.size());
        for (size_t k = 0; k < placed.size(); k++) {
            EXPECT_EQ(again[k].name, placed[k].name);
            EXPECT_EQ(again[k].position, placed[k].position);
        }
    }
}

// Decorations need a wall tile that borders floor, so a room of a single kind of tile must give an
// empty list.
TEST(RoomDecorations, ARoomOfOnlyFloorOrOnlyWallHasNone) {
    EXPECT_TRUE(
        RoomDecorations::place(*roomFrom({"....", "....", "...."}, "tiles/keep.json")).empty());
    // A solid block has no face towards any floor.
    EXPECT_TRUE(RoomDecorations::place(*roomFrom({"####", "####"}, "tiles/crypt.json")).empty());
}

TEST(RoomDecorations, FlamesFlickerWithinTheirStrength) {
    float lowest = 1.0f, highest = 0.0f;
    // 500 samples from 0 to about 6.49 at full strength. The checks keep the light above half and
    // at most 1, and a spread over 0.1 rules out a constant value.
    for (int k = 0; k < 500; k++) {
        const float strength = RoomDecorations::flicker(k * 0.013, 1.0f);
        lowest = std::min(lowest, strength);
        highest = std::max(highest, strength);
    }
    EXPECT_GT(lowest, 0.5f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_GT(highest - lowest, 0.1f);
}

}  // namespace
