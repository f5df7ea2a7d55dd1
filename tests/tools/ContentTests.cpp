// Checks the game's content in Resources/: every file the code asks for exists, loads with the
// game's own decoders, and fits together (sounds, music, textures, atlases, the font, and a
// dungeon whose rooms draw, connect and can be played to the end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/VorbisAudioIO.h"
#include "game/model/DungeonRoomStateModel.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/PNGImageIO.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONParser.h"

namespace {

const std::string kResources = std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources/";
const char* const kDungeon = "dungeons/dungeon0/dungeon0.json";
const char* const kComplete = "__DUNGEON_COMPLETE__";
constexpr float kPlayerRadius = 0.4375f;

std::unique_ptr<JSONNode> loadJSON(const std::string& name) {
    return JSONParser::loadFile(kResources + name);
}

const JSONNode* member(const JSONNode& node, std::string_view key) {
    size_t index = node.subitemIndexForKey(key);
    return index == JSON_SUBITEM_NOT_FOUND ? nullptr : &node.subitems[index];
}

// The member's string, or "" (with a test failure) when it is missing or not a string.
std::string text(const JSONNode& node, std::string_view key) {
    const JSONNode* m = member(node, key);
    EXPECT_TRUE(m && m->type == JSON_TYPE_STRING) << key;
    return m && m->type == JSON_TYPE_STRING ? m->string : "";
}

double number(const JSONNode& node, std::string_view key) {
    const JSONNode* m = member(node, key);
    EXPECT_TRUE(m && m->type == JSON_TYPE_NUMBER) << key;
    return m && m->type == JSON_TYPE_NUMBER ? m->number : 0.0;
}

const JSONNode& child(const JSONNode& node, std::string_view key, JSONNodeType type) {
    static const JSONNode empty(JSON_TYPE_OBJECT);
    const JSONNode* m = member(node, key);
    EXPECT_TRUE(m && m->type == type) << key;
    return m && m->type == type ? *m : empty;
}

struct Point {
    float x, y;
};

Point point(const JSONNode& node) {
    return {static_cast<float>(number(node, "x")), static_cast<float>(number(node, "y"))};
}

struct Box {
    float left, right, bottom, top;
};

Box box(const JSONNode& node) {
    return {static_cast<float>(number(node, "left")), static_cast<float>(number(node, "right")),
            static_cast<float>(number(node, "bottom")), static_cast<float>(number(node, "top"))};
}

// A texture metadata file read by the game's own reader, and its picture.
struct LoadedTexture {
    std::unique_ptr<GLTexture> texture;
    std::unique_ptr<BitmapImage> image;
};

LoadedTexture loadTexture(const std::string& name) {
    LoadedTexture loaded;
    auto context = JSONDeserializationContext::createWithFile(kResources + name);
    if (context->status != 0) {
        ADD_FAILURE() << name << " doesn't parse";
        return loaded;
    }
    loaded.texture = GLTexture::deserialize(*context);
    if (!loaded.texture) {
        ADD_FAILURE() << name << " isn't a texture metadata file (status " << context->status
                      << ")";
        return loaded;
    }
    loaded.image =
        PNGImageIO::loadPNGFile(kResources + loaded.texture->imageName, PIXEL_FORMAT_NATIVE, true);
    if (!loaded.image) {
        ADD_FAILURE() << name << ": its image doesn't load";
        return loaded;
    }
    // The texture uploads the image's bytes as they are, so the layouts must agree.
    const std::map<GLenum, PixelFormat> layouts = {{GL_RGBA, PIXEL_FORMAT_RGBA},
                                                   {GL_RGB, PIXEL_FORMAT_RGB},
                                                   {GL_LUMINANCE_ALPHA, PIXEL_FORMAT_GRAY_ALPHA},
                                                   {GL_LUMINANCE, PIXEL_FORMAT_GRAY}};
    auto layout = layouts.find(loaded.texture->bitmapDataFormat);
    EXPECT_TRUE(layout != layouts.end() && layout->second == loaded.image->pixelFormat) << name;
    EXPECT_EQ(loaded.texture->bitmapDataType, static_cast<GLenum>(GL_UNSIGNED_BYTE)) << name;
    return loaded;
}

// An atlas file read by the game's own reader, after checking that its texture loads and that
// every entry lies inside it.
std::unique_ptr<GLTextureAtlas> loadAtlas(const std::string& name) {
    auto context = JSONDeserializationContext::createWithFile(kResources + name);
    if (context->status != 0) {
        ADD_FAILURE() << name << " doesn't parse";
        return nullptr;
    }
    auto atlas = GLTextureAtlas::deserialize(*context);
    if (!atlas) {
        ADD_FAILURE() << name << " isn't an atlas file (status " << context->status << ")";
        return nullptr;
    }
    EXPECT_NE(loadTexture(atlas->textureName).image, nullptr) << name;
    for (const char* key : atlas->getKeys()) {
        AtlasEntry e = atlas->lookup(key);
        EXPECT_TRUE(0 <= e.left && e.left < e.right && e.right <= 1 && 0 <= e.bottom &&
                    e.bottom < e.top && e.top <= 1)
            << name << " " << key;
    }
    return atlas;
}

uint8_t alphaAt(const BitmapImage& image, uint32_t x, uint32_t yFromTop) {
    uint32_t row = image.height - 1 - yFromTop;  // loaded with the rows flipped
    return image.pixels[row * image.bytesPerRow + x * 4 + 3];
}

// One room as its file, tile map and colour map describe it.
struct Room {
    std::string name;
    std::string canvas;
    uint32_t width = 0, height = 0;
    std::vector<DungeonTile> tiles;
    std::unique_ptr<JSONNode> json;

