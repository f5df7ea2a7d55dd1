// A live game kept as a run: its files at each room change, continuing it, the best times and the
// archive's pruning.

#include "game/runs/RunRecorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "framework/IOUtilities.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/runs/GameSave.h"
#include "game/screens/GameSession.h"
#include "input/InputController.h"
#include "input/InputRecorder.h"
#include "input/InputSession.h"
#include "serialization/JSONEmitter.h"
#include "serialization/JSONParser.h"

namespace {

const char* const DUNGEON = "dungeons/dungeon0/dungeon0.json";
const std::filesystem::path SESSIONS = std::filesystem::path(DRIFTMOOR_FIXTURES_DIR) / "sessions";

// The keys of the default bindings, by the session's action index (left, right, down, up,
// attack, special, pause).
constexpr uint32_t KEYS[] = {80, 79, 81, 82, 44, 25, 19};

// A recorded session played as keys on the input controller, step by step as a player pressed
// them: the real input path of a game played live.
class KeyScript {
  public:
    explicit KeyScript(const InputSession& session) {
        uint64_t frame = 0;
        for (const InputSession::Event& event : session.events) {
            frame += event.stepDelta;
            events_.push_back({frame, event.actionIndex});
        }
    }
    // Presses and releases the keys due before step `frame`.
    void keysBefore(uint64_t frame, InputController& controller) {
        while (next_ < events_.size() && events_[next_].first <= frame) {
            const uint32_t action = events_[next_].second;
            held_[action] = !held_[action];
            if (held_[action]) {
                controller.keyDown(KEYS[action]);
            } else {
                controller.keyUp(KEYS[action]);
            }
            next_++;
        }
    }
    // The keys held after those due before step `frame`, without pressing any (a game continued
    // there, whose player presses them again).
    void skipTo(uint64_t frame, InputController& controller) {
        std::array<bool, 7> was = held_;
        while (next_ < events_.size() && events_[next_].first < frame) {
            held_[events_[next_].second] = !held_[events_[next_].second];
            next_++;
        }
        for (size_t action = 0; action < held_.size(); action++) {
            if (held_[action] && was[action]) {
                controller.keyUp(KEYS[action]);
            }
            if (held_[action]) {
                controller.keyDown(KEYS[action]);
            }
        }
    }
    void restart() {
        next_ = 0;
        held_ = {};
    }

