// A live game kept as a run: its files at each room change, continuing it, the best times and the
// archive's pruning.

#include "game/runs/RunRecorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/IOUtilities.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/screens/GameSession.h"
#include "input/InputRecorder.h"
#include "input/InputSession.h"

namespace {

const char* const DUNGEON = "dungeons/dungeon0/dungeon0.json";
const std::filesystem::path SESSIONS = std::filesystem::path(DRIFTMOOR_FIXTURES_DIR) / "sessions";

class RunRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ =
            std::filesystem::temp_directory_path() / ("run_recorder_" + std::to_string(getpid()));
        std::filesystem::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        previousDirectory_ = std::filesystem::current_path();
        std::filesystem::current_path(std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources");
        session_ = GameSession::create();
        dungeon_ = session_->resourceManager->referenceResource<DungeonModel>("dungeon", DUNGEON);
        ASSERT_NE(dungeon_, nullptr);
    }
    void TearDown() override {
        session_->resourceManager->releaseResource("dungeon", DUNGEON);
        session_.reset();
        unsetenv("XDG_DATA_HOME");
        std::filesystem::current_path(previousDirectory_);
        std::filesystem::remove_all(home_);
    }

    GameplaySimulation::Setup setup(int32_t playerClass, const InputSession* playback) {
        session_->inputController->reset();
        GameplaySimulation::Setup setup;
        setup.dungeon = dungeon_;
        setup.resourceManager = session_->resourceManager.get();
        setup.playerClass = playerClass;
        setup.inputController = session_->inputController.get();
        setup.playbackSession = playback;
        setup.keepRunRecording = true;
        return setup;
    }
    static RunRecord start(int32_t playerClass) {
        RunRecord record;
        record.playerClass = playerClass;
        record.gameVersion = "test";
        record.dungeonDigest = "digest";
        record.date = RunRecord::currentDate();
        return record;
    }

    std::filesystem::path home_;
    std::filesystem::path previousDirectory_;
    std::unique_ptr<GameSession> session_;
    DungeonModel* dungeon_ = nullptr;
};

TEST(RunArchiveTest, LivesInTheUsersDataFolder) {
    const char* previousHome = std::getenv("HOME");
    const std::string home = previousHome != nullptr ? previousHome : "";
    setenv("HOME", "/home/player", 1);
    for (const char* value : {"", "relative/data"}) {
        setenv("XDG_DATA_HOME", value, 1);
        EXPECT_EQ(RunArchive::forThisUser().runsFolder(),
                  "/home/player/.local/share/driftmoor/runs");
    }
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(RunArchive::forThisUser().savePath(), "/data/driftmoor/continue.json");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(RunArchive::forThisUser().recordsPath(),
              "/home/player/.local/share/driftmoor/records.json");
    setenv("HOME", home.c_str(), 1);
}