    bool floorAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < static_cast<int>(width) && y < static_cast<int>(height) &&
               tiles[static_cast<size_t>(y) * width + static_cast<size_t>(x)].type ==
                   TILE_TYPE_FLOOR;
    }
    bool floorAt(Point p) const {
        return floorAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    }
};

class DungeonContent : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dungeon_ = loadJSON(kDungeon);
        ASSERT_NE(dungeon_, nullptr);
        for (const JSONNode& file : child(*dungeon_, "rooms", JSON_TYPE_ARRAY).subitems) {
            rooms_.push_back(loadRoom(file.string));
        }
    }
    static void TearDownTestSuite() {
        dungeon_.reset();
        rooms_.clear();
    }

    static Room loadRoom(const std::string& file) {
        Room room;
        room.json = loadJSON(file);
        if (!room.json) {
            ADD_FAILURE() << file << " doesn't parse";
            return room;
        }
        const JSONNode& json = *room.json;
        EXPECT_EQ(number(json, "format_version"), 5) << file;
        room.name = text(json, "name");
        const JSONNode& tileMap = child(json, "tile_map", JSON_TYPE_OBJECT);
        room.canvas = text(tileMap, "canvas");

        auto colors = loadJSON(text(tileMap, "color_map"));
        EXPECT_NE(colors, nullptr) << file;
        std::map<uint32_t, int32_t> types;
        if (colors) {
            EXPECT_EQ(number(*colors, "format_version"), 0);
            for (const JSONNode& entry : child(*colors, "colors", JSON_TYPE_OBJECT).subitems) {
                char* end = nullptr;
                uint32_t color = static_cast<uint32_t>(std::strtoul(entry.key->c_str(), &end, 16));
                EXPECT_EQ(*end, '\0') << *entry.key;
                std::string type = text(entry, "type");
                EXPECT_TRUE(type == "wall" || type == "floor");
                text(entry, "tile");
                types.emplace(color, type == "floor" ? TILE_TYPE_FLOOR : TILE_TYPE_WALL);
            }
        }
        auto image =
            PNGImageIO::loadPNGFile(kResources + text(tileMap, "file"), PIXEL_FORMAT_NATIVE, true);
        if (!image) {
            ADD_FAILURE() << file << ": the tile map doesn't load";
            return room;
        }
        EXPECT_TRUE(image->pixelFormat == PIXEL_FORMAT_RGB ||
                    image->pixelFormat == PIXEL_FORMAT_RGBA);
        room.width = image->width;
        room.height = image->height;
        uint32_t bytesPerPixel = PixelFormat_bytesPerPixel(image->pixelFormat);
        for (uint32_t y = 0; y < room.height; ++y) {
            for (uint32_t x = 0; x < room.width; ++x) {
                const uint8_t* p = image->pixels + y * image->bytesPerRow + x * bytesPerPixel;
                uint32_t color = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                auto type = types.find(color);
                EXPECT_NE(type, types.end()) << file << ": unmapped colour at " << x << ", " << y;
                room.tiles.push_back({type == types.end() ? TILE_TYPE_WALL : type->second,
                                      Atom::fromString("tile")});
            }
        }
        return room;
    }

    static const Room* roomNamed(const std::string& name) {
        for (const Room& room : rooms_) {
            if (room.name == name) {
                return &room;
            }
        }
        return nullptr;
    }

    static inline std::unique_ptr<JSONNode> dungeon_;
    static inline std::vector<Room> rooms_;
};

