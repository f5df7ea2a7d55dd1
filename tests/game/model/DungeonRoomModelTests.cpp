/*
 * Checks how a DungeonRoomModel is filled, in two separate stages. JSON text goes through a reader
 * into names, enemies, objects, signs and exits, and can be written back out; raw pixels then go
 * through loadTileMap, with a colour map, into tiles. The JSON tests share one document and vary
 * it by searching for exact pieces of its text, while the tile tests skip JSON and pass small
 * pixel arrays with their dimensions and row size. Refused input is expected to leave the room as
 * it was, and tolerable input to be adjusted or reported in lists the room keeps.
 */
#include "game/model/DungeonRoomModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/model/DungeonTileColorMap.h"
#include "serialization/JSONSerializationContext.h"
#include "tests/game/model/DungeonFixture.h"

namespace {

// Ranks 9, 7 and 5 are above what the model keeps and come back as 2, while the boss's rank 1
// survives. Other tests look up exact pieces of this text, such as the line break and indent
// before "exits", so changing its spacing makes those searches fail.
const char* const kRoom = R"({
  "format_version": 5,
  "name": "hall",
  "tile_map": {"file": "rooms/hall.png", "color_map": "rooms/tiles.json", "canvas": "tiles/keep.json"},
  "enemies": [
    {"type": "ranger", "rank": 9,
     "start": {"position": {"x": 2.5, "y": 3.5}, "facing": "SOUTHWEST"},
     "inventory": [{"type": "heal_powerup", "rank": 7}, {"type": "key", "key_id": -3}],
     "patrol_route": [{"x": 1, "y": 2}, {"x": 3, "y": 4}]},
    {"type": "first_boss", "rank": 1,
     "start": {"position": {"x": 5, "y": 6}, "facing": "NORTH"},
     "inventory": [], "patrol_route": []}
  ],
  "objects": [
    {"type": "heal_powerup", "position": {"x": 1.5, "y": 1.5}, "rank": 5},
    {"type": "door", "key_id": 4, "bounds": {"left": 3, "right": 4, "bottom": 1, "top": 3}},
    {"type": "key", "key_id": 4, "position": {"x": 6.5, "y": 1.5}},
    {"type": "rank_up_powerup", "position": {"x": 7.5, "y": 2.5}},
    {"type": "staircase", "direction": "UP", "position": {"x": 8.5, "y": 1.5}},
    {"type": "staircase", "direction": "DOWN", "position": {"x": 9.5, "y": 1.5}}
  ],
  "exits": {
    "west": {"bounds": {"left": 0, "right": 1, "bottom": 2, "top": 4}},
    "east": {"bounds": {"left": 11, "right": 12, "bottom": 2.5, "top": 3.5}}
  }
})";

// Gives nullptr when the document is refused. The reader dies on return, so a room must not depend
// on it afterwards.
std::unique_ptr<DungeonRoomModel> readRoom(const std::string& json) {
    auto reader = readerFor(json);
    return DungeonRoomModel::deserialize(*reader);
}

