#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/math/Vector2f.h"
#include "game/model/CompassDirection.h"
#include "game/model/DungeonTile.h"
#include "game/model/InventoryModel.h"
#include "game/model/Rect4f.h"

class DeserializationContext;
class DungeonTileColorMap;
class SerializationContext;

// Kinds of room object a room file can place.
enum RoomObjectType : int32_t {
    ROOM_OBJECT_HEAL_POWERUP = 0,
    ROOM_OBJECT_DOOR = 1,
    ROOM_OBJECT_KEY = 2,
    ROOM_OBJECT_RANK_UP_POWERUP = 3,
    ROOM_OBJECT_STAIRCASE = 4,
    // Read into DungeonRoomModel::signs, never among its objects.
    ROOM_OBJECT_SIGN = 5,
};

// An enemy as the room file places it.
struct EnemySpawn {
    // The enemy kind, an EnemyType; room files name it (EnemyCatalog).
    int32_t type = 0;
    // 0 to 2.
    int32_t rank = 0;
    Vector2f position;
    CompassDirection facing = CompassDirection::NORTH;
    // The loot it drops when it dies.
    std::vector<InventoryItem> inventory;
    // Waypoints in tile units.
    std::vector<Vector2f> patrolRoute;
};

// An object as the room file places it. Which fields count depends on the type: a heal
// power-up has `rank` and `position`, a door `keyId` and `bounds`, a key `keyId` and `position`,
// a rank-up power-up `position`, a staircase `down` and `position`.
struct RoomObjectSpawn {
    int32_t type = ROOM_OBJECT_HEAL_POWERUP;
    int32_t rank = 0;
    int32_t keyId = 0;
    Rect4f bounds;
    Vector2f position;
    bool down = false;
};

// A plaque on a floor tile whose text the view shows while the player stands near it. Signs
// are read and drawn by the view alone: they are no game object and change nothing in the game.
// The text names actions in braces, "{attack}", for the player's own bindings of them
// (SignText). In the file a sign is an entry of "objects" of type "sign", with "position" and
// "text"; the text is outside data: its control bytes escaped, it is kept to MAX_TEXT bytes.
struct RoomSign {
    static constexpr size_t MAX_TEXT = 240;
    static constexpr size_t MAX_PER_ROOM = 16;

    Vector2f position;
    std::string text;
};

// A named exit area of a room.
struct RoomExitSpawn {
    Atom name;
    Rect4f bounds;
};

// The content of a room file and, once loadTileMap has run, the room's tiles: everything the
// game state needs to build the live room.
//
// The document is one structure: "format_version" (5), "name", "tile_map" ("file", "color_map",
// "canvas"), "enemies" and "objects" (arrays; the signs are among the objects) and "exits" (a
// dictionary from exit name to {"bounds"}). The tiles are not part of it.
class DungeonRoomModel : public BurlObject {
  public:
    static constexpr uint16_t FORMAT_VERSION = 5;
    // A room is drawn with 16-bit vertex counts at six vertices per tile: 65535 / 6 tiles.
    static constexpr uint32_t MAX_TILES = 10922;

    Atom name;
    // Path of the tile map image.
    std::string tileMapFile;
    // Path of the tile colour map file.
    std::string colorMapFile;
    // Name of the texture atlas the tiles are drawn from.
    std::string canvas;
    // Tile columns and rows, from the image.
    uint32_t width = 0;
    uint32_t height = 0;
    // width × height tiles, row-major from the bottom row.
    std::vector<DungeonTile> tiles;
    std::vector<EnemySpawn> enemies;
    std::vector<RoomObjectSpawn> objects;
    std::vector<RoomExitSpawn> exits;
    std::vector<RoomSign> signs;
    // Values of the file beyond their range that the game adjusts, one line each ("enemies[2].rank
    // is 7; it counts as 2"), from loadSerializedData.
    std::vector<std::string> adjustedValues;
    // The tile map's unmapped colours, once per colour where it first occurs, from loadTileMap.
    // The loader prints both lists as warnings naming the room file.
    std::vector<std::string> warnings;

    DungeonRoomModel() = default;
    static std::unique_ptr<DungeonRoomModel> create() {
        return std::make_unique<DungeonRoomModel>();
    }
    ~DungeonRoomModel() override = default;

    // A new model read from `context`, or null when the document is not a valid room (the
    // context's status tells why; it stays 0 for a wrong format version).
    static std::unique_ptr<DungeonRoomModel> deserialize(DeserializationContext& context);
    // Fills this model from `context`; on failure the model is left untouched.
    bool loadSerializedData(DeserializationContext& context);
    void serialize(SerializationContext& context) const;

    // Makes the tiles from a tile map image, one pixel per tile, the first row in memory being
    // the bottom row: each pixel's 0xRRGGBB (alpha ignored) is looked up in `colorMap`; a colour
    // the map lacks leaves a wall and is added to `warnings`. Only RGB and RGBA images
    // (three or four bytes per pixel) are tile maps, and a room holds at most MAX_TILES tiles:
    // anything else is refused with an error on standard error, and false leaves the tiles as
    // they were.
    virtual bool loadTileMap(const DungeonTileColorMap& colorMap, const uint8_t* pixels,
                             uint32_t width, uint32_t height, uint32_t bytesPerRow,
                             uint32_t bytesPerPixel);

    size_t enemyCount() const { return enemies.size(); }
    size_t objectCount() const { return objects.size(); }
    size_t exitCount() const { return exits.size(); }
};