TEST(Content, SoundListHoldsEverySoundTheGamePlaysAsDistinctMonoSounds) {
    const char* const names[] = {
        "menu_ok",       "menu_back", "menu_select",    "pause",        "level_complete",
        "sword_swing",   "knife",     "duelist_sword",  "player_shoot", "sneak",
        "ranger_lock",   "dash",      "player_hit",     "player_block", "player_death",
        "player_healed", "got_key",   "player_rank_up", "enemy_sword",  "boss_sword",
        "shoot",         "enemy_hit", "enemy_block",    "enemy_death",  "plunk",
        "door_unlocked"};
    auto list = loadJSON("sounds.json");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->type, JSON_TYPE_OBJECT);
    std::set<std::vector<uint8_t>> distinct;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto sound = VorbisAudioIO::loadOggVorbisFile(kResources + text(*list, name));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->channelCount, 1u);
        EXPECT_EQ(sound->sampleRate, 44100u);
        EXPECT_EQ(sound->bytesPerSample, 2u);
        EXPECT_GT(sound->frameCount, 44100u / 50);
        EXPECT_LT(sound->frameCount, 44100u * 3);
        EXPECT_TRUE(distinct.insert(sound->samples).second) << "sounds the same as another";
    }
}

TEST(Content, MusicIsAStereoLoopOfAtLeastAMinuteThatJoinsWithoutAClick) {
    auto music = VorbisAudioIO::loadOggVorbisFile(kResources + "music/dungeon.ogg");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->channelCount, 2u);
    EXPECT_EQ(music->sampleRate, 44100u);
    EXPECT_GE(music->frameCount, 60u * 44100u);
    // The step from the last frame back to the first is no larger than the steps inside the
    // track, so looping adds no click.
    const int16_t* s = music->samples16();
    size_t n = music->frameCount;
    int largestStep = 0;
    for (size_t i = 1; i < n; ++i) {
        for (size_t c = 0; c < 2; ++c) {
            largestStep = std::max(largestStep, std::abs(s[2 * i + c] - s[2 * (i - 1) + c]));
        }
    }
    for (size_t c = 0; c < 2; ++c) {
        EXPECT_LE(std::abs(s[c] - s[2 * (n - 1) + c]), largestStep / 4);
    }
}

