/*
 * Reads and writes the room document and turns a decoded picture into the room's grid of tiles.
 * deserialize fills a fresh model through loadSerializedData, whose helpers readEnemy and
 * readObject note changed values in one shared list; serialize goes the other way with writeEnemy
 * and writeObject. Signs share the document's "objects" array with the game's objects but are kept
 * in a list of their own. loadTileMap is a separate step for after the document is read, since its
 * messages use the room's name and picture path; the grid it makes is not serialized.
 */
#include "game/model/DungeonRoomModel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "framework/StringUtilities.h"
#include "game/model/DungeonFormat.h"
#include "game/model/DungeonTileColorMap.h"
#include "game/model/EnemyCatalog.h"
#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

using DungeonFormat::clampRank;
using DungeonFormat::readBounds;
using DungeonFormat::readPosition;
using DungeonFormat::writeBounds;
using DungeonFormat::writePosition;

namespace {

// These tables serve reading and writing alike, so changing a name here changes both at once, and
// documents with the former name no longer match.
constexpr EnumerationPair kItemTypes[] = {{"heal_powerup", INVENTORY_ITEM_HEAL_POWERUP},
                                          {"key", INVENTORY_ITEM_KEY}};
constexpr EnumerationPair kObjectTypes[] = {{"heal_powerup", ROOM_OBJECT_HEAL_POWERUP},
                                            {"door", ROOM_OBJECT_DOOR},
                                            {"key", ROOM_OBJECT_KEY},
                                            {"rank_up_powerup", ROOM_OBJECT_RANK_UP_POWERUP},
                                            {"staircase", ROOM_OBJECT_STAIRCASE},
                                            {"sign", ROOM_OBJECT_SIGN}};
// The numbers matter: readObject takes anything but 0 as down, and writeObject writes 1 for down
// and 0 for up.
constexpr EnumerationPair kStaircaseDirections[] = {{"UP", 0}, {"DOWN", 1}};

// Key ids are signed 16-bit numbers in files and travel in an inventory item's unsigned value.
uint32_t keyItemValue(int16_t keyId) {
    // The sign is extended to 32 bits: key id -1 travels as 0xFFFFFFFF, and keyIdOfItem turns that
    // back into -1.
    return static_cast<uint32_t>(static_cast<int32_t>(keyId));
}
int16_t keyIdOfItem(uint32_t value) {
    // Keeps the low 16 bits, which loses nothing for a value made by keyItemValue; any other value
    // can change, as 65537 would become 1.
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

// A rank as the file gives it, kept to 2 at most; a larger one is noted in `adjusted` as
// "FIELD is N; it counts as 2".
int32_t readRank(uint32_t rank, const std::string& field, std::vector<std::string>& adjusted) {
    // clampRank does not tell whether it changed anything, so the note is made here from the raw
    // number: 5 leaves a note and gives 2, while 0, 1 and 2 pass without one.
    if (rank > 2) {
        adjusted.push_back(field + " is " + std::to_string(rank) + "; it counts as 2");
    }
    return clampRank(rank);
}

// Reads one element of "enemies". `field` is its path, such as "enemies[2]", and serves only to
// word the notes. After a failed read the enemy may be half filled; loadSerializedData then
// discards the whole list.
EnemySpawn readEnemy(DeserializationContext& context, const std::string& field,
                     std::vector<std::string>& adjusted) {
    EnemySpawn enemy;
    // Elements of an array have no key, hence the null here, for the inventory items and for the
    // waypoints.
    context.beginStructure(nullptr);
    enemy.type = context.readEnumeration("type", EnemyCatalog::fileNames());
    // An enemy's rank is an 8-bit number in the file, while the ranks of powerups are 16-bit;
    // writeEnemy keeps to the same widths.
    enemy.rank = readRank(context.readUInt8("rank"), field + ".rank", adjusted);
    context.beginStructure("start");
    enemy.position = readPosition(context, "position");
    enemy.facing = static_cast<CompassDirection>(
        context.readEnumeration("facing", COMPASS_DIRECTION_ENUMERATION));
    context.endStructure();

    size_t itemCount = context.beginArray("inventory");
    for (size_t index = 0; index < itemCount && context.status == SERIALIZATION_ERROR_OK; index++) {
        InventoryItem item;
        context.beginStructure(nullptr);
        item.type = static_cast<uint32_t>(context.readEnumeration("type", kItemTypes));
        // The type must be read first, as it decides which field follows and what item.value
        // means: the clamped rank of a powerup or the id of a key. A rank of 4 in the first item
        // of the third enemy is noted as "enemies[2].inventory[0].rank is 4; it counts as 2".
        if (item.type == INVENTORY_ITEM_HEAL_POWERUP) {
            item.value = static_cast<uint32_t>(
                readRank(context.readUInt16("rank"),
                         field + ".inventory[" + std::to_string(index) + "].rank", adjusted));
        } else {
            item.value = keyItemValue(context.readInt16("key_id"));
        }
        context.endStructure();
        enemy.inventory.push_back(item);
    }
    context.endArray();

    size_t waypointCount = context.beginArray("patrol_route");
    for (size_t index = 0; index < waypointCount && context.status == SERIALIZATION_ERROR_OK;
         index++) {
        enemy.patrolRoute.push_back(readPosition(context, nullptr));
    }
    context.endArray();
    context.endStructure();
    return enemy;
}

// A sign's text as the game keeps it: control bytes escaped, then at most RoomSign::MAX_TEXT
// bytes, cut before a character's UTF-8 continuation bytes; so a text written out reads back
// the same.
std::string signText(const char* text, const std::string& field,
                     std::vector<std::string>& adjusted) {
    // A string view must not be made from a null pointer, so a null text becomes an empty one. The
    // length is measured after escaping, because the limit applies to the text as it is kept.
    std::string kept = escapeControlBytes(text == nullptr ? std::string_view() : text);
    if (kept.size() > RoomSign::MAX_TEXT) {
        adjusted.push_back(field + ".text is " + std::to_string(kept.size()) +
                           " bytes long; the first " + std::to_string(RoomSign::MAX_TEXT) +
                           " count");
        size_t end = RoomSign::MAX_TEXT;
        // kept is longer than MAX_TEXT here, so kept[end] exists. If it is the third byte of a
        // three-byte character, end moves back two places to the lead byte and the resize drops
        // the whole character instead of leaving a broken one.
        while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) {
            --end;
        }
        kept.resize(end);
    }
    return kept;
}

// Reads one element of "objects". A sign's content goes into `signs`, and the returned object then
// carries just the type, by which the caller knows not to keep it as a game object.
RoomObjectSpawn readObject(DeserializationContext& context, const std::string& field,
                           std::vector<std::string>& adjusted, std::vector<RoomSign>& signs) {
    RoomObjectSpawn object;
    context.beginStructure(nullptr);
    object.type = context.readEnumeration("type", kObjectTypes);
    // The type decides which fields are read next, so none of them is read once the type has
    // failed.
    if (context.status == SERIALIZATION_ERROR_OK) {
        switch (object.type) {
            case ROOM_OBJECT_HEAL_POWERUP:
                object.position = readPosition(context, "position");
                object.rank = readRank(context.readUInt16("rank"), field + ".rank", adjusted);
                break;
            case ROOM_OBJECT_DOOR:
                object.keyId = context.readInt16("key_id");
                object.bounds = readBounds(context, "bounds");
                break;
            case ROOM_OBJECT_KEY:
                object.keyId = context.readInt16("key_id");
                object.position = readPosition(context, "position");
                break;
            case ROOM_OBJECT_RANK_UP_POWERUP:
                object.position = readPosition(context, "position");
                break;
            case ROOM_OBJECT_STAIRCASE:
                object.down = context.readEnumeration("direction", kStaircaseDirections) != 0;
                object.position = readPosition(context, "position");
                break;
            case ROOM_OBJECT_SIGN: {
                RoomSign sign;
                sign.position = readPosition(context, "position");
                sign.text = signText(context.readString("text"), field, adjusted);
                signs.push_back(std::move(sign));
                break;
            }
            default:
                break;
        }
    }
    context.endStructure();
    return object;
}

// Keeps to the field order and number widths of readEnemy. The casts lose nothing for values that
// came from there: ranks are 0 to 2 and key ids began as 16-bit numbers.
void writeEnemy(SerializationContext& context, const EnemySpawn& enemy) {
    context.beginStructure(nullptr);
    context.writeEnumeration("type", enemy.type, EnemyCatalog::fileNames());
    context.writeUInt8("rank", static_cast<uint8_t>(enemy.rank));
    context.beginStructure("start");
    writePosition(context, "position", enemy.position);
    context.writeEnumeration("facing", static_cast<int32_t>(enemy.facing),
                             COMPASS_DIRECTION_ENUMERATION);
    context.endStructure();
    context.beginArray("inventory");
    for (const InventoryItem& item : enemy.inventory) {
        context.beginStructure(nullptr);
        context.writeEnumeration("type", static_cast<int32_t>(item.type), kItemTypes);
        if (item.type == INVENTORY_ITEM_HEAL_POWERUP) {
            context.writeUInt16("rank", static_cast<uint16_t>(item.value));
        } else {
            context.writeInt16("key_id", keyIdOfItem(item.value));
        }
        context.endStructure();
    }
    context.endArray();
    context.beginArray("patrol_route");
    for (Vector2f waypoint : enemy.patrolRoute) {
        writePosition(context, nullptr, waypoint);
    }
    context.endArray();
    context.endStructure();
}

// Writes for each type the fields that readObject reads for it, so a new type needs a case in
// both. Signs have none here because loadSerializedData keeps them out of `objects`; serialize
// writes them itself.
void writeObject(SerializationContext& context, const RoomObjectSpawn& object) {
    context.beginStructure(nullptr);
    context.writeEnumeration("type", object.type, kObjectTypes);
    switch (object.type) {
        case ROOM_OBJECT_HEAL_POWERUP:
            writePosition(context, "position", object.position);
            context.writeUInt16("rank", static_cast<uint16_t>(object.rank));
            break;
        case ROOM_OBJECT_DOOR:
            context.writeInt16("key_id", static_cast<int16_t>(object.keyId));
            writeBounds(context, "bounds", object.bounds);
            break;
        case ROOM_OBJECT_KEY:
            context.writeInt16("key_id", static_cast<int16_t>(object.keyId));
            writePosition(context, "position", object.position);
            break;
        case ROOM_OBJECT_RANK_UP_POWERUP:
            writePosition(context, "position", object.position);
            break;
        case ROOM_OBJECT_STAIRCASE:
            context.writeEnumeration("direction", object.down ? 1 : 0, kStaircaseDirections);
            writePosition(context, "position", object.position);
            break;
        default:
            break;
    }
    context.endStructure();
}

}  // namespace

