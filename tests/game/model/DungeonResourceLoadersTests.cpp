/*
 * Loads dungeons and rooms through a resource manager with the real loaders and checks both the
 * models and the exact text printed to standard error. Resource names are relative, so each test
 * first makes the right folder the working directory. Sound dungeons go through a shared helper
 * that loads each room in turn, while the broken ones are small files written to a scratch folder.
 * Each reference taken is matched by a release, and the manager's resource count shows whether
 * anything stayed loaded.
 */
#include "game/model/DungeonResourceLoaders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "tests/game/model/DungeonFixture.h"

namespace {

// Loads every room of a dungeon through the manager, expecting `expectedErrors` on standard error
// (nothing by default), and `expectedRooms` rooms (any number but none when 0).
void expectEveryRoomLoadsQuietly(const char* dungeonPath, size_t expectedRooms,
                                 const std::string& expectedErrors = "") {
    std::unique_ptr<ResourceManager> manager = makeDungeonResourceManager();
    // Capturing starts before the first load, so messages from the dungeon and from all its rooms
    // are compared as one text, in the order of roomFiles.
    testing::internal::CaptureStderr();
    auto* dungeon = manager->referenceResource<DungeonModel>("dungeon", dungeonPath);
    ASSERT_NE(dungeon, nullptr);
    if (expectedRooms != 0) {
        EXPECT_EQ(dungeon->roomCount(), expectedRooms);
    }
    EXPECT_GT(dungeon->roomCount(), 0u);
    std::set<std::string> names;
    for (const std::string& file : dungeon->roomFiles) {
        auto* room = manager->referenceResource<DungeonRoomModel>("dungeonRoom", file);
        ASSERT_NE(room, nullptr) << file;
        // One factor is widened first so that the product is computed as size_t.
        EXPECT_EQ(room->tiles.size(), static_cast<size_t>(room->width) * room->height) << file;
        EXPECT_GT(room->tiles.size(), 0u) << file;
        // insert reports false for a name already in the set, so two rooms sharing a name fail
        // here, at the second one's file.
        EXPECT_TRUE(names.insert(std::string(room->name.view())).second) << file;
        manager->releaseResource("dungeonRoom", file);
    }
    // The start room is given by name, not by file, so it can be looked up only once all the rooms
    // have been loaded.
    EXPECT_TRUE(names.count(std::string(dungeon->startRoom.view()))) << dungeonPath;
    manager->releaseResource("dungeon", dungeonPath);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expectedErrors);
    EXPECT_EQ(manager->resourceCount(), 0u);
}

TEST(DungeonResourceLoaders, TheFixtureDungeonLoadsWithItsTiles) {
    ScopedWorkingDirectory folder(kFixtureResources);
    ASSERT_TRUE(folder.changed());
    // The fixture's ranks beyond 2 load as 2, with a warning naming the file and the object.
    expectEveryRoomLoadsQuietly(
        kFixtureDungeon, 3,
        "Warning: dungeon/hall.json: enemies[1].rank is 9; it counts as 2\n"
        "Warning: dungeon/hall.json: objects[0].rank is 5; it counts as 2\n");

    // The helper's manager is gone by now, so this new one loads the rooms afresh.
    std::unique_ptr<ResourceManager> manager = makeDungeonResourceManager();
    // RGB and RGBA tile maps, bottom row first.
    for (const char* file : {"dungeon/hall.json", "dungeon/vault.json"}) {
        auto* room = manager->referenceResource<DungeonRoomModel>("dungeonRoom", file);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->tiles[0].name, Atom::fromString("wall"));
        // Index width + 1 is the second tile of the second row from the bottom, just inside the
        // corner at index 0.
        EXPECT_EQ(room->tiles[room->width + 1].name, Atom::fromString("floor"));
        EXPECT_EQ(room->tiles[3 * room->width + 3].type, TILE_TYPE_FLOOR);
    }
    // This is the second reference to the hall, which is why its name appears twice in the list of
    // releases below.
    auto* hall = manager->referenceResource<DungeonRoomModel>("dungeonRoom", "dungeon/hall.json");
    EXPECT_EQ(hall->width, 12u);
    EXPECT_EQ(hall->height, 8u);
    // Index 4 * 12 + 5 = 53 is column 5 of row 4, counting from 0 at the bottom. Read top row
    // first, the 8-row picture would put this tile at 3 * 12 + 5 = 41.
    EXPECT_EQ(hall->tiles[4 * 12 + 5].name, Atom::fromString("moss"));
    EXPECT_EQ(hall->tiles[5 * 12 + 5].name, Atom::fromString("floor"));
    for (const char* file : {"dungeon/hall.json", "dungeon/hall.json", "dungeon/vault.json"}) {
        manager->releaseResource("dungeonRoom", file);
    }
    EXPECT_EQ(manager->resourceCount(), 0u);
}

TEST(DungeonResourceLoaders, EveryRoomOfTheGamesDungeonLoadsWithoutWarnings) {
    ScopedWorkingDirectory folder(kGameResources);
    ASSERT_TRUE(folder.changed());
    // Passing 0 leaves the number of rooms open, so the game can gain rooms without a change here.
    expectEveryRoomLoadsQuietly("dungeons/dungeon0/dungeon0.json", 0);
}