TEST(DungeonRoomModel, ReadsEnemiesObjectsAndExitsWithRanksClamped) {
    std::unique_ptr<DungeonRoomModel> room = readRoom(kRoom);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name, Atom::fromString("hall"));
    EXPECT_EQ(room->tileMapFile, "rooms/hall.png");
    EXPECT_EQ(room->colorMapFile, "rooms/tiles.json");
    EXPECT_EQ(room->canvas, "tiles/keep.json");
    // Reading the JSON stores just the path of the image; tiles stay empty until loadTileMap is
    // given pixels.
    EXPECT_TRUE(room->tiles.empty());

    ASSERT_EQ(room->enemyCount(), 2u);
    const EnemySpawn& ranger = room->enemies[0];
    // Type names are turned into numbers while reading: "ranger" becomes 1 and "first_boss"
    // becomes 2.
    EXPECT_EQ(ranger.type, 1);
    EXPECT_EQ(ranger.rank, 2);
    EXPECT_EQ(ranger.position, (Vector2f{2.5f, 3.5f}));
    EXPECT_EQ(ranger.facing, CompassDirection::SOUTHWEST);
    // The second number of an item depends on its kind: a clamped rank for the powerup (7 becomes
    // 2), the key ID for a key. It is unsigned, so key ID -3 is held as 4294967293 and has to be
    // cast back to be read as negative.
    EXPECT_EQ(ranger.inventory,
              (std::vector<InventoryItem>{{INVENTORY_ITEM_HEAL_POWERUP, 2},
                                          {INVENTORY_ITEM_KEY, static_cast<uint32_t>(-3)}}));
    EXPECT_EQ(ranger.patrolRoute, (std::vector<Vector2f>{{1, 2}, {3, 4}}));
    EXPECT_EQ(room->enemies[1].type, 2);
    EXPECT_EQ(room->enemies[1].rank, 1);

    ASSERT_EQ(room->objectCount(), 6u);
    EXPECT_EQ(room->objects[0].type, ROOM_OBJECT_HEAL_POWERUP);
    EXPECT_EQ(room->objects[0].rank, 2);
    EXPECT_EQ(room->objects[0].position, (Vector2f{1.5f, 1.5f}));
    EXPECT_EQ(room->objects[1].type, ROOM_OBJECT_DOOR);
    EXPECT_EQ(room->objects[1].keyId, 4);
    EXPECT_EQ(room->objects[1].bounds.right, 4.0f);
    EXPECT_EQ(room->objects[1].bounds.top, 3.0f);
    EXPECT_EQ(room->objects[2].type, ROOM_OBJECT_KEY);
    EXPECT_EQ(room->objects[2].position, (Vector2f{6.5f, 1.5f}));
    EXPECT_EQ(room->objects[3].type, ROOM_OBJECT_RANK_UP_POWERUP);
    EXPECT_EQ(room->objects[4].type, ROOM_OBJECT_STAIRCASE);
    // The direction is reduced to one flag: "UP" gives false, "DOWN" gives true.
    EXPECT_FALSE(room->objects[4].down);
    EXPECT_TRUE(room->objects[5].down);

    ASSERT_EQ(room->exitCount(), 2u);
    // Exits are members of a JSON object, yet they keep the document's order: "west" comes first
    // although "east" would sort before it.
    EXPECT_EQ(room->exits[0].name, Atom::fromString("west"));
    EXPECT_EQ(room->exits[1].name, Atom::fromString("east"));
    EXPECT_EQ(room->exits[1].bounds.bottom, 2.5f);
}

// The copy is compared with the first room rather than with the document, because the room already
// holds clamped ranks: 9 was read as 2, so 2 is what gets written and read again.
TEST(DungeonRoomModel, WritesWhatItReads) {
    std::unique_ptr<DungeonRoomModel> original = readRoom(kRoom);
    ASSERT_NE(original, nullptr);
    JSONSerializationContext writer;
    original->serialize(writer);
    std::optional<std::string> text = writer.writeToString(JSON_EMITTER_FORMAT_COMPACT);
    ASSERT_TRUE(text.has_value());
    std::unique_ptr<DungeonRoomModel> copy = readRoom(*text);
    ASSERT_NE(copy, nullptr) << *text;
    EXPECT_EQ(copy->name, original->name);
    EXPECT_EQ(copy->canvas, original->canvas);
    ASSERT_EQ(copy->enemyCount(), original->enemyCount());
    for (size_t index = 0; index < copy->enemyCount(); index++) {
        EXPECT_EQ(copy->enemies[index].type, original->enemies[index].type);
        EXPECT_EQ(copy->enemies[index].rank, original->enemies[index].rank);
        EXPECT_EQ(copy->enemies[index].facing, original->enemies[index].facing);
        EXPECT_EQ(copy->enemies[index].inventory, original->enemies[index].inventory);
        EXPECT_EQ(copy->enemies[index].patrolRoute, original->enemies[index].patrolRoute);
    }
    ASSERT_EQ(copy->objectCount(), original->objectCount());
    for (size_t index = 0; index < copy->objectCount(); index++) {
        const RoomObjectSpawn& a = copy->objects[index];
        const RoomObjectSpawn& b = original->objects[index];
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.rank, b.rank);
        EXPECT_EQ(a.keyId, b.keyId);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.down, b.down);
        EXPECT_EQ(a.bounds.left, b.bounds.left);
        EXPECT_EQ(a.bounds.top, b.bounds.top);
    }
    ASSERT_EQ(copy->exitCount(), 2u);
    EXPECT_EQ(copy->exits[1].name, Atom::fromString("east"));
    EXPECT_EQ(copy->exits[1].bounds.top, 3.5f);
}