// A run played to its second room and cut off there (as a killed game is) continues from the
// save in that room with the same state, and stays one run whose recording replays it.
TEST_F(RunRecorderTest, AGameCutOffInItsSecondRoomContinuesThereAsTheSameRun) {
    std::unique_ptr<InputSession> recorded =
        InputSession::loadFile((SESSIONS / "speedster.session").string());
    ASSERT_NE(recorded, nullptr);
    const RunArchive archive = RunArchive::forThisUser();
    uint32_t entryStep = 0;
    uint64_t entryHash = 0;
    std::string runID;
    {
        auto simulation = GameplaySimulation::create(setup(4, recorded.get()));
        RunRecorder run(*simulation, archive, start(4), nullptr);
        runID = run.runID();
        while (run.record().rooms.size() < 2) {
            simulation->step();
        }
        entryStep = simulation->stepCount();
        entryHash = simulation->gameStateModel()->stateHash();
        // The game goes on a little before it is cut off, without another write.
        for (int step = 0; step < 100; step++) {
            simulation->step();
        }
    }
    ASSERT_TRUE(RunRecorder::canContinue(archive));
    std::string error;
    std::optional<RunRecorder::Continuation> continuation =
        RunRecorder::prepareContinue(archive, &error);
    ASSERT_TRUE(continuation) << error;
    EXPECT_EQ(continuation->save.runID, runID);
    EXPECT_EQ(continuation->save.step, entryStep);

    GameplaySimulation::Setup resumed = setup(4, nullptr);
    resumed.restoredSnapshot = &continuation->save.game;
    resumed.restoredStep = continuation->save.step;
    resumed.runRecording = &continuation->recording;
    resumed.runRecordingLastEventStep = continuation->save.lastEventStep;
    resumed.restoreError = &error;
    // With -record, the game's own file is the whole run as well.
    resumed.recordPath = (home_ / "own.session").string();
    auto simulation = GameplaySimulation::create(resumed);
    ASSERT_NE(simulation, nullptr) << error;
    EXPECT_EQ(simulation->gameStateModel()->stateHash(), entryHash);
    EXPECT_EQ(simulation->gameStateModel()->currentRoomState->name.view(), "guard_corridor");
    for (Atom action : continuation->heldActions) {
        simulation->releaseHeldAction(action);
    }
    {
        RunRecorder run(*simulation, archive, start(4), &*continuation);
        EXPECT_EQ(run.runID(), runID);
        for (int step = 0; step < 50; step++) {
            simulation->step();
        }
        run.finish();
        EXPECT_EQ(run.record().outcome, "ended");
        EXPECT_EQ(run.record().rooms.size(), 2u);
    }
    // The recording on disk is the run from its first step: replayed, it reaches the state the
    // continued game ended in.
    const uint64_t endHash = simulation->gameStateModel()->stateHash();
    const uint32_t endStep = simulation->stepCount();
    simulation.reset();
    std::unique_ptr<InputSession> kept = InputSession::loadFile(archive.recordingPath(runID));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(readFileSimple((home_ / "own.session").string()),
              readFileSimple(archive.recordingPath(runID)));
    auto replay = GameplaySimulation::create(setup(4, kept.get()));
    while (replay->stepCount() < endStep) {
        replay->step();
    }
    EXPECT_EQ(replay->gameStateModel()->stateHash(), endHash);
}

// A new game cut off in its first room is what "Continue" goes back to, not the run saved
// before it.
TEST_F(RunRecorderTest, ANewGameCutOffInItsFirstRoomReplacesTheOlderSave) {
    std::unique_ptr<InputSession> recorded =
        InputSession::loadFile((SESSIONS / "speedster.session").string());
    ASSERT_NE(recorded, nullptr);
    const RunArchive archive = RunArchive::forThisUser();
    {
        auto simulation = GameplaySimulation::create(setup(4, recorded.get()));
        RunRecorder older(*simulation, archive, start(4), nullptr);
        while (older.record().rooms.size() < 2) {
            simulation->step();
        }
    }
    std::string runID;
    {
        auto simulation = GameplaySimulation::create(setup(4, recorded.get()));
        RunRecorder run(*simulation, archive, start(4), nullptr);
        runID = run.runID();
        for (int step = 0; step < 100; step++) {
            simulation->step();
        }
        ASSERT_EQ(run.record().rooms.size(), 1u);
    }
    std::string error;
    std::optional<RunRecorder::Continuation> continuation =
        RunRecorder::prepareContinue(archive, &error);
    ASSERT_TRUE(continuation) << error;
    EXPECT_EQ(continuation->save.runID, runID);
    EXPECT_EQ(continuation->save.step, 0u);
}

