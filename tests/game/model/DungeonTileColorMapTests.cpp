/*
 * Checks the table that links image colours to tiles, in both directions between JSON and memory.
 * Colours are the keys of a JSON object and are parsed as hexadecimal text into entries kept in
 * document order, which findColor searches for the first match. The tests cover lookup, the exact
 * written form, refusal of faulty documents, and the key parser on its own.
 */
#include "game/model/DungeonTileColorMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/model/DungeonTile.h"
#include "serialization/JSONSerializationContext.h"
#include "tests/game/model/DungeonFixture.h"

namespace {

// "0x00ff80" and "00FF80" differ in prefix and case but mean the same colour. Both entries are
// kept, giving 3 in all, and a search returns the earlier one, so "grass" hides "hedge".
TEST(DungeonTileColorMap, KeysWithAndWithoutPrefixNameTheSameColourAndTheFirstWins) {
    auto reader = readerFor(R"({"format_version": 0, "colors": {
        "0x00ff80": {"type": "floor", "tile": "grass"},
        "00FF80": {"type": "wall", "tile": "hedge"},
        "0": {"type": "wall", "tile": "rock"}}})");
    std::unique_ptr<DungeonTileColorMap> colorMap = DungeonTileColorMap::deserialize(*reader);
    ASSERT_NE(colorMap, nullptr);
    ASSERT_EQ(colorMap->entryCount(), 3u);
    EXPECT_EQ(colorMap->entries[0].color, 0x00FF80u);
    EXPECT_EQ(colorMap->entries[1].color, 0x00FF80u);
    const TileColorEntry* green = colorMap->findColor(0x00FF80);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->type, TILE_TYPE_FLOOR);
    EXPECT_EQ(green->tile, Atom::fromString("grass"));
    // The short key "0" is colour zero; leading digits are not required when reading.
    EXPECT_EQ(colorMap->findColor(0)->tile, Atom::fromString("rock"));
    EXPECT_EQ(colorMap->findColor(0x123456), nullptr);
}

TEST(DungeonTileColorMap, WritesSixUpperCaseHexDigitsAndReadsThemBack) {
    DungeonTileColorMap colorMap;
    // 0x00ab0c has leading zeros and lower-case letters in the source, so the output shows both
    // the padding to six digits and the upper case.
    colorMap.entries = {{0x00ab0c, TILE_TYPE_FLOOR, Atom::fromString("moss")},
                        {0xFFFFFF, TILE_TYPE_WALL, Atom::fromString("chalk")}};
    JSONSerializationContext writer;
    colorMap.serialize(writer);
    std::optional<std::string> text = writer.writeToString(JSON_EMITTER_FORMAT_COMPACT);
    ASSERT_TRUE(text.has_value());
    // The whole text is compared, so the order of members and entries is fixed as well, not just
    // the keys.
    EXPECT_EQ(*text,
              "{\"format_version\":0,\"colors\":{\"0x00AB0C\":{\"type\":\"floor\",\"tile\":"
              "\"moss\"},\"0xFFFFFF\":{\"type\":\"wall\",\"tile\":\"chalk\"}}}");
    auto reader = readerFor(*text);
    std::unique_ptr<DungeonTileColorMap> copy = DungeonTileColorMap::deserialize(*reader);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->entryCount(), 2u);
    EXPECT_EQ(copy->entries[0].color, 0x00AB0Cu);
    EXPECT_EQ(copy->entries[1].type, TILE_TYPE_WALL);
    EXPECT_EQ(copy->entries[1].tile, Atom::fromString("chalk"));
}

TEST(DungeonTileColorMap, RefusesBrokenDocuments) {
    struct Case {
        const char* what;
        const char* json;
        bool statusZero;
    };
    // The version and the colour key are refused while the reader's status stays OK, since as JSON
    // both are well formed. An unknown tile type, a missing tile name and missing colours do leave
    // an error in the reader.
    const Case cases[] = {
        {"another version", R"({"format_version": 1, "colors": {}})", true},
        {"a key that is no number", R"({"format_version": 0, "colors": {
            "green": {"type": "floor", "tile": "grass"}}})",
         true},
        {"a tile type not in the list", R"({"format_version": 0, "colors": {
            "0x00FF00": {"type": "lava", "tile": "grass"}}})",
         false},
        {"no tile name", R"({"format_version": 0, "colors": {
            "0x00FF00": {"type": "floor"}}})",
         false},
        {"no colours", R"({"format_version": 0})", false},
    };
    for (const Case& c : cases) {
        auto reader = readerFor(c.json);
        EXPECT_EQ(DungeonTileColorMap::deserialize(*reader), nullptr) << c.what;
        EXPECT_EQ(reader->status == SERIALIZATION_ERROR_OK, c.statusZero) << c.what;
    }
}

// The prefix is optional and may be in either case. Parsing stops at the first character that is
// no hexadecimal digit, so "12 and more" gives 0x12, while "xyz" has no digit to begin with and
// gives no value.
TEST(DungeonTileColorMap, ParsesColourKeysAsHexadecimalScanning) {
    EXPECT_EQ(DungeonTileColorMap::parseColorKey("0xFFFFFF"), 0xFFFFFFu);
    EXPECT_EQ(DungeonTileColorMap::parseColorKey("0Xabc"), 0xABCu);
    EXPECT_EQ(DungeonTileColorMap::parseColorKey("7f"), 0x7Fu);
    EXPECT_EQ(DungeonTileColorMap::parseColorKey("12 and more"), 0x12u);
    EXPECT_EQ(DungeonTileColorMap::parseColorKey("xyz"), std::nullopt);
    EXPECT_EQ(DungeonTileColorMap::parseColorKey(""), std::nullopt);
    // This number needs 33 bits. It is refused rather than cut down to 0xFFFFFFFF.
    EXPECT_EQ(DungeonTileColorMap::parseColorKey("0x1FFFFFFFF"), std::nullopt);
}

}  // namespace