  private:
    std::vector<std::pair<uint64_t, uint32_t>> events_;
    size_t next_ = 0;
    std::array<bool, 7> held_{};
};

struct Verified {
    int status;
    std::string output;
};

// driftmoor-replay --verify of a record.
Verified verify(const std::string& record) {
    const std::string command = std::string(DRIFTMOOR_REPLAY_PROGRAM) + " --resources " +
                                DRIFTMOOR_SOURCE_DIR + "/Resources --verify " + record + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Verified verified{-1, ""};
    std::array<char, 256> buffer{};
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        verified.output += buffer.data();
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    verified.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return verified;
}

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
    // A game of `playerClass` that continues from `continuation`.
    GameplaySimulation::Setup continuedSetup(int32_t playerClass,
                                             const RunRecorder::Continuation& continuation,
                                             std::string* error) {
        GameplaySimulation::Setup resumed = setup(playerClass, nullptr);
        resumed.restoredSnapshot = &continuation.save.game;
        resumed.restoredStep = continuation.save.step;
        resumed.runRecording = &continuation.recording;
        resumed.runRecordingLastEventStep = continuation.save.lastEventStep;
        resumed.restoreError = error;
        return resumed;
    }
    // A run's start as the game makes it, in the shipped dungeon.
    static RunRecord liveStart(int32_t playerClass) {
        RunRecord record = start(playerClass);
        record.dungeonDigest = RunRecord::digestOfDungeon(DUNGEON);
        return record;
    }
    // Steps `simulation` with the keys of `script` until the dungeon is complete (or `until`
    // holds), then presses keys as a player does on the way to the win screen.
    template <class Until>
    void play(GameplaySimulation& simulation, RunRecorder& run, KeyScript& script, Until until) {
        InputController& controller = *session_->inputController;
        while (!simulation.dungeonComplete() && !until() &&
               simulation.stepCount() < GameplaySimulation::MAX_SESSION_STEPS) {
            script.keysBefore(simulation.stepCount(), controller);
            simulation.step();
            run.afterStep();
        }
    }
    // The speedster's winning session, to play as keys.
    static std::unique_ptr<InputSession> speedsterSession() {
        std::unique_ptr<InputSession> recorded =
            InputSession::loadFile((SESSIONS / "speedster.session").string());
        EXPECT_NE(recorded, nullptr);
        return recorded;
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
    // Without HOME there is no such folder: games are kept in memory only, never in
    // "/.local/share".
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_FALSE(RunArchive::forThisUser().onDisk());
    EXPECT_NE(RunArchive::forThisUser().prepare(), 0);
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(RunArchive::forThisUser().savePath("ID"), "/data/driftmoor/runs/ID.save");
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

    GameplaySimulation::Setup resumed = continuedSetup(4, *continuation, &error);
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

// A run won live, its keys going through the input controller, verifies: keys pressed after the
// win do not change the state its record claims.
TEST_F(RunRecorderTest, ARunWonLiveThroughTheInputControllerVerifies) {
    std::unique_ptr<InputSession> recorded = speedsterSession();
    ASSERT_NE(recorded, nullptr);
    const RunArchive archive = RunArchive::forThisUser();
    KeyScript script(*recorded);
    auto simulation = GameplaySimulation::create(setup(4, nullptr));
    std::string runID;
    {
        RunRecorder run(*simulation, archive, liveStart(4), nullptr);
        runID = run.runID();
        play(*simulation, run, script, [] { return false; });
        ASSERT_TRUE(simulation->dungeonComplete());
        // On the way to the win screen.
        for (uint32_t key : {80u, 44u, 82u}) {
            session_->inputController->keyDown(key);
            simulation->step();
            session_->inputController->keyUp(key);
        }
        run.finish();
        EXPECT_TRUE(run.bestsOutcome().newBestRun);
    }
    const Verified verified = verify(archive.recordPath(runID));
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_NE(verified.output.find("outcome complete"), std::string::npos) << verified.output;
    // Nothing is left to continue.
    EXPECT_FALSE(RunRecorder::canContinue(archive));
}

// A run ended in a room (the window closed, or the game killed) and continued there gives up
// the steps it played after the save, which the record lists and the time counts; won from
// there, it verifies.
TEST_F(RunRecorderTest, ARunWonAfterACloseOrAKillAndAContinueVerifiesAndCountsTheStepsItGaveUp) {
    std::unique_ptr<InputSession> recorded = speedsterSession();
    ASSERT_NE(recorded, nullptr);
    const RunArchive archive = RunArchive::forThisUser();
    // The window closed after 300 steps in the room, or the game killed after 1500 (its record
    // was last written at a multiple of RECORD_INTERVAL_STEPS).
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "closed");
        KeyScript script(*recorded);
        const uint32_t idle = killed ? 1500 : 300;
        std::string runID;
        uint32_t savedAt = 0;
        uint32_t abandoned = idle;
        {
            auto simulation = GameplaySimulation::create(setup(4, nullptr));
            RunRecorder run(*simulation, archive, liveStart(4), nullptr);
            runID = run.runID();
            play(*simulation, run, script, [&run] { return run.record().rooms.size() >= 4; });
            savedAt = simulation->stepCount();
            // Idle in the room, then the window closes.
            for (uint32_t step = 0; step < idle; step++) {
                simulation->step();
                run.afterStep();
            }
            if (killed) {
                const uint32_t written = (savedAt + idle) / RunRecorder::RECORD_INTERVAL_STEPS *
                                         RunRecorder::RECORD_INTERVAL_STEPS;
                abandoned = written > savedAt ? written - savedAt : 0;
            } else {
                run.finish();
            }
        }
        std::string error;
        std::optional<RunRecorder::Continuation> continuation = RunRecorder::prepareContinue(
            archive, &error, RunRecord::digestOfDungeon(DUNGEON), "test");
        ASSERT_TRUE(continuation) << error;
        ASSERT_EQ(continuation->save.step, savedAt);
        GameplaySimulation::Setup resumed = continuedSetup(4, *continuation, &error);
        auto simulation = GameplaySimulation::create(resumed);
        ASSERT_NE(simulation, nullptr) << error;
        for (Atom action : continuation->heldActions) {
            simulation->releaseHeldAction(action);
        }
        {
            RunRecorder run(*simulation, archive, liveStart(4), &*continuation);
            ASSERT_EQ(run.runID(), runID);
            // The player presses again what it held when the room was entered, and plays on.
            script.restart();
            script.skipTo(savedAt, *session_->inputController);
            play(*simulation, run, script, [] { return false; });
            ASSERT_TRUE(simulation->dungeonComplete());
            run.finish();
            ASSERT_EQ(run.record().continues.size(), 1u);
            EXPECT_EQ(run.record().continues[0].step, savedAt);
            EXPECT_EQ(run.record().continues[0].abandoned, abandoned);
            EXPECT_EQ(run.record().totalSteps(), uint64_t{simulation->stepCount()} + abandoned);
            // The best time is the whole time.
            const RunRecords::ClassBests* bests =
                run.records().find(4, RunRecord::digestOfDungeon(DUNGEON));
            ASSERT_NE(bests, nullptr);
            if (!killed) {
                EXPECT_EQ(bests->bestRun->steps, simulation->stepCount() + abandoned);
            }
        }
        const Verified verified = verify(archive.recordPath(runID));
        EXPECT_EQ(verified.status, 0) << verified.output;
        EXPECT_NE(verified.output.find("\ncontinues 1\n"), std::string::npos) << verified.output;
    }
}