// A scratch folder holding broken resources, made the working directory.
class BrokenResources : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/dungeon_loaders_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // One sound colour map and two faulty ones: the first has a key that isn't a hexadecimal
        // number, the second a number where the type should be a string.
        write("tiles.json",
              R"({"format_version": 0, "colors": {"0x000000": {"type": "wall", "tile": "w"}}})");
        write("bad_tiles.json",
              R"({"format_version": 0, "colors": {"grey": {"type": "wall", "tile": "w"}}})");
        write("mistyped_tiles.json",
              R"({"format_version": 0, "colors": {"0": {"type": 1, "tile": "w"}}})");
        write("not_a_png.png", "{}");
        std::unique_ptr<BitmapImage> grey = BitmapImage::create(PIXEL_FORMAT_GRAY, 2, 2, 2);
        ASSERT_TRUE(
            PNGImageIO::writePNGFile(*grey, folder_ + "/grey.png", PIXEL_FORMAT_GRAY, false));
        // Each row takes 6 bytes, 2 pixels of 3 bytes, where the grey picture above needs only 2.
        std::unique_ptr<BitmapImage> black = BitmapImage::create(PIXEL_FORMAT_RGB, 2, 2, 6);
        ASSERT_TRUE(
            PNGImageIO::writePNGFile(*black, folder_ + "/black.png", PIXEL_FORMAT_RGB, false));
        // The working directory changes last, once everything above has been written through full
        // paths.
        directory_ = std::make_unique<ScopedWorkingDirectory>(folder_);
    }
    void TearDown() override {
        // The old working directory is restored first, so the process is never left inside a
        // deleted folder.
        directory_.reset();
        std::filesystem::remove_all(folder_);
    }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // loader opens the file.
        std::ofstream(folder_ + "/" + name) << text;
    }
    // Only the version and the two file names vary; the other fields stay the same, so a room's
    // expected error comes from the argument that was changed.
    static std::string room(int version, const char* tileMap, const char* colorMap) {
        return "{\"format_version\": " + std::to_string(version) +
               ", \"name\": \"r\", \"tile_map\": {\"file\": \"" + tileMap +
               "\", \"color_map\": \"" + colorMap +
               "\", \"canvas\": \"c\"}, \"enemies\": [], \"objects\": [], \"exits\": {}}";
    }

    std::string folder_;
    std::unique_ptr<ScopedWorkingDirectory> directory_;
};

TEST_F(BrokenResources, LoadersReportTheFileAndTheReadersStatus) {
    // The start object is empty too, yet the error expected below is about the version, so the
    // version has to be checked before the other fields.
    write("old_dungeon.json", R"({"format_version": 0, "start": {}, "rooms": [], "exits": {}})");
    // Only "facing" is left out of start, so the reader gets past the room and the position before
    // it fails.
    write("short_dungeon.json", R"({"format_version": 1, "start": {"room": "r",
        "position": {"x": 0, "y": 0}}, "rooms": [], "exits": {}})");
    write("old_room.json", room(4, "black.png", "tiles.json"));
    // For the faults in a colour map or picture, the expected message names that inner file and
    // not the room that refers to it.
    write("no_tiles_room.json", room(5, "black.png", "missing_tiles.json"));
    write("bad_tiles_room.json", room(5, "black.png", "bad_tiles.json"));
    write("mistyped_tiles_room.json", room(5, "black.png", "mistyped_tiles.json"));
    write("no_png_room.json", room(5, "not_a_png.png", "tiles.json"));
    write("grey_room.json", room(5, "grey.png", "tiles.json"));
    write("good_room.json", room(5, "black.png", "tiles.json"));
    struct Case {
        const char* type;
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"dungeon", "missing.json",
         "Error: Couldn't load missing.json as a json file (error 102: the file is missing)\n"},
        {"dungeon", "old_dungeon.json",
         "Error: Couldn't load old_dungeon.json as a dungeon file (error 0: \"format_version\" "
         "is 0, not 1)\n"},
        {"dungeon", "short_dungeon.json",
         "Error: Couldn't load short_dungeon.json as a dungeon file (error 2: missing "
         "\"facing\" in start)\n"},
        {"dungeonRoom", "old_room.json",
         "Error: Couldn't load old_room.json as a dungeon room file (error 0: "
         "\"format_version\" is 4, not 5)\n"},
        {"dungeonRoom", "no_tiles_room.json",
         "Error: Couldn't load missing_tiles.json as a json file (error 102: the file is "
         "missing)\n"},
        {"dungeonRoom", "bad_tiles_room.json",
         "Error: Couldn't load bad_tiles.json as a dungeon tile color map file (error 0: the "
         "colour key \"grey\" is not a hexadecimal number)\n"},
        {"dungeonRoom", "mistyped_tiles_room.json",
         "Error: Couldn't load mistyped_tiles.json as a dungeon tile color map file (error 12: "
         "\"type\" is a number, not a string in colors.0)\n"},
        {"dungeonRoom", "no_png_room.json",
         "Error: Couldn't load not_a_png.png as a png file (not a PNG file)\n"},
        {"dungeonRoom", "grey_room.json",
         "Error: Couldn't load grey.png as a png file (a grey picture; tile maps are RGB or RGBA "
         "pictures)\n"},
    };
    // One manager serves all the cases, so a failed load must not disturb the ones after it.
    std::unique_ptr<ResourceManager> manager = makeDungeonResourceManager();
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager->referenceResource(c.type, c.path), nullptr) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.path;
        // A failed load must leave nothing behind, neither the resource itself nor anything it had
        // started to load.
        EXPECT_EQ(manager->resourceCount(), 0u) << c.path;
    }
    // After nine failures the same manager still loads a sound room, whose 2 by 2 picture gives 4
    // tiles. This also shows that the shared parts of the broken rooms are valid.
    auto* good = manager->referenceResource<DungeonRoomModel>("dungeonRoom", "good_room.json");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->tiles.size(), 4u);
    manager->releaseResource("dungeonRoom", "good_room.json");
}

}  // namespace
