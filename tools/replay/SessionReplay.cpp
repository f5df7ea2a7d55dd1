/*
 * Drives a simulation from recorded input to its end and turns its final state into a result,
 * which can be written as a line to compare or as a run record. run() starts the game and hands it
 * to finish(), which also accepts a simulation already under way. finish() collects the rooms
 * through an event handler while it steps, then lets resultOf() read steps, outcome and hash. The
 * functions keep no state between calls.
 */
#include "tools/replay/SessionReplay.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/IOUtilities.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "input/InputPlayback.h"
#include "input/InputSession.h"
#include "tools/replay/HeadlessGame.h"

std::optional<int32_t> SessionReplay::recordedClass(const InputSession& session) {
    // The class, perhaps followed by the speed (GameplaySimulation::startData).
    if (session.replayStartData.size() != sizeof(int32_t) &&
        session.replayStartData.size() != 2 * sizeof(int32_t)) {
        return std::nullopt;
    }
    const uint8_t* bytes = session.replayStartData.data();
    // The class is stored with its lowest byte first, and shifting reads it alike on any machine:
    // bytes 2, 1, 0, 0 give 2 + 256 = 258.
    uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

SessionReplay::Result SessionReplay::run(HeadlessGame& game, const InputSession& session,
                                         int32_t playerClass, const StepObserver& afterStep) {
    std::unique_ptr<GameplaySimulation> simulation = game.start(playerClass, &session);
    // A game that cannot be played gives zero steps, ENDED, a zero hash and no rooms. finish()
    // must not be reached then, as it reads the current room at once.
    if (simulation == nullptr || !simulation->playable()) {
        Result result;
        result.playerClass = playerClass;
        return result;
    }
    return finish(*simulation, playerClass, afterStep);
}

SessionReplay::Result SessionReplay::finish(GameplaySimulation& simulation, int32_t playerClass,
                                            const StepObserver& afterStep) {
    // The playback's last record was applied in the step counted as its lastEventStep.
    auto pastTheEnd = [&simulation] {
        // The subtraction waits until the playback is complete. With the last record applied in
        // step 1000, the game stops once the count reaches 1360.
        return simulation.playbackComplete() &&
               simulation.stepCount() - simulation.playback()->lastEventStep >=
                   STEPS_AFTER_LAST_RECORD;
    };
    std::vector<std::pair<std::string, uint32_t>> rooms;
    // No event announces the room the game is already in, so it is entered by hand. For a
    // simulation restored part-way, its step is the one play resumes from.
    rooms.emplace_back(simulation.gameStateModel()->currentRoomState->name.view(),
                       simulation.stepCount());
    std::pair<GameplaySimulation*, decltype(rooms)*> context{&simulation, &rooms};
    auto entered = [](Atom, void*, void* data) {
        auto* pair = static_cast<std::pair<GameplaySimulation*, decltype(rooms)*>*>(data);
        pair->second->emplace_back(pair->first->gameStateModel()->currentRoomState->name.view(),
                                   pair->first->stepCount());
        return false;
    };
    // The handler captures nothing and gets the simulation and the list through context, which
    // lives in this call's frame. The simulation outlives the call, so the same handler and
    // context must be unregistered before returning.
    simulation.eventDispatcher.registerForEvent(GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, entered,
                                                &context);
    // The conditions are tested before each step, so a simulation that is already over is not
    // stepped and the observer is not called.
    while (!simulation.dungeonComplete() && !simulation.ended() && !pastTheEnd()) {
        simulation.step();
        if (afterStep) {
            afterStep(simulation);
        }
    }
    simulation.eventDispatcher.unregisterForEvent(GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, entered,
                                                  &context);
    Result result = resultOf(simulation, playerClass);
    result.rooms = std::move(rooms);
    return result;
}

SessionReplay::Result SessionReplay::resultOf(const GameplaySimulation& simulation,
                                              int32_t playerClass) {
    Result result;
    result.playerClass = playerClass;
    result.steps = simulation.stepCount();
    const std::string outcome = simulation.outcome();
    // Any outcome text other than "complete" and "died" counts as ENDED, including that of a game
    // still running.
    result.outcome = outcome == "complete" ? Outcome::COMPLETE
                     : outcome == "died"   ? Outcome::DIED
                                           : Outcome::ENDED;
    result.stateHash = simulation.gameStateModel()->stateHash();
    return result;
}

const char* SessionReplay::outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::COMPLETE:
            return "complete";
        case Outcome::DIED:
            return "died";
        case Outcome::ENDED:
            break;
    }
    return "ended";
}

std::string SessionReplay::toJSON(const Result& result) {
    char line[160];
    // The hash is a string of 16 hex digits with leading zeros, so 255 ends in "00ff". As a JSON
    // number, a 64-bit value could lose digits in readers that use doubles.
    std::snprintf(line, sizeof line,
                  "{\"class\": %" PRId32 ", \"steps\": %" PRIu32
                  ", \"outcome\": \"%s\", \"state_hash\": \"%016" PRIx64 "\"}",
                  result.playerClass, result.steps, outcomeName(result.outcome), result.stateHash);
    return line;
}

std::filesystem::path SessionReplay::expectationPath(const std::filesystem::path& sessionPath) {
    std::filesystem::path path = sessionPath;
    // Just the last extension is replaced: "a.b.session" becomes "a.b.expected.json".
    return path.replace_extension(".expected.json");
}

std::optional<std::string> SessionReplay::readExpectation(
    const std::filesystem::path& sessionPath) {
    std::optional<std::vector<uint8_t>> bytes =
        readFileSimple(expectationPath(sessionPath).string());
    if (!bytes) {
        return std::nullopt;
    }
    std::string line(bytes->begin(), bytes->end());
    // Dropping carriage returns too lets a file saved with Windows line ends match toJSON(). An
    // empty file gives an empty string, not nullopt.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

bool SessionReplay::writeExpectation(const std::filesystem::path& sessionPath,
                                     const Result& result) {
    const std::string line = toJSON(result) + "\n";
    return writeFileSimple(expectationPath(sessionPath).string(), line.data(), line.size());
}

RunRecord SessionReplay::recordOf(const Result& result, const std::string& recordingName) {
    RunRecord record;
    record.playerClass = result.playerClass;
    record.gameVersion = DRIFTMOOR_VERSION;
    record.dungeonDigest = RunRecord::digestOfDungeon(HeadlessGame::DUNGEON_PATH);
    record.date = RunRecord::currentDate();
    record.recording = recordingName;
    for (const auto& [room, step] : result.rooms) {
        record.rooms.push_back({room, step});
    }
    record.steps = result.steps;
    record.outcome = outcomeName(result.outcome);
    record.stateHash = result.stateHash;
    return record;
}

std::filesystem::path SessionReplay::recordPath(const std::filesystem::path& sessionPath) {
    std::filesystem::path path = sessionPath;
    return path.replace_extension(".record.json");
}

bool SessionReplay::writeRecord(const std::filesystem::path& sessionPath, const Result& result) {
    // The record names the session by file name alone, so the two files can be moved together.
    const std::string text = recordOf(result, sessionPath.filename().string()).toJSON();
    return writeFileSimple(recordPath(sessionPath).string(), text.data(), text.size());
}