// A disk that fills and empties loses nothing: the recording writes what it could not take once
// there is room, and the save is written again at the next room change.
TEST_F(RunRecorderTest, ADiskThatFillsAndEmptiesLosesNothing) {
    std::unique_ptr<InputSession> recorded = speedsterSession();
    ASSERT_NE(recorded, nullptr);
    const RunArchive archive = RunArchive::forThisUser();
    KeyScript script(*recorded);
    auto simulation = GameplaySimulation::create(setup(4, nullptr));
    // A full disk, as files may grow no more than a few bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto limitFiles = [&previous](rlim_t bytes) {
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    std::string runID;
    {
        RunRecorder run(*simulation, archive, liveStart(4), nullptr);
        runID = run.runID();
        run.waitForWrites();
        ASSERT_TRUE(limitFiles(200));
        play(*simulation, run, script, [&run] { return run.record().rooms.size() >= 3; });
        run.waitForWrites();
        EXPECT_FALSE(run.recordingWhole());
        EXPECT_NE(run.diskProblem().find("Couldn't keep the game"), std::string::npos);
        ASSERT_TRUE(limitFiles(previous.rlim_cur));
        play(*simulation, run, script, [&run] { return run.record().rooms.size() >= 4; });
        run.waitForWrites();
        EXPECT_TRUE(run.recordingWhole());
        // The save is the one of the room entered once the disk had room.
        std::optional<std::vector<uint8_t>> text = readFileSimple(archive.savePath(runID));
        ASSERT_TRUE(text);
        std::optional<GameSave> save = GameSave::fromJSON(std::string(text->begin(), text->end()));
        ASSERT_TRUE(save);
        EXPECT_EQ(save->step, run.record().rooms.back().step);
        play(*simulation, run, script, [] { return false; });
        ASSERT_TRUE(simulation->dungeonComplete());
        run.finish();
        EXPECT_TRUE(run.bestsOutcome().newBestRun);
    }
    const Verified verified = verify(archive.recordPath(runID));
    EXPECT_EQ(verified.status, 0) << verified.output;
    std::signal(SIGXFSZ, SIG_DFL);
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
    std::ofstream(archive.savePath("20270101-000000")) << "{\"format_version\": 1}";
    EXPECT_FALSE(RunRecorder::prepareContinue(archive, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::exists(archive.savePath("20270101-000000")));
}

// The save that "Continue" offers is one no copy of the game is playing on from: a copy playing
// a run keeps its save, whatever another copy starts, ends or prunes.
TEST(RunArchiveTest, ACopysSaveStaysWhileItPlays) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("saves_" + std::to_string(getpid()));
    RunArchive archive(folder.string());
    ASSERT_EQ(archive.prepare(), 0);
    const std::string playing = "20270101-000001";
    const std::string older = "20270101-000000";
    std::ofstream(archive.savePath(older)) << "{}";
    std::ofstream(archive.savePath(playing)) << "{}";
    {
        RunLock lock(archive, playing);
        EXPECT_TRUE(archive.isBeingPlayed(playing));
        EXPECT_EQ(archive.savesToContinue(), std::vector<std::string>{archive.savePath(older)});
        // Another copy's new game replaces the saved game, not the one being played.
        archive.removeOtherSaves("20270101-000002");
        EXPECT_TRUE(std::filesystem::exists(archive.savePath(playing)));
        EXPECT_FALSE(std::filesystem::exists(archive.savePath(older)));
    }
    // Two copies starting in the same second take runs of their own.
    EXPECT_NE(archive.newRunID(), archive.newRunID());
    // Ended (or killed), the run's save is there to continue.
    EXPECT_FALSE(archive.isBeingPlayed(playing));
    EXPECT_EQ(archive.savesToContinue(), std::vector<std::string>{archive.savePath(playing)});
    std::filesystem::remove_all(folder);
}