// Makes one textual change per case and feeds the result to both ways of loading: into a room that
// already has content, which must keep it, and into a new room, which must not come into being.
TEST(DungeonRoomModel, RefusesBrokenDocumentsAndKeepsItsContent) {
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        // Whether the reader's status is still OK after the refusal. An older format version is
        // turned down without a reader error, whereas the other cases leave one behind.
        bool statusZero;
    };
    // Just the first match is replaced, so each search text has to pick out its target. Key ID 4
    // occurs in both the door and the key, but it is followed by "bounds" in the door alone. Rank
    // 300 does not fit in a byte and is refused, unlike rank 9, which fits and is clamped.
    const Case cases[] = {
        {"an older format version", "\"format_version\": 5", "\"format_version\": 4", true},
        {"no canvas", "\"canvas\"", "\"atlas\"", false},
        {"an unknown enemy", "\"type\": \"first_boss\"", "\"type\": \"goblin\"", false},
        {"a rank that is not a byte", "\"rank\": 9", "\"rank\": 300", false},
        {"a door without key", "\"key_id\": 4, \"bounds\"", "\"bounds\"", false},
        {"an unknown staircase direction", "\"UP\"", "\"SIDEWAYS\"", false},
        {"an exit without bounds", "\"bounds\": {\"left\": 11", "\"area\": {\"left\": 11", false},
    };
    // One room serves all the cases, so content damaged by one failed load would also show up in
    // the cases after it.
    std::unique_ptr<DungeonRoomModel> room = readRoom(kRoom);
    ASSERT_NE(room, nullptr);
    for (const Case& c : cases) {
        std::string text = kRoom;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        auto reader = readerFor(text);
        EXPECT_FALSE(room->loadSerializedData(*reader)) << c.what;
        EXPECT_EQ(reader->status == SERIALIZATION_ERROR_OK, c.statusZero) << c.what;
        EXPECT_EQ(room->enemyCount(), 2u) << c.what;
        EXPECT_EQ(room->canvas, "tiles/keep.json") << c.what;
        EXPECT_EQ(readRoom(text), nullptr) << c.what;
    }
}

// Colours are written 0xRRGGBB, so 0x102030 is the pixel 16, 32, 48. That colour is listed twice,
// and the tests expect the first entry, "brick", to win over "shadowed". Black has no entry in
// spite of the function's name, which the test of unmapped colours relies on.
DungeonTileColorMap blackAndWhite() {
    DungeonTileColorMap colorMap;
    colorMap.entries = {{0xFFFFFF, TILE_TYPE_FLOOR, Atom::fromString("floor")},
                        {0x102030, TILE_TYPE_WALL, Atom::fromString("brick")},
                        {0x102030, TILE_TYPE_FLOOR, Atom::fromString("shadowed")}};
    return colorMap;
}

TEST(DungeonRoomModel, TileMapRowsStartAtTheBottomAndIgnoreAlpha) {
    // Two rows of three pixels, the first row in memory being the bottom one; rows are padded
    // to eight bytes (RGB) or carry alpha (RGBA).
    const uint8_t rgb[] = {255, 255, 255, 16,  32,  48,  255, 255, 255, 0, 0, 0, 0, 0, 0, 0,
                           16,  32,  48,  255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t rgba[] = {255, 255, 255, 0, 16,  32,  48,  9,   255, 255, 255, 255,
                            16,  32,  48,  1, 255, 255, 255, 128, 255, 255, 255, 255};
    struct Case {
        const uint8_t* pixels;
        uint32_t bytesPerRow;
        uint32_t bytesPerPixel;
    };
    // Three RGB pixels take 9 bytes, padded here to 16; three RGBA pixels fill 12 exactly. Both
    // must give the same tiles, so rows have to be found by bytesPerRow and not by width times
    // pixel size.
    for (const Case& c : {Case{rgb, 16, 3}, Case{rgba, 12, 4}}) {
        DungeonRoomModel room;
        // Only one stderr capture may be open at a time, so each pass has to collect its output
        // before the next one begins.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(
            room.loadTileMap(blackAndWhite(), c.pixels, 3, 2, c.bytesPerRow, c.bytesPerPixel));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(room.width, 3u);
        ASSERT_EQ(room.height, 2u);
        // A tile's index is y * width + x with y counted from the bottom, so the walls at 1 and 3
        // are the tiles (1, 0) and (0, 1).
        const char* expected[] = {"floor", "brick", "floor", "brick", "floor", "floor"};
        for (size_t index = 0; index < 6; index++) {
            EXPECT_EQ(room.tiles[index].name, Atom::fromString(expected[index])) << index;
            EXPECT_EQ(room.tiles[index].type,
                      index == 1 || index == 3 ? TILE_TYPE_WALL : TILE_TYPE_FLOOR);
        }
    }
}