// A save or recording that does not fit is refused with a reason and left where it is.
TEST_F(RunRecorderTest, ASaveThatCannotBeContinuedIsKept) {
    const RunArchive archive = RunArchive::forThisUser();
    std::string error;
    EXPECT_FALSE(RunRecorder::canContinue(archive));
    EXPECT_FALSE(RunRecorder::prepareContinue(archive, &error));
    ASSERT_EQ(archive.prepare(), 0);
    std::ofstream(archive.savePath()) << "{\"format_version\": 1}";
    EXPECT_FALSE(RunRecorder::prepareContinue(archive, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::exists(archive.savePath()));
}

// Best times change only with a completed run at full speed that beats them.
TEST(RunRecordsTest, OnlyACompletedRunAtFullSpeedThatBeatsThemChangesTheBests) {
    RunRecords records;
    RunRecord run;
    run.playerClass = 2;
    run.dungeonDigest = "d";
    run.rooms = {{"hall", 0}, {"cellar", 600}, {"hall", 900}};
    run.steps = 1200;
    run.outcome = "ended";
    EXPECT_FALSE(records.add("a", run).counted);
    run.outcome = "complete";
    run.speed = 0.5;
    EXPECT_FALSE(records.add("b", run).counted);
    run.speed = 1.0;
    EXPECT_TRUE(records.add("c", run).newBestRun);
    ASSERT_NE(records.find(2, "d"), nullptr);
    EXPECT_EQ(records.find(2, "d")->bestPossible(), 1200u);
    EXPECT_EQ(records.bestSplit(2, "d", "hall"), 900u);
    // Slower overall but faster in the cellar: only that split changes.
    run.rooms = {{"hall", 0}, {"cellar", 700}, {"hall", 800}};
    run.steps = 1500;
    RunRecords::Outcome outcome = records.add("e", run);
    EXPECT_FALSE(outcome.newBestRun);
    EXPECT_TRUE(outcome.newBestSplit);
    EXPECT_EQ(records.find(2, "d")->bestRun->runID, "c");
    EXPECT_EQ(records.bestSplit(2, "d", "cellar"), 100u);
    EXPECT_EQ(records.find(2, "d")->bestPossible(), 900u + 100u);
    // Another dungeon has bests of its own; the file reads back the same.
    EXPECT_EQ(records.find(2, "other"), nullptr);
    std::optional<RunRecords> read = RunRecords::fromJSON(records.toJSON());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toJSON(), records.toJSON());
    EXPECT_EQ(records.bestRunIDs(), std::set<std::string>{"c"});
}

TEST(RunRecordTest, TimesAreStepsDividedBy120) {
    EXPECT_EQ(RunRecord::formatTime(0), "0:00.00");
    EXPECT_EQ(RunRecord::formatTime(119), "0:00.99");
    EXPECT_EQ(RunRecord::formatTime(120 * 61 + 6), "1:01.05");
    EXPECT_EQ(RunRecord::formatTime(120 * 3600), "60:00.00");
    EXPECT_EQ(RunRecord::formatDifference(-60), "-0:00.50");
    EXPECT_EQ(RunRecord::formatDifference(12), "+0:00.10");
}

// The archive keeps the latest runs and every best, whatever their age.
TEST(RunArchiveTest, PruningKeepsTheLatestRunsAndTheBests) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("archive_" + std::to_string(getpid()));
    RunArchive archive(folder.string());
    ASSERT_EQ(archive.prepare(), 0);
    for (int run = 0; run < 30; run++) {
        char id[32];
        std::snprintf(id, sizeof id, "20270101-0000%02d", run);
        std::ofstream(archive.recordingPath(id)) << "x";
        std::ofstream(archive.recordPath(id)) << "{}";
    }
    archive.prune({"20270101-000003"});
    EXPECT_TRUE(std::filesystem::exists(archive.recordingPath("20270101-000003")));
    EXPECT_FALSE(std::filesystem::exists(archive.recordPath("20270101-000009")));
    EXPECT_TRUE(std::filesystem::exists(archive.recordPath("20270101-000010")));
    EXPECT_TRUE(std::filesystem::exists(archive.recordingPath("20270101-000029")));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(archive.runsFolder())) {
        files++;
    }
    EXPECT_EQ(files, 2u * (RunArchive::KEPT_RUNS + 1));
    // The run being played, the newest, is one of the latest, not one more.
    std::ofstream(archive.recordingPath("20270101-000030")) << "x";
    std::ofstream(archive.recordPath("20270101-000030")) << "{}";
    archive.prune({"20270101-000003", "20270101-000030"});
    EXPECT_FALSE(std::filesystem::exists(archive.recordPath("20270101-000010")));
    EXPECT_TRUE(std::filesystem::exists(archive.recordPath("20270101-000011")));
    EXPECT_TRUE(std::filesystem::exists(archive.recordPath("20270101-000003")));
    std::filesystem::remove_all(folder);
}

}  // namespace
