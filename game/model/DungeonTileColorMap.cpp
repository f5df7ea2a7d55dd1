/*
 * Reads and writes the table that gives each tile map colour its tile type and name, and looks
 * colours up in it. Loading gathers the entries in a local list, turning each key into a number
 * with parseColorKey, and replaces the table only after the whole document was read without error.
 * Writing uses the same type names and a key form that parseColorKey accepts.
 */
#include "game/model/DungeonTileColorMap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "game/model/DungeonTile.h"
#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

namespace {

constexpr EnumerationPair kTileTypes[] = {{"wall", TILE_TYPE_WALL}, {"floor", TILE_TYPE_FLOOR}};

}  // namespace

std::unique_ptr<DungeonTileColorMap> DungeonTileColorMap::deserialize(
    DeserializationContext& context) {
    auto colorMap = create();
    if (!colorMap->loadSerializedData(context)) {
        return nullptr;
    }
    return colorMap;
}

bool DungeonTileColorMap::loadSerializedData(DeserializationContext& context) {
    context.beginStructure("tile_color_map");
    uint16_t version = context.readUInt16("format_version");
    // The version is judged only if it could be read. After a failed read the status keeps the
    // loop below from running, and the final check returns false.
    if (context.status == SERIALIZATION_ERROR_OK && version != FORMAT_VERSION) {
        context.noteFailure("\"format_version\" is " + std::to_string(version) + ", not " +
                            std::to_string(FORMAT_VERSION));
        return false;
    }

    std::vector<TileColorEntry> colors;
    size_t colorCount = context.beginDictionary("colors");
    for (size_t index = 0; index < colorCount && context.status == SERIALIZATION_ERROR_OK;
         index++) {
        const char* key = context.readNextDictionaryKey();
        // Tested before the key is parsed or put into a message; the status after the loop decides
        // whether the load succeeded.
        if (key == nullptr) {
            break;
        }
        std::optional<uint32_t> color = parseColorKey(key);
        if (!color) {
            context.noteFailure("the colour key \"" + std::string(key) +
                                "\" is not a hexadecimal number");
            return false;
        }
        TileColorEntry entry;
        entry.color = *color;
        // The entry is opened by the key's own text, not by the parsed number, since several
        // spellings give one colour: "ff" and "0x0000FF" are both 255.
        context.beginStructure(key);
        entry.type = context.readEnumeration("type", kTileTypes);
        entry.tile = Atom::fromString(context.readString("tile"));
        context.endStructure();
        colors.push_back(entry);
    }
    context.endDictionary();
    context.endStructure();

    if (context.status != SERIALIZATION_ERROR_OK) {
        return false;
    }
    entries = std::move(colors);
    return true;
}

void DungeonTileColorMap::serialize(SerializationContext& context) const {
    context.beginStructure("tile_color_map");
    context.writeUInt16("format_version", FORMAT_VERSION);
    context.beginDictionary("colors");
    for (const TileColorEntry& entry : entries) {
        char key[16];
        // Padded to six digits, so 255 becomes "0x0000FF". Even a full 32-bit value takes ten
        // characters and the terminator, which fits the buffer.
        std::snprintf(key, sizeof key, "0x%06X", entry.color);
        context.beginStructure(key);
        context.writeEnumeration("type", entry.type, kTileTypes);
        context.writeString("tile", entry.tile ? entry.tile.c_str() : "");
        context.endStructure();
    }
    context.endDictionary();
    context.endStructure();
}

const TileColorEntry* DungeonTileColorMap::findColor(uint32_t color) const {
    for (const TileColorEntry& entry : entries) {
        if (entry.color == color) {
            // Points into `entries`, so it is valid only until that list changes, as a successful
            // load does.
            return &entry;
        }
    }
    return nullptr;
}

std::optional<uint32_t> DungeonTileColorMap::parseColorKey(const char* key) {
    if (key == nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an earlier ERANGE would otherwise
    // reject a good key.
    errno = 0;
    unsigned long long value = std::strtoull(key, &end, 16);
    // ERANGE catches numbers too big for strtoull itself, the last test those that merely exceed
    // 32 bits, such as "0x100000000". A key like "-1" wraps to the largest unsigned long long and
    // is refused too.
    if (end == key || errno == ERANGE || value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}