// An unknown colour does not fail the load. The black pixel at (1, 0) becomes a nameless wall at
// index 1, and the message goes into the room's warnings instead of stderr.
TEST(DungeonRoomModel, AnUnmappedColourWarnsAndLeavesAWall) {
    const uint8_t pixels[] = {255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    DungeonRoomModel room;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(room.loadTileMap(blackAndWhite(), pixels, 2, 2, 6, 3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(room.warnings,
              std::vector<std::string>{
                  "A dungeon tile map of dimensions 2, 2 has unmapped color 0x000000 at 1, 0"});
    EXPECT_EQ(room.tiles[1].type, TILE_TYPE_WALL);
    EXPECT_EQ(room.tiles[1].name, Atom());
    EXPECT_EQ(room.tiles[0].type, TILE_TYPE_FLOOR);
}

TEST(DungeonRoomModel, AnEmptyColourMapGivesOneLinePerColourNotPerTile) {
    // 40 x 40 tiles in 20 colours, none of them mapped.
    std::vector<uint8_t> pixels(40 * 40 * 3);
    // Only the red byte varies; the vector starts zeroed. The 1600 tiles share 20 colours evenly,
    // 80 tiles each, hence one tile named in a warning "and 79 more".
    for (size_t tile = 0; tile < 40 * 40; tile++) {
        pixels[tile * 3] = static_cast<uint8_t>(tile % 20);
    }
    DungeonRoomModel room;
    // The path is added to the messages when it is set; the previous test leaves it empty and
    // expects no file in its warning.
    room.tileMapFile = "rooms/hall.png";
    ASSERT_TRUE(room.loadTileMap(DungeonTileColorMap(), pixels.data(), 40, 40, 120, 3));
    // Eight colours get a line of their own and a ninth line sums up the other 12. The lines
    // follow the order in which colours first appear, so index 1 is red value 1, first met at (1,
    // 0).
    ASSERT_EQ(room.warnings.size(), 9u);
    EXPECT_EQ(room.warnings[1],
              "A dungeon tile map of dimensions 40, 40 has unmapped color 0x010000 at 1, 0 in "
              "rooms/hall.png (and 79 more tiles of that colour)");
    EXPECT_EQ(room.warnings.back(), "12 more colours of rooms/hall.png are unmapped");
}

TEST(DungeonRoomModel, RefusesGreyImagesAndRoomsTooLargeToDraw) {
    // White throughout, which the colour map knows, and one pixel longer than the largest room, so
    // the oversized row has real data behind it.
    std::vector<uint8_t> pixels(3 * (DungeonRoomModel::MAX_TILES + 1), 255);
    DungeonRoomModel room;
    room.name = Atom::fromString("vast");
    struct Case {
        uint32_t width;
        uint32_t height;
        uint32_t bytesPerRow;
        uint32_t bytesPerPixel;
        const char* error;
    };
    // In 32 bits 65536 x 65536 wraps to 0, so the tile count must be worked out more widely for
    // that case to be refused. Its row size of 3 is also too short, yet the size error is
    // expected, so that check comes first. In the last case four RGB pixels need 12 bytes, but a
    // row has 6.
    const Case cases[] = {
        {2, 2, 2, 1,
         "Error: The tile map of room \"vast\" has 1 bytes per pixel; tile maps must be RGB or "
         "RGBA images\n"},
        {2, 2, 4, 2,
         "Error: The tile map of room \"vast\" has 2 bytes per pixel; tile maps must be RGB or "
         "RGBA images\n"},
        {DungeonRoomModel::MAX_TILES + 1, 1, 3 * (DungeonRoomModel::MAX_TILES + 1), 3,
         "Error: The tile map of room \"vast\" has 10923 x 1 tiles, more than the 10922 a room "
         "can hold\n"},
        {65536, 65536, 3, 3,
         "Error: The tile map of room \"vast\" has 65536 x 65536 tiles, more than the 10922 a "
         "room can hold\n"},
        {4, 2, 6, 3, "Error: The tile map of room \"vast\" holds no complete rows of 4 pixels\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(room.loadTileMap(blackAndWhite(), pixels.data(), c.width, c.height,
                                      c.bytesPerRow, c.bytesPerPixel));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
        EXPECT_TRUE(room.tiles.empty());
    }
    // The largest room that can be drawn loads.
    EXPECT_TRUE(room.loadTileMap(blackAndWhite(), pixels.data(), DungeonRoomModel::MAX_TILES, 1,
                                 3 * DungeonRoomModel::MAX_TILES, 3));
    // The limit is inclusive: 10922 tiles load, 10923 do not.
    EXPECT_EQ(room.tiles.size(), DungeonRoomModel::MAX_TILES);
}

}  // namespace

// Signs are read into their own list, never among the game's objects; their texts are outside
// data, escaped and kept to their limit, and a room keeps at most its limit of
// them. Written out, they read back the same.
TEST(DungeonRoomModel, SignsAreTheirOwnBoundedAndEscaped) {
    // The loop runs up to and including the limit, giving 17 signs, and the long one makes 18, two
    // more than the room keeps. The long sign comes last and is dropped here, which is why it is
    // tested again alone.
    std::string json = kRoom;
    std::string signs;
    for (size_t index = 0; index <= RoomSign::MAX_PER_ROOM; index++) {
        signs += R"(, {"type": "sign", "position": {"x": 2.5, "y": 1.5}, "text": "sign )" +
                 std::to_string(index) + "\"}";
    }
    // The doubled backslashes leave JSON escapes in the document, so the control characters appear
    // only once the reader has decoded them.
    const std::string longText = "\\u001b]0;title\\u0007" + std::string(300, 'x');
    signs += R"(, {"type": "sign", "position": {"x": 4.5, "y": 2.5}, "text": ")" + longText + "\"}";
    // This spot is the end of the "objects" array. Each sign begins with a comma so that it can
    // follow the last staircase.
    json.insert(json.find("\n  ],\n  \"exits\""), signs);
    std::unique_ptr<DungeonRoomModel> room = readRoom(json);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->objectCount(), 6u);
    ASSERT_EQ(room->signs.size(), RoomSign::MAX_PER_ROOM);
    EXPECT_EQ(room->signs[3].text, "sign 3");
    EXPECT_EQ(room->signs[3].position.x, 2.5f);
    EXPECT_NE(std::find(room->adjustedValues.begin(), room->adjustedValues.end(),
                        "the room has 18 signs; the first 16 count"),
              room->adjustedValues.end());

    // The long one alone: escaped, then cut to its limit.
    std::string one = kRoom;
    one.insert(
        one.find("\n  ],\n  \"exits\""),
        R"(, {"type": "sign", "position": {"x": 4.5, "y": 2.5}, "text": ")" + longText + "\"}");
    room = readRoom(one);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->signs.size(), 1u);
    const std::string& text = room->signs[0].text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    // Searching backwards from position 0 tests for a prefix. Each control character has become
    // four visible ones, so the text is 16 + 300 = 316 characters before the cut, and the limit
    // counts the escaped form.
    EXPECT_EQ(text.rfind("\\x1B]0;title\\x07xxx", 0), 0u) << text;
    EXPECT_EQ(text.size(), RoomSign::MAX_TEXT);
    // The ranks the room clamps, and the text.
    EXPECT_EQ(room->adjustedValues.size(), readRoom(kRoom)->adjustedValues.size() + 1);

    JSONSerializationContext writer;
    room->serialize(writer);
    std::optional<std::string> written = writer.writeToString(JSON_EMITTER_FORMAT_COMPACT);
    ASSERT_TRUE(written.has_value());
    std::unique_ptr<DungeonRoomModel> copy = readRoom(*written);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->signs.size(), 1u);
    // The stored text now contains real backslashes. Equality here means that reading it again
    // does not escape them a second time.
    EXPECT_EQ(copy->signs[0].text, text);
    EXPECT_EQ(copy->objectCount(), room->objectCount());
}