TEST(Content, TexturesLoadWithPicturesWhereTheViewsLook) {
    for (const char* name : {"textures/apple.json", "textures/cloud.json", "textures/door.json",
                             "textures/door_crystal.json", "textures/gem.json",
                             "textures/rainbow.json", "textures/staircase.json"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(loadTexture(name).image, nullptr);
    }
    // The gem texture holds the key gem and the rank-up gem at the coordinates their views use.
    auto gems = loadTexture("textures/gem.json").image;
    ASSERT_NE(gems, nullptr);
    ASSERT_EQ(gems->pixelFormat, PIXEL_FORMAT_RGBA);
    auto centreAlpha = [&](float left, float right, float bottom, float top) {
        uint32_t x = static_cast<uint32_t>((left + right) / 2 * static_cast<float>(gems->width));
        uint32_t y =
            static_cast<uint32_t>((1 - (bottom + top) / 2) * static_cast<float>(gems->height));
        return alphaAt(*gems, x, y);
    };
    EXPECT_EQ(centreAlpha(0.015625f, 0.5f, 0.03125f, 0.984375f), 255);
    EXPECT_EQ(centreAlpha(0.53125f, 0.984375f, 0.109375f, 0.90625f), 255);
    // The door shard is a 33 x 49 picture in the top-left corner with nothing outside it.
    auto crystal = loadTexture("textures/door_crystal.json").image;
    ASSERT_NE(crystal, nullptr);
    ASSERT_EQ(crystal->pixelFormat, PIXEL_FORMAT_RGBA);
    EXPECT_GT(alphaAt(*crystal, 16, 24), 200);
    for (uint32_t y = 0; y < crystal->height; ++y) {
        for (uint32_t x = 0; x < crystal->width; ++x) {
            if (x >= 33 || y >= 49) {
                ASSERT_EQ(alphaAt(*crystal, x, y), 0) << x << ", " << y;
            }
        }
    }
}

TEST(Content, FontCoversEveryPrintableCharacterWithKerning) {
    auto context = JSONDeserializationContext::createWithFile(kResources + "font.json");
    ASSERT_EQ(context->status, 0);
    auto font = GLBitmapFont::deserialize(*context);
    ASSERT_NE(font, nullptr) << "status " << context->status;
    auto atlas = loadAtlas(font->atlasName);
    ASSERT_NE(atlas, nullptr);
    for (char c = GLBitmapFont::FIRST_CHARACTER; c <= GLBitmapFont::LAST_CHARACTER; ++c) {
        const BitmapFontCharacter& character = font->character(c);
        EXPECT_GT(character.advance, 0) << c;
        EXPECT_GT(character.glyphWidth, 0) << c;
        EXPECT_TRUE(atlas->hasKey(character.atlasKey)) << c;
    }
    // The classic pairs pull together.
    for (std::string pair : {"AV", "To", "Yo", "LT", "P."}) {
        EXPECT_LT(font->measureString(pair),
                  font->measureString(pair.substr(0, 1)) + font->measureString(pair.substr(1, 1)))
            << pair;
    }
}

TEST_F(DungeonContent, EveryRoomLoadsAndEveryTileItProducesIsInItsCanvas) {
    ASSERT_GE(rooms_.size(), 10u);
    std::map<std::string, std::unique_ptr<GLTextureAtlas>> canvases;
    std::set<std::string> names;
    for (const Room& room : rooms_) {
        SCOPED_TRACE(room.name);
        EXPECT_TRUE(names.insert(room.name).second) << "two rooms of the same name";
        EXPECT_LE(room.width * room.height, 10922u);
        if (!canvases.count(room.canvas)) {
            canvases[room.canvas] = loadAtlas(room.canvas);
        }
        ASSERT_NE(canvases[room.canvas], nullptr);
        std::vector<DungeonTile> live(room.tiles.size());
        generateEdgeTiles(room.tiles, live, room.width, room.height);
        for (const DungeonTile& tile : live) {
            ASSERT_TRUE(canvases[room.canvas]->hasKey(tile.name.c_str())) << tile.name.c_str();
        }
        // Everything in the room stands on floor, and every patrol can be walked: its waypoints
        // lie in the floor region of the enemy's start, closed doors counting as walls.
        std::vector<Box> doors;
        for (const JSONNode& object : child(*room.json, "objects", JSON_TYPE_ARRAY).subitems) {
            if (text(object, "type") == "door") {
                doors.push_back(box(child(object, "bounds", JSON_TYPE_OBJECT)));
            }
        }
        for (const JSONNode& enemy : child(*room.json, "enemies", JSON_TYPE_ARRAY).subitems) {
            const JSONNode& start = child(enemy, "start", JSON_TYPE_OBJECT);
            Point from = point(child(start, "position", JSON_TYPE_OBJECT));
            EXPECT_TRUE(room.floorAt(from));
            std::vector<bool> region(room.tiles.size(), false);
            std::vector<std::pair<int, int>> stack{
                {static_cast<int>(from.x), static_cast<int>(from.y)}};
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                bool inDoor = std::any_of(doors.begin(), doors.end(), [&](const Box& b) {
                    return x >= b.left && x < b.right && y >= b.bottom && y < b.top;
                });
                if (!room.floorAt(x, y) || inDoor ||
                    region[static_cast<size_t>(y) * room.width + x]) {
                    continue;
                }
                region[static_cast<size_t>(y) * room.width + x] = true;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    stack.emplace_back(x + dx, y + dy);
                }
            }
            for (const JSONNode& waypoint :
                 child(enemy, "patrol_route", JSON_TYPE_ARRAY).subitems) {
                Point p = point(waypoint);
                ASSERT_TRUE(room.floorAt(p));
                EXPECT_TRUE(
                    region[static_cast<size_t>(p.y) * room.width + static_cast<size_t>(p.x)])
                    << "waypoint " << p.x << ", " << p.y << " out of reach";
            }
        }
        for (const JSONNode& object : child(*room.json, "objects", JSON_TYPE_ARRAY).subitems) {
            if (text(object, "type") != "door") {
                EXPECT_TRUE(room.floorAt(point(child(object, "position", JSON_TYPE_OBJECT))));
            }
        }
    }
    // Every edge variant of both tile types, so any layout draws.
    for (const auto& [name, atlas] : canvases) {
        std::vector<const char*> keys = atlas->getKeys();
        size_t variants = std::count_if(keys.begin(), keys.end(), [](std::string_view key) {
            return key.starts_with("wall_") || key.starts_with("floor_");
        });
        EXPECT_EQ(variants, 94u) << name;
    }
    EXPECT_GE(canvases.size(), 2u);
}

