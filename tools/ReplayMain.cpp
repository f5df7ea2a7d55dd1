// driftmoor-replay: plays an input session through the game's simulation without window, drawing
// or sound, as fast as the machine allows, and prints how it ended as one line of JSON.
//
// --trace N prints, before that line, the state hash after every N-th step:
//     step 1200 3f0c9a1d22b7e640
// and --trace-objects adds the current room's name and the hash of each of its objects, in list
// order, as type:hash. Two builds that should agree are compared by diffing their traces: the
// first differing line is the first step in which they part, and its objects show where.
//
// --check-walls checks after every step that no creature or shot stands inside a wall tile or
// a closed door and no creature inside another, prints the first steps where one does, and exits
// with status 1 if any did.
//
// --check compares the JSON line with the session's expected result kept beside it (see
// SessionReplay::expectationPath) and exits with status 1 when they differ or it is missing.
//
// --verify RECORD replays the recording a run record names (see RunRecord) and checks that the
// run goes as the record claims: the same dungeon (its digest), class and speed, the same rooms
// entered at the same steps, the same steps, outcome and state hash, and continues only where a
// room was entered. It prints the class, outcome, time (with the steps its continues gave up),
// the continues, room splits and state hash, and exits 0 when everything agrees, 1 at the first
// difference (named on standard error) and 2 when the record or its recording cannot be read.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/IOUtilities.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameObjectModel.h"
#include "game/model/GameStateHasher.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/runs/RunRecord.h"
#include "input/InputSession.h"
#include "tools/replay/HeadlessGame.h"
#include "tools/replay/ObstacleOverlap.h"
#include "tools/replay/SessionReplay.h"

