/*
 * Runs the dungeon checker over dungeons written to a scratch folder, and over the game's own
 * resources, and compares the lines it returns with the expected ones. An empty list means that no
 * fault was found. The broken dungeons come from a shared table, in which each case edits a fresh
 * copy of the default files and gives the line expected first.
 */
#include "game/model/DungeonCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/content/PNGTileMapDecoder.h"
#include "tests/game/model/BrokenDungeons.h"

namespace {

class DungeonCheckTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("dungeon_check_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::vector<std::string> check(const BrokenDungeons::Files& files) {
        // A test may call this many times, so files left by the previous case are cleared before
        // the next dungeon is written.
        std::filesystem::remove_all(folder_);
        BrokenDungeons::write(folder_, files);
        return DungeonCheck::checkDungeon(folder_, PNGTileMapDecoder::shared(),
                                          "dungeons/dungeon0/dungeon0.json");
    }

    std::filesystem::path folder_;
};

TEST_F(DungeonCheckTest, TheSoundDungeonAndTheGamesOwnPass) {
    EXPECT_EQ(check(BrokenDungeons::Files()), std::vector<std::string>());
    EXPECT_EQ(
        DungeonCheck::checkDungeon(std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources",
                                   PNGTileMapDecoder::shared(), "dungeons/dungeon0/dungeon0.json"),
        std::vector<std::string>());
}

// Each fault is reported first, on one line naming the file, the field and the reason, and the
// working directory is the caller's again afterwards.
TEST_F(DungeonCheckTest, EachBrokenDungeonIsReportedInWords) {
    const std::filesystem::path start = std::filesystem::current_path();
    for (const BrokenDungeons::Case& broken : BrokenDungeons::cases()) {
        SCOPED_TRACE(broken.name);
        BrokenDungeons::Files files;
        broken.breakIt(files);
        // Whatever the check prints to standard error is captured and dropped, which keeps it out
        // of the test output; only the returned lines are compared.
        testing::internal::CaptureStderr();
        const std::vector<std::string> lines = check(files);
        testing::internal::GetCapturedStderr();
        // Calling front() on an empty vector is undefined, so an empty result has to end the test
        // here.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), broken.expected);
        EXPECT_EQ(std::filesystem::current_path(), start);
    }
}

// Every room of a trap is named, each once, and nothing else.
TEST_F(DungeonCheckTest, ATrapOfRoomsNamesEachOfItsRooms) {
    for (const BrokenDungeons::Case& broken : BrokenDungeons::cases()) {
        if (std::string(broken.name) != "two rooms that lead only to each other") {
            continue;
        }
        BrokenDungeons::Files files;
        broken.breakIt(files);
        const std::string reason =
            "exits: no way leads from room \"R\" to the dungeon's end, whichever exits the "
            "player takes";
        std::string vault = "dungeons/dungeon0/vault.json: " + reason;
        std::string cellar = "dungeons/dungeon0/cellar.json: " + reason;
        // The quotes are part of the searched text, so only the placeholder room name is swapped
        // and the rest of the sentence stays as it is.
        BrokenDungeons::replace(vault, "\"R\"", "\"vault\"");
        BrokenDungeons::replace(cellar, "\"R\"", "\"cellar\"");
        EXPECT_EQ(check(files), (std::vector<std::string>{vault, cellar}));
        // Returning here means the failure below is reached only when no case bears the name
        // searched for, so renaming that case can't silently skip the test.
        return;
    }
    FAIL() << "no trap among the broken dungeons";
}

TEST_F(DungeonCheckTest, AMissingDungeonFileSaysItIsMissing) {
    // SetUp leaves no folder behind, so an empty one is made and the dungeon file is what is
    // missing, not its folder.
    std::filesystem::create_directories(folder_);
    EXPECT_EQ(
        DungeonCheck::checkDungeon(folder_, PNGTileMapDecoder::shared(), "dungeons/none.json"),
        std::vector<std::string>{"dungeons/none.json: the file is missing"});
}

}  // namespace