TEST_F(DungeonContent, EveryExitLeadsToARoomOrCompletesTheDungeon) {
    const JSONNode& exits = child(*dungeon_, "exits", JSON_TYPE_OBJECT);
    const JSONNode& start = child(*dungeon_, "start", JSON_TYPE_OBJECT);
    const Room* first = roomNamed(text(start, "room"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->floorAt(point(child(start, "position", JSON_TYPE_OBJECT))));

    std::set<std::string> roomExits;
    for (const Room& room : rooms_) {
        for (const JSONNode& exit : child(*room.json, "exits", JSON_TYPE_OBJECT).subitems) {
            roomExits.insert(*exit.key);
            ASSERT_NE(member(exits, *exit.key), nullptr) << room.name << ": " << *exit.key;
        }
    }
    int completing = 0;
    for (const JSONNode& exit : exits.subitems) {
        SCOPED_TRACE(*exit.key);
        EXPECT_TRUE(roomExits.count(*exit.key)) << "no room has this exit";
        std::string target = text(exit, "room");
        if (target == kComplete) {
            ++completing;
            continue;
        }
        const Room* room = roomNamed(target);
        ASSERT_NE(room, nullptr);
        // The player arrives on floor, clear of the room's exits, so it doesn't leave at once.
        Point p = point(child(exit, "position", JSON_TYPE_OBJECT));
        EXPECT_TRUE(room->floorAt(p));
        for (const JSONNode& other : child(*room->json, "exits", JSON_TYPE_OBJECT).subitems) {
            Box b = box(child(other, "bounds", JSON_TYPE_OBJECT));
            bool touching = p.x + kPlayerRadius > b.left && p.x - kPlayerRadius < b.right &&
                            p.y + kPlayerRadius > b.bottom && p.y - kPlayerRadius < b.top;
            EXPECT_FALSE(touching) << "arrives touching " << *other.key;
        }
    }
    EXPECT_EQ(completing, 1);
}

// Walks the dungeon as a player would: flood-fills the floor it can reach, picks up keys lying
// around or dropped by the enemies it meets, opens doors with them, and follows exits, until
// nothing changes. The player's size and the doors are the same for every class.
TEST_F(DungeonContent, TheEndCanBeReachedAndEveryDoorOpened) {
    const JSONNode& exits = child(*dungeon_, "exits", JSON_TYPE_OBJECT);
    struct Door {
        int key;
        Box bounds;
        bool open = false;
    };
    struct RoomWalk {
        std::vector<Point> entries;
        std::vector<Door> doors;
        std::vector<bool> reached;
    };
    std::map<std::string, RoomWalk> walks;
    for (const Room& room : rooms_) {
        RoomWalk& walk = walks[room.name];
        walk.reached.assign(room.tiles.size(), false);
        for (const JSONNode& object : child(*room.json, "objects", JSON_TYPE_ARRAY).subitems) {
            if (text(object, "type") == "door") {
                walk.doors.push_back({static_cast<int>(number(object, "key_id")),
                                      box(child(object, "bounds", JSON_TYPE_OBJECT))});
            }
        }
    }
    const JSONNode& start = child(*dungeon_, "start", JSON_TYPE_OBJECT);
    walks[text(start, "room")].entries.push_back(point(child(start, "position", JSON_TYPE_OBJECT)));

    std::multiset<int> keys;
    std::set<std::string> collected;  // pickups already taken, by room and index
    bool completed = false;
    for (bool changed = true; changed && !completed;) {
        changed = false;
        for (const Room& room : rooms_) {
            RoomWalk& walk = walks[room.name];
            auto blocked = [&](int x, int y) {
                for (const Door& door : walk.doors) {
                    if (!door.open && x >= door.bounds.left && x < door.bounds.right &&
                        y >= door.bounds.bottom && y < door.bounds.top) {
                        return true;
                    }
                }
                return !room.floorAt(x, y);
            };
            std::vector<Box> exitBoxes;
            std::vector<std::string> exitNames;
            for (const JSONNode& exit : child(*room.json, "exits", JSON_TYPE_OBJECT).subitems) {
                exitBoxes.push_back(box(child(exit, "bounds", JSON_TYPE_OBJECT)));
                exitNames.push_back(*exit.key);
            }
            auto exitAt = [&](int x, int y) -> int {
                for (size_t i = 0; i < exitBoxes.size(); ++i) {
                    const Box& b = exitBoxes[i];
                    if (x >= b.left && x < b.right && y >= b.bottom && y < b.top) {
                        return static_cast<int>(i);
                    }
                }
                return -1;
            };
            // Flood fill from every entry; exit tiles are reached but not walked through.
            std::vector<std::pair<int, int>> stack;
            for (Point p : walk.entries) {
                stack.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
            }
            std::vector<bool> seen(room.tiles.size(), false);
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                if (blocked(x, y) || seen[static_cast<size_t>(y) * room.width + x]) {
                    continue;
                }
                seen[static_cast<size_t>(y) * room.width + x] = true;
                if (!walk.reached[static_cast<size_t>(y) * room.width + x]) {
                    walk.reached[static_cast<size_t>(y) * room.width + x] = true;
                    changed = true;
                }
                int exit = exitAt(x, y);
                if (exit >= 0) {
                    const JSONNode* target = member(exits, exitNames[static_cast<size_t>(exit)]);
                    ASSERT_NE(target, nullptr);
                    if (text(*target, "room") == kComplete) {
                        completed = true;
                    } else {
                        RoomWalk& next = walks[text(*target, "room")];
                        Point arrival = point(child(*target, "position", JSON_TYPE_OBJECT));
                        bool known = std::any_of(
                            next.entries.begin(), next.entries.end(),
                            [&](Point e) { return e.x == arrival.x && e.y == arrival.y; });
                        if (!known) {
                            next.entries.push_back(arrival);
                            changed = true;
                        }
                    }
                    continue;
                }
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    stack.emplace_back(x + dx, y + dy);
                }
            }
            // Keys on the floor and keys carried by enemies standing in reach.
            auto reachedAt = [&](Point p) {
                return room.floorAt(p) &&
                       walk.reached[static_cast<size_t>(std::floor(p.y)) * room.width +
                                    static_cast<size_t>(std::floor(p.x))];
            };
            const auto& objects = child(*room.json, "objects", JSON_TYPE_ARRAY).subitems;
            for (size_t i = 0; i < objects.size(); ++i) {
                std::string id = room.name + "/object" + std::to_string(i);
                if (text(objects[i], "type") == "key" && !collected.count(id) &&
                    reachedAt(point(child(objects[i], "position", JSON_TYPE_OBJECT)))) {
                    collected.insert(id);
                    keys.insert(static_cast<int>(number(objects[i], "key_id")));
                    changed = true;
                }
            }
            const auto& enemies = child(*room.json, "enemies", JSON_TYPE_ARRAY).subitems;
            for (size_t i = 0; i < enemies.size(); ++i) {
                std::string id = room.name + "/enemy" + std::to_string(i);
                const JSONNode& position = child(child(enemies[i], "start", JSON_TYPE_OBJECT),
                                                 "position", JSON_TYPE_OBJECT);
                if (collected.count(id) || !reachedAt(point(position))) {
                    continue;
                }
                collected.insert(id);
                for (const JSONNode& item :
                     child(enemies[i], "inventory", JSON_TYPE_ARRAY).subitems) {
                    if (text(item, "type") == "key") {
                        keys.insert(static_cast<int>(number(item, "key_id")));
                        changed = true;
                    }
                }
            }
            // A closed door next to reached floor opens with a matching key.
            for (Door& door : walk.doors) {
                if (door.open || !keys.count(door.key)) {
                    continue;
                }
                bool beside = false;
                for (int y = static_cast<int>(door.bounds.bottom) - 1;
                     y <= static_cast<int>(door.bounds.top); ++y) {
                    for (int x = static_cast<int>(door.bounds.left) - 1;
                         x <= static_cast<int>(door.bounds.right); ++x) {
                        beside = beside || (room.floorAt(x, y) &&
                                            walk.reached[static_cast<size_t>(y) * room.width + x]);
                    }
                }
                if (beside) {
                    keys.erase(keys.find(door.key));
                    door.open = true;
                    changed = true;
                }
            }
        }
    }
    EXPECT_TRUE(completed);
    for (const auto& [name, walk] : walks) {
        EXPECT_FALSE(walk.entries.empty()) << name << " is never entered";
        for (const Door& door : walk.doors) {
            EXPECT_TRUE(door.open) << name << ": the door of key " << door.key << " stays shut";
        }
    }
}

