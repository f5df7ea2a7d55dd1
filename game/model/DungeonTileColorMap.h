#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"

class DeserializationContext;
class SerializationContext;

// One colour of a tile map image and the tile it stands for.
struct TileColorEntry {
    // 0xRRGGBB.
    uint32_t color = 0;
    // TILE_TYPE_WALL or TILE_TYPE_FLOOR.
    int32_t type = 0;
    Atom tile;
};

// Which pixel colour of a room's tile map image stands for which tile.
//
// The document is one structure: "format_version" (0) and "colors", a dictionary from a colour
// key (a hexadecimal number, written "0x%06X") to {"type": "wall" or "floor", "tile": name}.
class DungeonTileColorMap : public BurlObject {
  public:
    static constexpr uint16_t FORMAT_VERSION = 0;

    // In the order the reader delivered them; the first entry of a colour wins.
    std::vector<TileColorEntry> entries;

    DungeonTileColorMap() = default;
    static std::unique_ptr<DungeonTileColorMap> create() {
        return std::make_unique<DungeonTileColorMap>();
    }
    ~DungeonTileColorMap() override = default;

    // A new map read from `context`, or null when the document is not a valid colour map.
    static std::unique_ptr<DungeonTileColorMap> deserialize(DeserializationContext& context);
    // Fills this map from `context`; on failure the map is left untouched.
    bool loadSerializedData(DeserializationContext& context);
    void serialize(SerializationContext& context) const;

    size_t entryCount() const { return entries.size(); }
    // The first entry for `color`, or null.
    const TileColorEntry* findColor(uint32_t color) const;

    // A colour key read as the "%x" scanning conversion reads it (leading space, a sign and a
    // 0x prefix allowed, reading up to the first character that is not a hexadecimal digit);
    // nothing when no digit starts the key or the number exceeds 32 bits.
    static std::optional<uint32_t> parseColorKey(const char* key);
};