std::unique_ptr<DungeonRoomModel> DungeonRoomModel::deserialize(DeserializationContext& context) {
    auto room = create();
    if (!room->loadSerializedData(context)) {
        return nullptr;
    }
    return room;
}

bool DungeonRoomModel::loadSerializedData(DeserializationContext& context) {
    context.beginStructure("dungeon_room");
    uint16_t version = context.readUInt16("format_version");
    // Checked before the other fields are read, so a document of another version is not taken
    // apart by the rules of this one. The status comes first so that a failed read keeps its own
    // reason.
    if (context.status == SERIALIZATION_ERROR_OK && version != FORMAT_VERSION) {
        context.noteFailure("\"format_version\" is " + std::to_string(version) + ", not " +
                            std::to_string(FORMAT_VERSION));
        return false;
    }

    Atom roomName = Atom::fromString(context.readString("name"));
    context.beginStructure("tile_map");
    const char* file = context.readString("file");
    const char* colorMap = context.readString("color_map");
    const char* canvasName = context.readString("canvas");
    context.endStructure();

    // Gathers the notes of this load alone. On success it replaces adjustedValues, so a second
    // load does not pile them up; loadTileMap, by contrast, appends to warnings.
    std::vector<std::string> adjusted;
    std::vector<EnemySpawn> enemyList;
    size_t enemyTotal = context.beginArray("enemies");
    for (size_t index = 0; index < enemyTotal && context.status == SERIALIZATION_ERROR_OK;
         index++) {
        enemyList.push_back(readEnemy(context, "enemies[" + std::to_string(index) + "]", adjusted));
    }
    context.endArray();

    std::vector<RoomObjectSpawn> objectList;
    std::vector<RoomSign> signList;
    size_t objectTotal = context.beginArray("objects");
    for (size_t index = 0; index < objectTotal && context.status == SERIALIZATION_ERROR_OK;
         index++) {
        RoomObjectSpawn object =
            readObject(context, "objects[" + std::to_string(index) + "]", adjusted, signList);
        // Signs are the view's: the game's objects are the rest.
        if (object.type != ROOM_OBJECT_SIGN) {
            objectList.push_back(object);
        }
    }
    context.endArray();
    // Signs are counted over the whole array and the first ones in document order stay. The rest
    // are gone from the model, so serialize does not write them either.
    if (signList.size() > RoomSign::MAX_PER_ROOM) {
        adjusted.push_back("the room has " + std::to_string(signList.size()) +
                           " signs; the first " + std::to_string(RoomSign::MAX_PER_ROOM) +
                           " count");
        signList.resize(RoomSign::MAX_PER_ROOM);
    }

    std::vector<RoomExitSpawn> exitList;
    size_t exitTotal = context.beginDictionary("exits");
    for (size_t index = 0; index < exitTotal && context.status == SERIALIZATION_ERROR_OK; index++) {
        // The key names the exit and also opens its structure below. A null key ends the loop even
        // when the announced count has not been reached.
        const char* exitName = context.readNextDictionaryKey();
        if (exitName == nullptr) {
            break;
        }
        RoomExitSpawn exit;
        exit.name = Atom::fromString(exitName);
        context.beginStructure(exitName);
        exit.bounds = readBounds(context, "bounds");
        context.endStructure();
        exitList.push_back(exit);
    }
    context.endDictionary();
    context.endStructure();

    // The three strings are tested for null as well, because assigning a null pointer to a
    // std::string is undefined. Until this point the model is unchanged, so a failure leaves its
    // former content in place.
    if (context.status != SERIALIZATION_ERROR_OK || file == nullptr || colorMap == nullptr ||
        canvasName == nullptr) {
        return false;
    }
    name = roomName;
    tileMapFile = file;
    colorMapFile = colorMap;
    canvas = canvasName;
    enemies = std::move(enemyList);
    objects = std::move(objectList);
    signs = std::move(signList);
    exits = std::move(exitList);
    adjustedValues = std::move(adjusted);
    return true;
}

