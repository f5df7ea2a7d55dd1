#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "input/InputSession.h"
#include "tests/game/model/BrokenDungeons.h"
#include "tools/replay/Autopilot.h"
#include "tools/replay/HeadlessGame.h"
#include "tools/replay/ObstacleOverlap.h"
#include "tools/replay/SessionReplay.h"

namespace {

const std::filesystem::path SESSIONS = std::filesystem::path(DRIFTMOOR_FIXTURES_DIR) / "sessions";
const std::filesystem::path RESOURCES = std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources";

// Every class's recorded play-through wins the dungeon.
struct ClassSession {
    int32_t playerClass;
    const char* file;
};
constexpr ClassSession CLASS_SESSIONS[] = {
    {0, "berserker.session"}, {1, "ranger.session"},    {2, "spy.session"},
    {3, "duelist.session"},   {4, "speedster.session"},
};

// Empty when nothing in the current room stands inside a wall, a closed door or another
// creature; else what does.
std::string insideAWall(const GameplaySimulation& simulation) {
    const DungeonRoomStateModel* room = simulation.gameStateModel()->currentRoomState;
    std::optional<ObstacleOverlap> overlap =
        room != nullptr ? ObstacleOverlap::deepestIn(*room) : std::nullopt;
    return overlap ? "step " + std::to_string(simulation.stepCount()) + ", room " +
                         room->name.c_str() + ": " + overlap->describe()
                   : "";
}

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("replay_" + std::to_string(getpid()));
        std::filesystem::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        game_ = HeadlessGame::open(RESOURCES);
        ASSERT_NE(game_, nullptr);
    }
    void TearDown() override {
        game_.reset();
        std::filesystem::remove_all(home_);
    }

    std::filesystem::path home_;
    std::unique_ptr<HeadlessGame> game_;
};

// A game recorded while the autopilot plays it is the game its recording plays back: after the
// same number of steps the two games are in exactly the same state. The autopilot looks ahead
// on copies of the room, which is slow in the sanitizer build: 4 s of game time take every class
// through the fight in the first room and into the second.
TEST_F(ReplayTest, AutopilotGamesPlayBackToTheSameState) {
    constexpr uint32_t STEPS = 480;
    for (int32_t playerClass = 0; playerClass < 5; playerClass++) {
        SCOPED_TRACE(playerClass);
        std::filesystem::path path = home_ / "recorded.session";
        uint64_t recordedHash = 0;
        {
            std::unique_ptr<GameplaySimulation> simulation =
                game_->start(playerClass, nullptr, path);
            ASSERT_NE(simulation, nullptr);
            ASSERT_NE(simulation->recorder(), nullptr);
            Autopilot autopilot(game_->inputController(), *simulation);
            while (simulation->stepCount() < STEPS) {
                autopilot.act();
                simulation->step();
                ASSERT_EQ(insideAWall(*simulation), "");
            }
            recordedHash = simulation->gameStateModel()->stateHash();
        }
        std::unique_ptr<InputSession> session = InputSession::loadFile(path);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(SessionReplay::recordedClass(*session), playerClass);
        EXPECT_FALSE(session->events.empty());
        std::unique_ptr<GameplaySimulation> playback = game_->start(playerClass, session.get());
        while (playback->stepCount() < STEPS) {
            playback->step();
        }
        EXPECT_EQ(playback->gameStateModel()->stateHash(), recordedHash);
    }
}

// Every committed play-through replays with the class it was recorded with to the dungeon's end,
// in exactly the steps and the state of the game that recorded it (the expectation beside the
// session, written by the autopilot in whatever build it ran), and playing it again gives
// exactly the same game. A build whose simulation strays from the recording one fails here.
TEST_F(ReplayTest, EveryClassSessionReplaysTheSameWayTwice) {
    for (const ClassSession& entry : CLASS_SESSIONS) {
        SCOPED_TRACE(entry.file);
        std::unique_ptr<InputSession> session = InputSession::loadFile(SESSIONS / entry.file);
        ASSERT_NE(session, nullptr);
        std::optional<int32_t> recordedClass = SessionReplay::recordedClass(*session);
        ASSERT_TRUE(recordedClass.has_value());
        EXPECT_EQ(*recordedClass, entry.playerClass);

        std::optional<std::string> expected = SessionReplay::readExpectation(SESSIONS / entry.file);
        ASSERT_TRUE(expected.has_value());

        SessionReplay::Result first = SessionReplay::run(*game_, *session, *recordedClass);
        EXPECT_GT(first.steps, SessionReplay::STEPS_AFTER_LAST_RECORD);
        EXPECT_EQ(first.outcome, SessionReplay::Outcome::COMPLETE);
        EXPECT_EQ(first.playerClass, entry.playerClass);
        EXPECT_EQ(SessionReplay::toJSON(first), *expected);
        SessionReplay::Result second = SessionReplay::run(*game_, *session, *recordedClass);
        EXPECT_EQ(second.steps, first.steps);
        EXPECT_EQ(second.stateHash, first.stateHash);
        EXPECT_EQ(SessionReplay::toJSON(second), SessionReplay::toJSON(first));
    }
}