namespace {

const char* const USAGE =
    "Usage: driftmoor-replay [--resources DIR] [--class N] [--timedemo] "
    "[--trace N [--trace-objects]] [--check-walls] [--check] SESSION\n"
    "       driftmoor-replay [--resources DIR] --verify RECORD\n";

const char* const HELP_TEXT =
    "Plays an input session recorded by driftmoor -record through the game's simulation, without\n"
    "window or sound, and prints how it ended as one line of JSON.\n"
    "\n"
    "  --resources DIR    read the game's content from DIR (default: as the game finds it)\n"
    "  --class N          play as player class N, 0 to 4 (default: the class recorded)\n"
    "  --timedemo         also print how many steps per second were played\n"
    "  --trace N          print the state hash after every N-th step\n"
    "  --trace-objects    with --trace, add the room and the hash of each of its objects\n"
    "  --check-walls      check after every step that nothing stands inside a wall or a\n"
    "                     closed door, nor a creature inside another; print where something\n"
    "                     does and exit with status 1\n"
    "  --check            compare the result with the expected one kept beside SESSION;\n"
    "                     exit with status 1 when they differ\n"
    "  --write-record FILE  write the replayed run's record (driftmoor-replay --verify reads\n"
    "                     it) to FILE, naming SESSION as its recording; FILE must be in\n"
    "                     SESSION's folder\n"
    "  --verify RECORD    replay the run a run record names and check that it goes as the\n"
    "                     record claims (dungeon, class, speed, rooms, steps, outcome, state);\n"
    "                     exit with status 1 at the first difference, 2 when the record or\n"
    "                     its recording cannot be read\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n";

void printUsage() {
    std::fputs(USAGE, stderr);
}

// A player class number 0 to 4; anything else is refused rather than played as a berserker.
std::optional<int32_t> parseClass(const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 4) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// A trace interval of 1 step or more.
std::optional<uint32_t> parseInterval(const char* text) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-' || value == 0 || value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

void printTrace(const GameplaySimulation& simulation, bool withObjects) {
    const GameStateModel* model = simulation.gameStateModel();
    std::printf("step %u %016" PRIx64, simulation.stepCount(), model->stateHash());
    const DungeonRoomStateModel* room = model->currentRoomState;
    if (withObjects && room != nullptr) {
        std::printf(" %s", room->name.c_str());
        for (size_t index = 0; index < room->objectCount(); index++) {
            GameStateHasher hasher;
            hasher.addObject(*room->objectAtIndex(index), room);
            std::printf(" %d:%016" PRIx64, static_cast<int>(room->objectAtIndex(index)->type),
                        hasher.hash());
        }
    }
    std::printf("\n");
}

// Why an input session could not be loaded, in words, from its loader's error and errno.
std::string sessionFailure(int32_t error) {
    if (error != INPUT_SESSION_ERROR_FILE_NOT_FOUND) {
        return InputSession::errorString(error);
    }
    return errno == ENOENT ? "the file is missing" : std::strerror(errno);
}

const char* const CLASS_NAMES[] = {"Berserker", "Ranger", "Spy", "Duelist", "Speedster"};

// Replays the run of the record at `recordPath`; see the top of this file.
int verifyRun(const char* recordPath, const std::string& resources) {
    std::optional<std::vector<uint8_t>> text = readFileLimited(recordPath, RunRecord::MAX_SIZE);
    std::string reason;
    std::optional<RunRecord> record =
        text ? RunRecord::fromJSON(std::string(text->begin(), text->end()), &reason) : std::nullopt;
    if (!record) {
        std::fprintf(stderr, "Error: Couldn't read the run record %s: %s\n", recordPath,
                     text ? reason.c_str() : readFailure(RunRecord::MAX_SIZE).c_str());
        // A record that names its recording by a path claims something it cannot show.
        return text && reason == RunRecord::RECORDING_NOT_A_FILE_NAME ? 1 : 2;
    }
    const std::string recordingPath =
        (std::filesystem::path(recordPath).parent_path() / record->recording).string();
    int32_t error = INPUT_SESSION_ERROR_FILE_NOT_FOUND;
    errno = 0;
    std::unique_ptr<InputSession> session = InputSession::loadFile(recordingPath, &error);
    if (session == nullptr) {
        std::fprintf(stderr, "Error: Couldn't load the recording %s: %s\n", recordingPath.c_str(),
                     sessionFailure(error).c_str());
        return 2;
    }
    std::unique_ptr<HeadlessGame> game = HeadlessGame::open(resources);
    if (game == nullptr) {
        return 2;
    }
    if (record->dungeonDigest != RunRecord::digestOfDungeon(HeadlessGame::DUNGEON_PATH)) {
        std::fprintf(stderr,
                     "Error: the run was played in another dungeon than this one (its digest is "
                     "%s, this dungeon's %s)\n",
                     record->dungeonDigest.c_str(),
                     RunRecord::digestOfDungeon(HeadlessGame::DUNGEON_PATH).c_str());
        return 1;
    }
    if (SessionReplay::recordedClass(*session) != record->playerClass) {
        std::fprintf(stderr,
                     "Error: the recording was made with another class than the record's\n");
        return 1;
    }
    // The speed it was played at is the recording's, not only the record's word.
    const std::optional<float> speed = GameplaySimulation::recordedSpeed(*session);
    if (!speed || static_cast<double>(*speed) != record->speed) {
        std::fprintf(stderr, "Error: the record claims speed %g, the recording was made at %s\n",
                     record->speed,
                     speed ? std::to_string(static_cast<double>(*speed)).c_str() : "no speed");
        return 1;
    }

    // The replay, with the rooms it enters.
    RunRecord replayed = *record;
    replayed.rooms.clear();
    std::unique_ptr<GameplaySimulation> simulation =
        game->start(record->playerClass, session.get());
    if (simulation == nullptr || !simulation->playable()) {
        std::fprintf(stderr, "Error: the dungeon cannot be played\n");
        return 2;
    }
    auto entered = [](Atom, void*, void* context) {
        auto* pair = static_cast<std::pair<GameplaySimulation*, RunRecord*>*>(context);
        pair->second->rooms.push_back(
            {std::string(pair->first->gameStateModel()->currentRoomState->name.view()),
             pair->first->stepCount()});
        return false;
    };
    replayed.rooms.push_back(
        {std::string(simulation->gameStateModel()->currentRoomState->name.view()), 0});
    std::pair<GameplaySimulation*, RunRecord*> context{simulation.get(), &replayed};
    simulation->eventDispatcher.registerForEvent(GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, entered,
                                                 &context);
    while (simulation->stepCount() < record->steps && !simulation->dungeonComplete() &&
           !simulation->ended()) {
        simulation->step();
    }
    // What the game took in after its last step (a key pressed as the window closed) is in its
    // final state too.
    if (simulation->stepCount() == record->steps) {
        simulation->takeInputDueNow();
    }
    simulation->eventDispatcher.unregisterForEvent(GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, entered,
                                                   &context);
    replayed.steps = simulation->stepCount();
    replayed.outcome = simulation->outcome();
    replayed.stateHash = simulation->gameStateModel()->stateHash();

    std::printf("class %d (%s)\n", static_cast<int>(replayed.playerClass),
                CLASS_NAMES[replayed.playerClass]);
    std::printf("outcome %s\n", replayed.outcome.c_str());
    // Steps given up by a continue are played but not in the recording: the game counted them.
    const uint64_t total = replayed.totalSteps();
    if (total == replayed.steps) {
        std::printf("time %s (%u steps)\n", RunRecord::formatTime(replayed.steps).c_str(),
                    replayed.steps);
    } else {
        std::printf("time %s (%" PRIu64 " steps: %u replayed, %" PRIu64 " given up by continues)\n",
                    RunRecord::formatTime(total).c_str(), total, replayed.steps,
                    total - replayed.steps);
    }
    std::printf("continues %zu\n", replayed.continues.size());
    for (const RunRecord::Continue& cut : replayed.continues) {
        std::printf("continue at step %u, %u steps given up\n", cut.step, cut.abandoned);
    }
    for (const RunRecord::RoomEntry& split : replayed.splits()) {
        std::printf("split %s %s\n", split.room.c_str(), RunRecord::formatTime(split.step).c_str());
    }
    std::printf("state_hash %016" PRIx64 "\n", replayed.stateHash);

    // The first difference, in the order the run went.
    for (size_t index = 0; index < std::max(record->rooms.size(), replayed.rooms.size()); index++) {
        const bool inRecord = index < record->rooms.size();
        const bool inReplay = index < replayed.rooms.size();
        if (inRecord && inReplay && record->rooms[index].room == replayed.rooms[index].room &&
            record->rooms[index].step == replayed.rooms[index].step) {
            continue;
        }
        if (inRecord && inReplay) {
            std::fprintf(stderr,
                         "Error: room %zu differs: the record enters %s at step %u, the replay "
                         "%s at step %u\n",
                         index + 1, record->rooms[index].room.c_str(), record->rooms[index].step,
                         replayed.rooms[index].room.c_str(), replayed.rooms[index].step);
        } else if (inRecord) {
            std::fprintf(stderr,
                         "Error: room %zu differs: the record enters %s at step %u, the replay "
                         "enters no room more\n",
                         index + 1, record->rooms[index].room.c_str(), record->rooms[index].step);
        } else {
            std::fprintf(stderr,
                         "Error: room %zu differs: the replay enters %s at step %u, the record "
                         "no room more\n",
                         index + 1, replayed.rooms[index].room.c_str(), replayed.rooms[index].step);
        }
        return 1;
    }
    if (replayed.steps != record->steps || replayed.outcome != record->outcome) {
        std::fprintf(stderr,
                     "Error: the run differs at step %u: the record claims %s after %u steps, the "
                     "replay is %s after %u\n",
                     std::min(replayed.steps, record->steps), record->outcome.c_str(),
                     record->steps, replayed.outcome.c_str(), replayed.steps);
        return 1;
    }
    if (replayed.stateHash != record->stateHash) {
        std::fprintf(stderr,
                     "Error: the state differs at step %u: the record claims %016" PRIx64
                     ", the replay has %016" PRIx64 "\n",
                     replayed.steps, record->stateHash, replayed.stateHash);
        return 1;
    }
    // A run is saved, and so continued, only where it entered a room (or at its start).
    for (const RunRecord::Continue& cut : record->continues) {
        const bool atRoom = std::any_of(
            record->rooms.begin(), record->rooms.end(),
            [&cut](const RunRecord::RoomEntry& entry) { return entry.step == cut.step; });
        if (!atRoom) {
            std::fprintf(stderr,
                         "Error: the record continues the run at step %u, where it entered no "
                         "room\n",
                         cut.step);
            return 1;
        }
    }
    std::printf("verified\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resources;
    std::optional<int32_t> playerClass;
    bool timedemo = false;
    uint32_t traceInterval = 0;
    bool traceObjects = false;
    bool check = false;
    bool checkWalls = false;
    const char* sessionPath = nullptr;
    const char* verifyPath = nullptr;
    const char* writeRecordPath = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s\n%s", USAGE, HELP_TEXT);
            return 0;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("driftmoor-replay %s\n", DRIFTMOOR_VERSION);
            return 0;
        } else if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc) {
            resources = argv[++i];
        } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            playerClass = parseClass(argv[++i]);
            if (!playerClass) {
                std::fprintf(stderr, "Error: --class takes a player class from 0 to 4\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--timedemo") == 0) {
            timedemo = true;
        } else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) {
            std::optional<uint32_t> interval = parseInterval(argv[++i]);
            if (!interval) {
                std::fprintf(stderr, "Error: --trace takes a number of steps from 1 up\n");
                return 2;
            }
            traceInterval = *interval;
        } else if (std::strcmp(argv[i], "--trace-objects") == 0) {
            traceObjects = true;
        } else if (std::strcmp(argv[i], "--check-walls") == 0) {
            checkWalls = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--write-record") == 0 && i + 1 < argc) {
            writeRecordPath = argv[++i];
        } else if (std::strcmp(argv[i], "--verify") == 0 && i + 1 < argc) {
            verifyPath = argv[++i];
        } else if (argv[i][0] != '-' && sessionPath == nullptr) {
            sessionPath = argv[i];
        } else {
            printUsage();
            return 2;
        }
    }
    if (verifyPath != nullptr) {
        if (sessionPath != nullptr) {
            printUsage();
            return 2;
        }
        return verifyRun(verifyPath, resources);
    }
    if (sessionPath == nullptr || (traceObjects && traceInterval == 0)) {
        printUsage();
        return 2;
    }

    int32_t error = INPUT_SESSION_ERROR_FILE_NOT_FOUND;
    errno = 0;
    std::unique_ptr<InputSession> session = InputSession::loadFile(sessionPath, &error);
    if (session == nullptr) {
        std::fprintf(stderr, "Error: Couldn't load the input session %s: %s\n", sessionPath,
                     sessionFailure(error).c_str());
        return 1;
    }
    // A class of 99 is refused, not played as a berserker; --class stands in for the recorded one.
    const GameplaySimulation::SessionCheck sessionCheck =
        GameplaySimulation::checkSession(*session, !playerClass.has_value());
    if (!sessionCheck.refusal.empty()) {
        std::fprintf(stderr, "Error: Couldn't play the input session %s: %s\n", sessionPath,
                     sessionCheck.refusal.c_str());
        return 1;
    }
    for (const std::string& warning : sessionCheck.warnings) {
        std::fprintf(stderr, "Warning: The input session %s: %s\n", sessionPath, warning.c_str());
    }
    if (!playerClass) {
        playerClass = sessionCheck.playerClass;
    }
    // Read before the game moves into its resource folder, while a relative path still holds.
    std::optional<std::string> expected;
    if (check) {
        expected = SessionReplay::readExpectation(sessionPath);
        if (!expected) {
            std::fprintf(stderr, "Error: Couldn't read the expected result %s\n",
                         SessionReplay::expectationPath(sessionPath).c_str());
            return 1;
        }
    }
    // Named from the folder the program started in.
    const std::string writeRecordTo =
        writeRecordPath == nullptr ? "" : std::filesystem::absolute(writeRecordPath).string();
    std::unique_ptr<HeadlessGame> game = HeadlessGame::open(resources);
    if (game == nullptr) {
        return 1;
    }

    auto started = std::chrono::steady_clock::now();
    uint32_t stepsInsideWalls = 0;
    SessionReplay::StepObserver observe = [&](const GameplaySimulation& simulation) {
        if (traceInterval != 0 && simulation.stepCount() % traceInterval == 0) {
            printTrace(simulation, traceObjects);
        }
        const DungeonRoomStateModel* room = simulation.gameStateModel()->currentRoomState;
        if (checkWalls && room != nullptr) {
            if (std::optional<ObstacleOverlap> overlap = ObstacleOverlap::deepestIn(*room)) {
                constexpr uint32_t SHOWN = 10;
                if (++stepsInsideWalls <= SHOWN) {
                    std::fprintf(stderr, "step %u, room %s: %s\n", simulation.stepCount(),
                                 room->name.c_str(), overlap->describe().c_str());
                }
            }
        }
    };
    SessionReplay::Result result =
        SessionReplay::run(*game, *session, playerClass.value_or(0), observe);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

    const std::string line = SessionReplay::toJSON(result);
    std::printf("%s\n", line.c_str());
    if (!writeRecordTo.empty()) {
        const RunRecord record =
            SessionReplay::recordOf(result, std::filesystem::path(sessionPath).filename().string());
        const std::string text = record.toJSON();
        if (!writeFileSimple(writeRecordTo, text.data(), text.size())) {
            std::fprintf(stderr, "Error: Couldn't write %s: %s\n", writeRecordTo.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    if (timedemo) {
        double seconds = elapsed.count();
        std::printf("%u steps in %.3f s: %.0f steps per second\n", result.steps, seconds,
                    seconds > 0.0 ? result.steps / seconds : 0.0);
    }
    if (stepsInsideWalls != 0) {
        std::fprintf(stderr, "Error: something stood inside a wall or a creature after %u steps\n",
                     stepsInsideWalls);
        return 1;
    }
    if (expected && *expected != line) {
        std::fprintf(stderr, "Error: %s replays to %s, expected %s\n", sessionPath, line.c_str(),
                     expected->c_str());
        return 1;
    }
    return 0;
}
