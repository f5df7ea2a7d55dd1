// driftmoor-autopilot: plays the shipped dungeon once with each player class through the input
// controller's actions, recording every play-through as an input session, and beside each won one
// the result that every build must replay it to (SessionReplay::writeExpectation). With --report
// it ends with a table of what each room cost each class (RoomReport).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "input/InputSession.h"
#include "tools/replay/Autopilot.h"
#include "tools/replay/HeadlessGame.h"
#include "tools/replay/RoomReport.h"
#include "tools/replay/SessionReplay.h"

namespace {

constexpr const char* CLASS_NAMES[] = {"berserker", "ranger", "spy", "duelist", "speedster"};
// By default a class is given up after four hours of game time.
constexpr uint32_t DEFAULT_STEP_LIMIT = 120 * 60 * 240;

// One line whenever the player reaches another room, dies or rises again.
void reportProgress(const GameplaySimulation& simulation) {
    static Atom lastRoom;
    static bool lastAlive = true;
    const GameStateModel* model = simulation.gameStateModel();
    bool alive = model->player != nullptr;
    if (model->currentRoomState->name == lastRoom && alive == lastAlive) {
        return;
    }
    lastRoom = model->currentRoomState->name;
    lastAlive = alive;
    std::printf("  step %u: %s, %s, enemies' health:", simulation.stepCount(), lastRoom.c_str(),
                alive ? "alive" : "dead");
    for (const auto& object : model->currentRoomState->objects) {
        if (object->type == GAME_OBJECT_TYPE_ENEMY) {
            std::printf(" %d", static_cast<const EnemyModel&>(*object).health);
        }
    }
    std::printf("\n");
}

const char* const USAGE =
    "Usage: driftmoor-autopilot [--resources DIR] [--output DIR] [--class N] [--steps N] "
    "[--verbose] [--report]\n";

const char* const HELP_TEXT =
    "Plays the shipped dungeon with each player class and records every play-through as an\n"
    "input session, <class>.session, with the result its replay must reach beside each won one.\n"
    "Exits with status 1 when a class did not complete the dungeon.\n"
    "\n"
    "  --resources DIR    read the game's content from DIR (default: as the game finds it)\n"
    "  --output DIR       write the sessions into DIR, made if missing (default: the working\n"
    "                     directory)\n"
    "  --class N          play only player class N, 0 to 4\n"
    "  --steps N          give a class up after N steps (default: four hours of game time)\n"
    "  --verbose          report every change of room, death and restart\n"
    "  --report           end with a table of each room's steps, damage taken and enemies\n"
    "                     fought for every class\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n";

// A Markdown table: one row per room in the order the classes first entered them, one column per
// class, each cell "steps / damage taken / enemies fought" and the deaths, if any.
void printReport(const std::vector<std::pair<int32_t, RoomReport>>& reports) {
    std::vector<std::string> rooms;
    for (const auto& [playerClass, report] : reports) {
        for (const RoomReport::Room& room : report.rooms()) {
            if (std::find(rooms.begin(), rooms.end(), room.name) == rooms.end()) {
                rooms.push_back(room.name);
            }
        }
    }
    std::printf("\nEach cell: steps / damage taken / enemies fought in the room\n\n| room |");
    for (const auto& [playerClass, report] : reports) {
        std::printf(" %s |", CLASS_NAMES[playerClass]);
    }
    std::printf("\n|---|");
    for (size_t column = 0; column < reports.size(); column++) {
        std::printf("---|");
    }
    std::printf("\n");
    for (const std::string& name : rooms) {
        std::printf("| %s |", name.c_str());
        for (const auto& [playerClass, report] : reports) {
            auto room = std::find_if(report.rooms().begin(), report.rooms().end(),
                                     [&](const RoomReport::Room& r) { return r.name == name; });
            if (room == report.rooms().end()) {
                std::printf(" |");
                continue;
            }
            std::printf(" %u / %d / %u", room->steps, room->damageTaken, room->enemiesFought);
            if (room->deaths > 0) {
                std::printf(", %u death%s", room->deaths, room->deaths == 1 ? "" : "s");
            }
            std::printf(" |");
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string resources;
    std::filesystem::path output = ".";
    int onlyClass = -1;
    bool verbose = false;
    bool report = false;
    uint32_t stepLimit = DEFAULT_STEP_LIMIT;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s\n%s", USAGE, HELP_TEXT);
            return 0;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("driftmoor-autopilot %s\n", DRIFTMOOR_VERSION);
            return 0;
        } else if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc) {
            resources = argv[++i];
        } else if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {
            const char* text = argv[++i];
            char* end = nullptr;
            const unsigned long steps = std::strtoul(text, &end, 10);
            if (end == text || *end != '\0' || text[0] == '-' || steps == 0 || steps > UINT32_MAX) {
                std::fprintf(stderr, "Error: --steps takes a number of steps from 1 up\n");
                return 2;
            }
            stepLimit = static_cast<uint32_t>(steps);
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--report") == 0) {
            report = true;
        } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            const char* text = argv[++i];
            char* end = nullptr;
            const long number = std::strtol(text, &end, 10);
            if (end == text || *end != '\0' || number < 0 || number > 4) {
                std::fprintf(stderr, "Error: --class takes a player class from 0 to 4\n");
                return 2;
            }
            onlyClass = static_cast<int>(number);
        } else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    std::unique_ptr<HeadlessGame> game = HeadlessGame::open(resources);
    if (game == nullptr) {
        return 1;
    }
    std::error_code folderError;
    std::filesystem::create_directories(output, folderError);
    if (folderError) {
        std::fprintf(stderr, "Error: Couldn't create the folder %s: %s\n", output.c_str(),
                     folderError.message().c_str());
        return 1;
    }
    int failures = 0;
    std::vector<std::pair<int32_t, RoomReport>> reports;
    for (int32_t playerClass = 0; playerClass < 5; playerClass++) {
        if (onlyClass >= 0 && onlyClass != playerClass) {
            continue;
        }
        std::filesystem::path path = output / (std::string(CLASS_NAMES[playerClass]) + ".session");
        std::unique_ptr<GameplaySimulation> simulation = game->start(playerClass, nullptr, path);
        if (simulation == nullptr) {
            std::fprintf(stderr, "Error: Couldn't record into %s\n", path.c_str());
            return 1;
        }
        if (simulation->recorder() == nullptr) {
            return 1;  // the recorder has said why
        }
        Autopilot autopilot(game->inputController(), *simulation);
        RoomReport rooms;
        while (!simulation->dungeonComplete() && simulation->stepCount() < stepLimit) {
            autopilot.act();
            rooms.beforeStep(*simulation->gameStateModel());
            simulation->step();
            rooms.afterStep(*simulation->gameStateModel());
            if (verbose) {
                reportProgress(*simulation);
            }
        }
        // The game's result as its replay will end: before the releases below, which reach the
        // player here but land in the session after its last step.
        const SessionReplay::Result result = SessionReplay::resultOf(*simulation, playerClass);
        // Let go of every action: the last records land in the step after the completion.
        autopilot.releaseAll();
        bool complete = simulation->dungeonComplete();
        // A won game's replay ends where it ended; a replay of one given up would go on.
        if (complete && !SessionReplay::writeExpectation(path, result)) {
            std::fprintf(stderr, "Error: Couldn't write %s: %s\n",
                         SessionReplay::expectationPath(path).c_str(), std::strerror(errno));
            return 1;
        }
        // Its run record, rooms and all, as its replay enters them.
        if (complete) {
            simulation.reset();
            std::unique_ptr<InputSession> recorded = InputSession::loadFile(path.string());
            const SessionReplay::Result replayed =
                recorded != nullptr ? SessionReplay::run(*game, *recorded, playerClass)
                                    : SessionReplay::Result{};
            if (recorded == nullptr || replayed.stateHash != result.stateHash ||
                !SessionReplay::writeRecord(path, replayed)) {
                std::fprintf(stderr, "Error: Couldn't write %s\n",
                             SessionReplay::recordPath(path).c_str());
                return 1;
            }
        }
        std::printf("%s: %s after %u steps -> %s\n", CLASS_NAMES[playerClass],
                    complete ? "complete" : "not complete", result.steps, path.c_str());
        failures += complete ? 0 : 1;
        reports.emplace_back(playerClass, rooms);
    }
    if (report) {
        printReport(reports);
    }
    return failures == 0 ? 0 : 1;
}