// Nothing walks or flies into a wall: every committed play-through, played with every class,
// leaves no creature or shot inside a wall tile or a closed door after any step, and no step
// runs out of contacts to resolve (which the collision manager warns of). Played with another
// class than its own, a session steers a player that meets the enemies at other times and
// places, pinned against walls and crowded in corners, which is what this looks for.
TEST_F(ReplayTest, NoSessionWithAnyClassEndsAStepInsideAWallOrACreatureOrWarns) {
    for (const ClassSession& entry : CLASS_SESSIONS) {
        std::unique_ptr<InputSession> session = InputSession::loadFile(SESSIONS / entry.file);
        ASSERT_NE(session, nullptr);
        for (int32_t playerClass = 0; playerClass < 5; playerClass++) {
            std::string first;
            testing::internal::CaptureStderr();
            SessionReplay::run(*game_, *session, playerClass,
                               [&](const GameplaySimulation& simulation) {
                                   if (first.empty()) {
                                       first = insideAWall(simulation);
                                   }
                               });
            const std::string warnings = testing::internal::GetCapturedStderr();
            EXPECT_EQ(first, "") << entry.file << " played with class " << playerClass;
            EXPECT_EQ(warnings, "") << entry.file << " played with class " << playerClass;
        }
    }
}

// A session played with another class than its own does not follow the recorded game: the
// class decides the outcome, not the file alone.
TEST_F(ReplayTest, PlayingASessionWithAnotherClassGivesAnotherGame) {
    std::unique_ptr<InputSession> session = InputSession::loadFile(SESSIONS / "berserker.session");
    ASSERT_NE(session, nullptr);
    SessionReplay::Result own = SessionReplay::run(*game_, *session, 0);
    SessionReplay::Result other = SessionReplay::run(*game_, *session, 4);
    EXPECT_EQ(other.playerClass, 4);
    EXPECT_NE(other.stateHash, own.stateHash);
}

// Runs a shell command: its exit status (-1 when it did not exit, for one killed by a sanitizer's
// abort or a signal) and what it printed on standard output.
std::pair<int, std::string> runCommand(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The tool itself: its JSON line and exit status, and refusals of bad command lines.
std::pair<int, std::string> runTool(const std::string& arguments) {
    return runCommand(std::string(DRIFTMOOR_REPLAY_PROGRAM) + " " + arguments + " 2>/dev/null");
}

// The exit status of `command` and what it printed on standard error.
std::pair<int, std::string> runCapturingErrors(const std::string& command) {
    return runCommand(command + " 2>&1 >/dev/null");
}

TEST(ReplayToolTest, PrintsOneJSONLineAndRefusesBadCommandLines) {
    std::string resources = "--resources " + RESOURCES.string() + " ";
    auto [status, output] = runTool(resources + (SESSIONS / "spy.session").string());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.rfind("{\"class\": 2, \"steps\": ", 0), 0u) << output;
    EXPECT_NE(output.find("\"outcome\": \""), std::string::npos);
    EXPECT_NE(output.find("\"state_hash\": \""), std::string::npos);
    EXPECT_EQ(output.back(), '\n');

    // Without --resources the tool finds the content as the game does, here through DRIFTMOOR_DATA.
    setenv("DRIFTMOOR_DATA", RESOURCES.c_str(), 1);
    EXPECT_EQ(runTool((SESSIONS / "spy.session").string()), std::make_pair(0, output));
    unsetenv("DRIFTMOOR_DATA");

    auto help = runTool("--help");
    EXPECT_EQ(help.first, 0);
    EXPECT_EQ(help.second.rfind("Usage: driftmoor-replay ", 0), 0u) << help.second;
    EXPECT_NE(help.second.find("--check"), std::string::npos);
    EXPECT_EQ(runTool("--version x.session"),
              std::make_pair(0, std::string("driftmoor-replay ") + DRIFTMOOR_VERSION + "\n"));

    auto timed = runTool(resources + "--timedemo " + (SESSIONS / "spy.session").string());
    EXPECT_EQ(timed.first, 0);
    EXPECT_NE(timed.second.find("steps per second"), std::string::npos);

    const struct {
        const char* arguments;
        int status;
    } refusals[] = {
        {"", 2},
        {"--class 5 x.session", 2},
        {"--class one x.session", 2},
        {"--frobnicate x.session", 2},
        {"/nonexistent/x.session", 1},
        {"--resources /nonexistent " DRIFTMOOR_FIXTURES_DIR "/sessions/spy.session", 1},
        {"--trace 0 x.session", 2},
        {"--trace -5 x.session", 2},
        {"--trace many x.session", 2},
        {"--trace-objects x.session", 2},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(runTool(refusal.arguments).first, refusal.status) << refusal.arguments;
    }
}