// Temporary files left by a copy killed while it replaced a save or the best times are removed;
// other files stay.
TEST(RunArchiveTest, TemporaryFilesOfAKilledCopyAreRemoved) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("temporaries_" + std::to_string(getpid()));
    RunArchive archive(folder.string());
    ASSERT_EQ(archive.prepare(), 0);
    const std::vector<std::string> stale = {archive.recordsPath() + ".a1B2c3",
                                            archive.legacySavePath() + ".Zz9Yy8",
                                            archive.savePath("20270101-000000") + ".q0w9e8"};
    const std::vector<std::string> kept = {archive.recordsPath(), archive.recordsPath() + ".bad",
                                           archive.savePath("20270101-000000"),
                                           archive.recordPath("20270101-000000") + ".abcdef"};
    for (const std::string& path : stale) {
        std::ofstream(path) << "x";
    }
    for (const std::string& path : kept) {
        std::ofstream(path) << "x";
    }
    archive.removeStaleTemporaries();
    for (const std::string& path : stale) {
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    for (const std::string& path : kept) {
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    std::filesystem::remove_all(folder);
}

// The best times are taken into the file as it is when the run ends: another copy's bests
// written meanwhile stay, and a damaged file is kept beside before it is replaced.
TEST(RunRecordsTest, BestsAreMergedWithTheFileAsItIsNow) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("records_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "records.json").string();
    RunRecord run;
    run.playerClass = 4;
    run.dungeonDigest = "d";
    run.rooms = {{"hall", 0}};
    run.steps = 1000;
    run.outcome = "complete";
    RunRecord other = run;
    other.playerClass = 1;
    other.steps = 2000;

    struct Case {
        const char* what;
        std::string before;
        size_t classes;
        bool keptBad;
    };
    RunRecords otherCopy;
    otherCopy.add("other", other);
    const Case cases[] = {
        {"no file yet", "", 1, false},
        {"another copy's best", otherCopy.toJSON(), 2, false},
        {"a damaged file", "{\"format_version\": 1, \"classes\": [{\"cla", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".bad");
        if (!c.before.empty()) {
            std::ofstream(path) << c.before;
        }
        RunRecords::Outcome outcome;
        RunRecords merged;
        std::string problem;
        EXPECT_EQ(RunRecords::addToFile(path, "mine", run, &outcome, &merged, &problem), 0);
        EXPECT_TRUE(outcome.newBestRun);
        std::optional<std::vector<uint8_t>> text = readFileSimple(path);
        ASSERT_TRUE(text);
        std::optional<RunRecords> onDisk =
            RunRecords::fromJSON(std::string(text->begin(), text->end()));
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(onDisk->classes.size(), c.classes);
        EXPECT_NE(onDisk->find(4, "d"), nullptr);
        EXPECT_EQ(merged.toJSON(), onDisk->toJSON());
        EXPECT_EQ(std::filesystem::exists(path + ".bad"), c.keptBad);
        if (c.keptBad) {
            EXPECT_EQ(readFileSimple(path + ".bad"),
                      std::vector<uint8_t>(c.before.begin(), c.before.end()));
            EXPECT_NE(problem.find(path + ".bad"), std::string::npos) << problem;
        }
    }
    std::filesystem::remove_all(folder);
}

// A save is outside data: an edit of what steers the game, or a save of another dungeon or
// version, is refused in words; the save is then kept aside, not lost and not offered again.
TEST_F(RunRecorderTest, AnEditedSaveIsRefusedAndKeptAside) {
    const RunArchive archive = RunArchive::forThisUser();
    std::string runID;
    {
        auto simulation = GameplaySimulation::create(setup(1, nullptr));
        RunRecorder run(*simulation, archive, liveStart(1), nullptr);
        runID = run.runID();
        run.waitForWrites();
    }
    std::optional<std::vector<uint8_t>> bytes = readFileSimple(archive.savePath(runID));
    ASSERT_TRUE(bytes);
    const std::string good(bytes->begin(), bytes->end());
    auto edited = [&good](const std::function<void(JSONNode&)>& edit) {
        std::unique_ptr<JSONNode> root = JSONParser::loadString(good);
        edit(*root);
        return JSONEmitter::writeString(*root, JSON_EMITTER_FORMAT_COMPACT).value_or("");
    };
    auto member = [](JSONNode& object, const char* name) -> JSONNode& {
        return object.subitems[object.subitemIndexForKey(name)];
    };
    const std::string digest = RunRecord::digestOfDungeon(DUNGEON);
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"another dungeon", edited([&](JSONNode& r) { member(r, "dungeon_digest").string = "x"; }),
         "another dungeon"},
        {"another version",
         edited([&](JSONNode& r) { member(r, "game_version").string = "0.0.1"; }), "version 0.0.1"},
        {"a pending exit that finishes the dungeon", edited([&](JSONNode& r) {
             JSONNode& exit = member(member(r, "game"), "pending_exit");
             exit.type = JSON_TYPE_STRING;
             exit.string = "altar_exit";
         }),
         "on its way out"},
        {"a game in another room than its record's",
         edited([&](JSONNode& r) { member(member(r, "game"), "current_room").string = "armory"; }),
         "not in the room"},
        {"not JSON", "{\"format_version\": 1, \"ga", "cannot be read"},
    };
    for (const auto& edit : cases) {
        SCOPED_TRACE(edit.what);
        std::filesystem::remove(archive.savePath(runID) + ".bad");
        ASSERT_EQ(replaceFileContents(archive.savePath(runID), edit.text), 0);
        std::string error;
        EXPECT_FALSE(RunRecorder::prepareContinue(archive, &error, digest, "test", false));
        EXPECT_NE(error.find(edit.reason), std::string::npos) << error;
        EXPECT_NE(error.find("kept in " + archive.savePath(runID) + ".bad"), std::string::npos)
            << error;
        EXPECT_EQ(readFileSimple(archive.savePath(runID) + ".bad"),
                  std::vector<uint8_t>(edit.text.begin(), edit.text.end()));
        EXPECT_FALSE(RunRecorder::canContinue(archive));
    }
    // The save as written continues.
    ASSERT_EQ(replaceFileContents(archive.savePath(runID), good), 0);
    std::string error;
    EXPECT_TRUE(RunRecorder::prepareContinue(archive, &error, digest, "test", false)) << error;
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