// Writes the values as the model holds them, so a rank that was lowered to 2 or a sign text that
// was cut is written in its adjusted form and gives no note when read again.
void DungeonRoomModel::serialize(SerializationContext& context) const {
    context.beginStructure("dungeon_room");
    context.writeUInt16("format_version", FORMAT_VERSION);
    context.writeString("name", name ? name.c_str() : "");
    context.beginStructure("tile_map");
    context.writeString("file", tileMapFile.c_str());
    context.writeString("color_map", colorMapFile.c_str());
    context.writeString("canvas", canvas.c_str());
    context.endStructure();
    context.beginArray("enemies");
    for (const EnemySpawn& enemy : enemies) {
        writeEnemy(context, enemy);
    }
    context.endArray();
    context.beginArray("objects");
    for (const RoomObjectSpawn& object : objects) {
        writeObject(context, object);
    }
    // Signs follow in the same array as the objects. A document that mixed the two comes back with
    // its signs last, though the order within each group stays.
    for (const RoomSign& sign : signs) {
        context.beginStructure(nullptr);
        context.writeEnumeration("type", ROOM_OBJECT_SIGN, kObjectTypes);
        writePosition(context, "position", sign.position);
        context.writeString("text", sign.text.c_str());
        context.endStructure();
    }
    context.endArray();
    context.beginDictionary("exits");
    for (const RoomExitSpawn& exit : exits) {
        context.beginStructure(exit.name ? exit.name.c_str() : "");
        writeBounds(context, "bounds", exit.bounds);
        context.endStructure();
    }
    context.endDictionary();
    context.endStructure();
}