// --trace N prints the state hash after every N-th step before the usual line; with
// --trace-objects each line also names the room and lists its objects (the player is type 1).
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(ReplayToolTest, TracesTheStateHashEveryNSteps) {
    std::string session = " " + (SESSIONS / "speedster.session").string();
    std::string resources = "--resources " + RESOURCES.string() + " ";
    std::string plain = runTool(resources + session).second;
    uint32_t steps = 0;
    char hash[17] = {};
    ASSERT_EQ(std::sscanf(plain.c_str(),
                          "{\"class\": 4, \"steps\": %u, \"outcome\": \"complete\", "
                          "\"state_hash\": \"%16[0-9a-f]",
                          &steps, hash),
              2)
        << plain;

    // Traced every `steps` steps: one line, the final state.
    auto [status, once] = runTool(resources + "--trace " + std::to_string(steps) + session);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(once, "step " + std::to_string(steps) + " " + hash + "\n" + plain);

    std::vector<std::string> lines =
        splitLines(runTool(resources + "--trace 500 --trace-objects" + session).second);
    ASSERT_EQ(lines.size(), steps / 500 + 1);
    EXPECT_EQ(lines.back() + "\n", plain);
    for (size_t index = 0; index + 1 < lines.size(); index++) {
        std::string prefix = "step " + std::to_string((index + 1) * 500) + " ";
        EXPECT_EQ(lines[index].rfind(prefix, 0), 0u) << lines[index];
        EXPECT_NE(lines[index].find(" 1:", prefix.size() + 17), std::string::npos) << lines[index];
    }
}

// --check holds the replay to the expected result beside the session: 0 when it matches, 1 when
// it differs or there is none.
TEST_F(ReplayTest, CheckComparesWithTheExpectedResult) {
    std::string resources = "--resources " + RESOURCES.string() + " --check ";
    EXPECT_EQ(runTool(resources + (SESSIONS / "spy.session").string()).first, 0);
    // A path relative to the folder the tool starts in, which it leaves for the resources.
    EXPECT_EQ(
        runTool(resources + std::filesystem::relative(SESSIONS / "spy.session").string()).first, 0);

    std::filesystem::path copy = home_ / "spy.session";
    std::filesystem::copy_file(SESSIONS / "spy.session", copy);
    EXPECT_EQ(runTool(resources + copy.string()).first, 1);
    std::unique_ptr<InputSession> session = InputSession::loadFile(copy);
    ASSERT_NE(session, nullptr);
    SessionReplay::Result result = SessionReplay::run(*game_, *session, 2);
    result.stateHash ^= 1;
    ASSERT_TRUE(SessionReplay::writeExpectation(copy, result));
    EXPECT_EQ(SessionReplay::expectationPath(copy), home_ / "spy.expected.json");
    EXPECT_EQ(runTool(resources + copy.string()).first, 1);
    result.stateHash ^= 1;
    ASSERT_TRUE(SessionReplay::writeExpectation(copy, result));
    EXPECT_EQ(runTool(resources + copy.string()).first, 0);
}

}  // namespace

