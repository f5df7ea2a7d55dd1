// A game killed in its second room is continued there after the next start.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "GameProcess.h"
#include "RequireGL.h"
#include "game/runs/RunArchive.h"
#include "game/runs/RunRecord.h"
#include "game/runs/RunRecorder.h"

namespace {

// The run records in the game's runs folder, read whole.
std::string runRecords(const GameProcess& game) {
    std::string all;
    std::error_code error;
    const std::filesystem::path runs = game.home() / ".local/share/driftmoor/runs";
    for (const auto& entry : std::filesystem::directory_iterator(runs, error)) {
        if (entry.path().extension() == ".json") {
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            all += text.str();
        }
    }
    return all;
}

TEST(ContinueEndToEndTest, AGameKilledInItsSecondRoomContinuesThere) {
    const std::string reason = GameProcess::unavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    GameProcess game;
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
    // The speedster (the fifth class), past the instructions of a first game.
    ASSERT_TRUE(game.pressKeys({"Return", "Down", "Down", "Down", "Down", "Return", "Return"}));
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeGame)) << game.errors();

    // East through the entry hall into the guard corridor, dashing past its guard; a death
    // restarts the hall, and the walk begins again.
    bool entered = false;
    for (int attempt = 0; attempt < 12 && !entered; attempt++) {
        ASSERT_TRUE(game.holdKey("Right", true));
        for (int tenth = 0; tenth < 50 && !entered; tenth++) {
            if (tenth % 10 == 5) {
                game.pressKeys({"x"});
            }
            usleep(100000);
            entered = runRecords(game).find("\"guard_corridor\"") != std::string::npos;
        }
        ASSERT_TRUE(game.holdKey("Right", false));
    }
    ASSERT_TRUE(entered) << "the guard corridor was never entered\n" << game.errors();
    game.killGame();
    ASSERT_TRUE(RunRecorder::canContinue(RunArchive(game.home() / ".local/share/driftmoor")));

    // Started again, the menu's first item continues the game in the corridor.
    ASSERT_TRUE(game.start({"-debug"}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
    ASSERT_TRUE(game.pressKeys({"Return"}));
    // Straight into the game: no class to choose, no instructions.
    // The corridor is narrow: its walls leave more of the window dark than the entry hall's.
    auto looksLikeCorridor = [](const GameProcess::Picture& picture) {
        return picture.blackShare < 0.7 && picture.meanBrightness > 20.0;
    };
    GameProcess::Picture picture;
    ASSERT_TRUE(game.waitForPicture(30.0, looksLikeCorridor, &picture))
        << picture.blackShare << " " << picture.meanBrightness << game.errors();
    EXPECT_EQ(game.errors().find("Couldn't continue"), std::string::npos) << game.errors();
    usleep(500000);
    // "End game" and "Quit" ask first.
    ASSERT_TRUE(game.pressKeys({"Escape", "Down", "Return", "Return"}));
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu)) << "not back on the splash menu";
    ASSERT_TRUE(game.waitForOutput("Game ended after ", 30.0));
    ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
    EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();

    // One run, from its first step: its record ends in the corridor, and its replay says so.
    const std::filesystem::path runs = game.home() / ".local/share/driftmoor/runs";
    std::filesystem::path record;
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(runs)) {
        if (entry.path().extension() == ".json") {
            record = entry.path();
            records++;
        }
    }
    ASSERT_EQ(records, 1);
    const std::string command = std::string(DRIFTMOOR_REPLAY_PROGRAM) + " --resources " +
                                DRIFTMOOR_SOURCE_DIR + "/Resources --verify " + record.string() +
                                " > " + (game.scratch() / "verify.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream verify(game.scratch() / "verify.txt");
    std::stringstream text;
    text << verify.rdbuf();
    EXPECT_NE(text.str().find("split guard_corridor "), std::string::npos) << text.str();
    // The game's own last word on its state is what the replay reaches.
    const std::string output = game.output();
    const size_t at = output.find(" in state ");
    ASSERT_NE(at, std::string::npos);
    std::string hash = output.substr(at + 10, 16);
    for (char& c : hash) {
        c = static_cast<char>(std::tolower(c));
    }
    EXPECT_NE(text.str().find("state_hash " + hash), std::string::npos) << text.str();
}

// Closing the window, SIGTERM and SIGHUP end a game as "End game" does: its record tells how far
// it went, and the old runs are pruned.
TEST(ContinueEndToEndTest, AGameEndedByTheWindowOrASignalIsKeptAsEndGameKeepsIt) {
    REQUIRE_OR_SKIP(GameProcess::unavailableReason());
    for (const int ending : {SIGTERM, SIGHUP, 0}) {
        SCOPED_TRACE(ending);
        GameProcess game;
        const std::filesystem::path runs = game.home() / ".local/share/driftmoor/runs";
        std::filesystem::create_directories(runs);
        // Older runs than the archive keeps.
        for (int run = 0; run < 25; run++) {
            char id[32];
            std::snprintf(id, sizeof id, "20200101-0000%02d", run);
            std::ofstream(runs / (std::string(id) + ".json")) << "{}";
        }
        ASSERT_TRUE(game.start({}));
        ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
        ASSERT_TRUE(game.pressKeys({"Return", "Return", "Return"}));
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeGame)) << game.errors();
        sleep(2);
        if (ending == 0) {
            ASSERT_TRUE(game.requestClose());
        } else {
            ASSERT_TRUE(game.sendSignal(ending));
        }
        game.waitForExit(60.0);
        size_t files = 0;
        std::optional<RunRecord> record;
        for (const auto& entry : std::filesystem::directory_iterator(runs)) {
            files++;
            if (entry.path().extension() == ".json" && entry.path().stem().string() >= "2027") {
                std::ifstream file(entry.path());
                std::stringstream text;
                text << file.rdbuf();
                record = RunRecord::fromJSON(text.str());
            }
        }
        ASSERT_TRUE(record) << game.errors();
        // Two seconds of play, not the step the game was saved at.
        EXPECT_GT(record->steps, 60u);
        EXPECT_EQ(record->outcome, "ended");
        // The 19 latest older runs, and this one with its recording and its save; its lock is
        // gone with it.
        EXPECT_EQ(files, (RunArchive::KEPT_RUNS - 1) + 3u);
        EXPECT_FALSE(std::filesystem::exists(runs / (record->recording.substr(0, 15) + ".lock")));
    }
}

}  // namespace