// The caller must supply mapHeight rows that lie bytesPerRow apart; the length of the buffer
// cannot be checked here. A wrong pixel format, too many tiles or rows that are too short print an
// error and return false with the model unchanged. Unmapped colours only add warnings, and the
// result is still true.
bool DungeonRoomModel::loadTileMap(const DungeonTileColorMap& colorMap, const uint8_t* pixels,
                                   uint32_t mapWidth, uint32_t mapHeight, uint32_t bytesPerRow,
                                   uint32_t bytesPerPixel) {
    const char* roomName = name ? name.c_str() : "";
    if (bytesPerPixel != 3 && bytesPerPixel != 4) {
        std::fprintf(stderr,
                     "Error: The tile map of room \"%s\" has %u bytes per pixel; tile maps must "
                     "be RGB or RGBA images\n",
                     roomName, bytesPerPixel);
        return false;
    }
    // Multiplied in 64 bits, since a 32-bit product could wrap round to a small number and pass
    // the limit: 65536 x 65536 would give 0.
    uint64_t tileCount = static_cast<uint64_t>(mapWidth) * mapHeight;
    if (tileCount > MAX_TILES) {
        std::fprintf(stderr,
                     "Error: The tile map of room \"%s\" has %u x %u tiles, more than the %u a "
                     "room can hold\n",
                     roomName, mapWidth, mapHeight, MAX_TILES);
        return false;
    }
    // An empty map may come without pixels and gives an empty grid. Rows may be longer than their
    // pixels need: ten RGB pixels take 30 bytes, so 32 bytes per row is accepted and 28 is
    // refused.
    if (tileCount > 0 &&
        (pixels == nullptr || bytesPerRow < static_cast<uint64_t>(mapWidth) * bytesPerPixel)) {
        std::fprintf(stderr,
                     "Error: The tile map of room \"%s\" holds no complete rows of %u pixels\n",
                     roomName, mapWidth);
        return false;
    }

    // Each unmapped colour is reported once, where it first occurs, with how often it does.
    struct Unmapped {
        uint32_t color;
        uint32_t x;
        uint32_t y;
        uint32_t count;
    };
    // Holds one entry per distinct colour, in the order of first occurrence from the first row on,
    // which is also the order of the warnings.
    std::vector<Unmapped> unmapped;
    // Each cell starts as a default DungeonTile, and a pixel with an unmapped colour leaves its
    // cell that way.
    std::vector<DungeonTile> grid(static_cast<size_t>(tileCount));
    for (uint32_t i = 0; i < mapHeight; i++) {
        // Steps by bytesPerRow and not by the width, so that padding at the end of a row is
        // skipped.
        const uint8_t* row = pixels + static_cast<size_t>(i) * bytesPerRow;
        for (uint32_t j = 0; j < mapWidth; j++) {
            const uint8_t* pixel = row + static_cast<size_t>(j) * bytesPerPixel;
            // Packs red, green and blue as 0xRRGGBB: the bytes 0x12, 0x34, 0x56 give 0x123456. A
            // fourth byte is ignored, so transparency does not affect the match.
            uint32_t color = (static_cast<uint32_t>(pixel[0]) << 16) |
                             (static_cast<uint32_t>(pixel[1]) << 8) | pixel[2];
            const TileColorEntry* entry = colorMap.findColor(color);
            if (entry == nullptr) {
                auto known = std::find_if(unmapped.begin(), unmapped.end(),
                                          [color](const Unmapped& u) { return u.color == color; });
                if (known != unmapped.end()) {
                    known->count++;
                } else {
                    // j is the column and i the row, so they are stored as x and y in that order.
                    unmapped.push_back({color, j, i, 1});
                }
                continue;
            }
            // The grid is stored row by row: in a map 10 tiles wide, column 3 of row 2 is at index
            // 23.
            DungeonTile& tile = grid[static_cast<size_t>(i) * mapWidth + j];
            tile.type = entry->type;
            tile.name = entry->tile;
        }
    }
    constexpr size_t COLORS_SHOWN = 8;
    // Limits what a picture that does not fit its colour map can add: 11 unmapped colours give 8
    // warnings of their own and one that says 3 more are unmapped.
    for (size_t index = 0; index < unmapped.size() && index < COLORS_SHOWN; index++) {
        const Unmapped& u = unmapped[index];
        // The buffer takes only fixed words and numbers; the file name, which can have any length,
        // is appended to the std::string afterwards.
        char line[256];
        std::snprintf(line, sizeof line,
                      "A dungeon tile map of dimensions %u, %u has unmapped color 0x%06X at %u, %u",
                      mapWidth, mapHeight, u.color, u.x, u.y);
        std::string warning = line;
        if (!tileMapFile.empty()) {
            warning += " in " + tileMapFile;
        }
        if (u.count > 1) {
            // The count includes the tile whose position is given, so 5 occurrences read as "and 4
            // more tiles".
            warning += " (and " + std::to_string(u.count - 1) + " more tiles of that colour)";
        }
        warnings.push_back(warning);
    }
    if (unmapped.size() > COLORS_SHOWN) {
        warnings.push_back(std::to_string(unmapped.size() - COLORS_SHOWN) + " more colours of " +
                           (tileMapFile.empty() ? "the tile map" : tileMapFile) + " are unmapped");
    }
    // Size and tiles change together and only after the checks have passed, so tiles.size() equals
    // width times height and a refused picture leaves the former grid in place.
    width = mapWidth;
    height = mapHeight;
    tiles = std::move(grid);
    return true;
}