// Over every broken dungeon both tools refuse to play, with the check's line and status 1.
TEST(ReplayToolTest, BothToolsRefuseEveryBrokenDungeonWithItsProblem) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("broken_dungeon_" + std::to_string(getpid()));
    for (const BrokenDungeons::Case& broken : BrokenDungeons::cases()) {
        SCOPED_TRACE(broken.name);
        std::filesystem::remove_all(folder);
        BrokenDungeons::Files files;
        broken.breakIt(files);
        BrokenDungeons::write(folder, files);
        const std::string resources = " --resources " + folder.string();
        auto [replayStatus, replayErrors] =
            runCapturingErrors(std::string(DRIFTMOOR_REPLAY_PROGRAM) + resources + " " +
                               (SESSIONS / "spy.session").string());
        EXPECT_EQ(replayStatus, 1) << replayErrors;
        EXPECT_NE(replayErrors.find("Error: " + broken.expected + "\n"), std::string::npos)
            << replayErrors;
        auto [autopilotStatus, autopilotErrors] =
            runCapturingErrors(std::string(DRIFTMOOR_AUTOPILOT_PROGRAM) + resources +
                               " --class 0 --steps 10 --output " + (folder / "out").string());
        EXPECT_EQ(autopilotStatus, 1) << autopilotErrors;
        EXPECT_NE(autopilotErrors.find("Error: " + broken.expected + "\n"), std::string::npos)
            << autopilotErrors;
    }
    std::filesystem::remove_all(folder);
}

namespace {

// An input session's bytes: class `playerClass`, the game's actions (with `extraAction` added
// when given) and the records, then `tail` (bytes of a record cut short).
std::string sessionBytes(uint32_t playerClass, std::vector<std::pair<uint32_t, uint16_t>> records,
                         const char* extraAction = nullptr, const std::string& tail = "") {
    std::string bytes;
    auto put = [&bytes](uint64_t value, int size) {
        for (int i = 0; i < size; i++) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put(0, 2);
    put(4, 4);
    put(playerClass, 4);
    std::vector<std::string> actions(std::begin(GameplaySimulation::ACTION_NAMES),
                                     std::end(GameplaySimulation::ACTION_NAMES));
    if (extraAction != nullptr) {
        actions.push_back(extraAction);
    }
    put(actions.size(), 2);
    for (const std::string& action : actions) {
        bytes += action;
        bytes += '\0';
    }
    for (auto [delta, index] : records) {
        put(delta, 4);
        put(index, 2);
    }
    return bytes + tail;
}

}  // namespace

// Every row of the exit status table of driftmoor-replay(6), with the words each refusal gives.
TEST(ReplayToolTest, SessionsAreRefusedOrWarnedAboutInWords) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("replay_sessions_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        std::string bytes;
        int status;
        const char* words;
    } cases[] = {
        {"class99", sessionBytes(99, {{0, 1}, {10, 1}}), 1,
         "its player class 99 is not one of 0 to 4"},
        {"long", sessionBytes(0, {{0xFFFFFFFF, 1}}), 1,
         "longer than the 24 hours a session may last"},
        {"unknown", sessionBytes(0, {{0, 7}, {10, 7}}, "jump"), 0,
         "the action \"jump\" is not one the game knows"},
        {"cut", sessionBytes(0, {{0, 1}, {10, 1}}, nullptr, std::string("\x05\0\0", 3)), 0,
         "ends 3 bytes into a record"},
        {"version", std::string("\x01\0", 2) + sessionBytes(0, {}).substr(2), 1,
         ".session: unsupported format version\n"},
        {"short", std::string("\0\0\x04", 3), 1, ".session: the data end inside the header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = folder / (std::string(c.name) + ".session");
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto [status, errors] =
            runCapturingErrors(std::string(DRIFTMOOR_REPLAY_PROGRAM) + " --resources " +
                               RESOURCES.string() + " " + path.string());
        EXPECT_EQ(status, c.status) << errors;
        EXPECT_NE(errors.find(c.words), std::string::npos) << errors;
    }
    auto [status, errors] = runCapturingErrors(std::string(DRIFTMOOR_REPLAY_PROGRAM) + " " +
                                               (folder / "none.session").string());
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("none.session: the file is missing\n"), std::string::npos) << errors;
    // --class stands in for a recorded class that names none.
    EXPECT_EQ(runCapturingErrors(std::string(DRIFTMOOR_REPLAY_PROGRAM) + " --resources " +
                                 RESOURCES.string() + " --class 1 " +
                                 (folder / "class99.session").string())
                  .first,
              0);
    std::filesystem::remove_all(folder);
}