TEST_F(DungeonContent, HoldsEverythingAFullGameNeeds) {
    std::set<std::pair<std::string, int>> enemyKinds;
    std::set<int> appleSizes, doorKeys, keysFound;
    int rankUpGems = 0, staircases = 0, droppedApples = 0;
    std::string bossRoom, completingRoom;
    std::set<std::string> patrolling;
    for (const Room& room : rooms_) {
        for (const JSONNode& enemy : child(*room.json, "enemies", JSON_TYPE_ARRAY).subitems) {
            std::string type = text(enemy, "type");
            enemyKinds.emplace(type, static_cast<int>(number(enemy, "rank")));
            if (type == "first_boss") {
                bossRoom = room.name;
            } else if (child(enemy, "patrol_route", JSON_TYPE_ARRAY).count() > 0) {
                patrolling.insert(type);
            } else {
                EXPECT_EQ(type, "ranger") << room.name << ": a berserker without a patrol";
            }
            for (const JSONNode& item : child(enemy, "inventory", JSON_TYPE_ARRAY).subitems) {
                if (text(item, "type") == "key") {
                    keysFound.insert(static_cast<int>(number(item, "key_id")));
                } else {
                    ++droppedApples;
                }
            }
        }
        for (const JSONNode& object : child(*room.json, "objects", JSON_TYPE_ARRAY).subitems) {
            std::string type = text(object, "type");
            if (type == "heal_powerup") {
                appleSizes.insert(static_cast<int>(number(object, "rank")));
            } else if (type == "rank_up_powerup") {
                ++rankUpGems;
            } else if (type == "staircase") {
                ++staircases;
            } else if (type == "door") {
                doorKeys.insert(static_cast<int>(number(object, "key_id")));
            } else if (type == "key") {
                keysFound.insert(static_cast<int>(number(object, "key_id")));
            }
        }
        for (const JSONNode& exit : child(*room.json, "exits", JSON_TYPE_OBJECT).subitems) {
            const JSONNode* target = member(child(*dungeon_, "exits", JSON_TYPE_OBJECT), *exit.key);
            if (target && text(*target, "room") == kComplete) {
                completingRoom = room.name;
            }
        }
    }
    for (const char* type : {"berserker", "ranger"}) {
        for (int rank = 0; rank <= 2; ++rank) {
            EXPECT_TRUE(enemyKinds.count({type, rank})) << type << " of rank " << rank;
        }
    }
    EXPECT_EQ(patrolling, (std::set<std::string>{"berserker", "ranger"}));
    EXPECT_FALSE(bossRoom.empty());
    EXPECT_EQ(bossRoom, completingRoom) << "the boss guards the way out";
    EXPECT_EQ(appleSizes, (std::set<int>{0, 1, 2}));
    EXPECT_GT(droppedApples, 0);
    EXPECT_GE(rankUpGems, 2);
    EXPECT_GE(staircases, 2);
    EXPECT_GE(doorKeys.size(), 4u);
    for (int key : doorKeys) {
        EXPECT_TRUE(keysFound.count(key)) << "no key for the doors of key " << key;
    }
}

}  // namespace
