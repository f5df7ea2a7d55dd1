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

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameObjectModel.h"
#include "game/model/GameStateHasher.h"
#include "game/model/GameStateModel.h"
#include "game/screens/GameplaySimulation.h"
#include "input/InputSession.h"
#include "tools/replay/HeadlessGame.h"
#include "tools/replay/ObstacleOverlap.h"
#include "tools/replay/SessionReplay.h"

namespace {

const char* const USAGE =
    "Usage: driftmoor-replay [--resources DIR] [--class N] [--timedemo] "
    "[--trace N [--trace-objects]] [--check-walls] [--check] SESSION\n";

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
    std::printf("step %u %016" PRIx64, simulation.frameCount(), model->stateHash());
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
        } else if (argv[i][0] != '-' && sessionPath == nullptr) {
            sessionPath = argv[i];
        } else {
            printUsage();
            return 2;
        }
    }
    if (sessionPath == nullptr || (traceObjects && traceInterval == 0)) {
        printUsage();
        return 2;
    }

    int32_t error = INPUT_SESSION_ERROR_FILE_NOT_FOUND;
    errno = 0;
    std::unique_ptr<InputSession> session = InputSession::loadFile(sessionPath, &error);
    if (session == nullptr) {
        const char* reason = error != INPUT_SESSION_ERROR_FILE_NOT_FOUND
                                 ? InputSession::errorString(error)
                             : errno == ENOENT ? "the file is missing"
                                               : std::strerror(errno);
        std::fprintf(stderr, "Error: Couldn't load the input session %s (error %d: %s)\n",
                     sessionPath, static_cast<int>(error), reason);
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
    std::unique_ptr<HeadlessGame> game = HeadlessGame::open(resources);
    if (game == nullptr) {
        return 1;
    }

    auto started = std::chrono::steady_clock::now();
    uint32_t stepsInsideWalls = 0;
    SessionReplay::StepObserver observe = [&](const GameplaySimulation& simulation) {
        if (traceInterval != 0 && simulation.frameCount() % traceInterval == 0) {
            printTrace(simulation, traceObjects);
        }
        const DungeonRoomStateModel* room = simulation.gameStateModel()->currentRoomState;
        if (checkWalls && room != nullptr) {
            if (std::optional<ObstacleOverlap> overlap = ObstacleOverlap::deepestIn(*room)) {
                constexpr uint32_t SHOWN = 10;
                if (++stepsInsideWalls <= SHOWN) {
                    std::fprintf(stderr, "step %u, room %s: %s\n", simulation.frameCount(),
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
