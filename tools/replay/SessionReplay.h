#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/runs/RunRecord.h"

class GameplaySimulation;
class HeadlessGame;
struct InputSession;

// Plays an input session through a headless game, step after step as fast as the machine
// allows, and tells how the game ended.
class SessionReplay {
  public:
    enum class Outcome { COMPLETE, DIED, ENDED };

    struct Result {
        int32_t playerClass = 0;
        uint32_t steps = 0;
        Outcome outcome = Outcome::ENDED;
        uint64_t stateHash = 0;
        // The room the game started in at step 0, then each room entered with its step.
        std::vector<std::pair<std::string, uint32_t>> rooms;
    };

    // Steps the game goes on after the last record, for a player still walking into the exit or
    // waiting for the room's restart.
    static constexpr uint32_t STEPS_AFTER_LAST_RECORD = 360;

    // The class the session was recorded with (its start data), when it names one.
    static std::optional<int32_t> recordedClass(const InputSession& session);

    // Runs until the dungeon is complete, the game was ended from the pause menu, or
    // STEPS_AFTER_LAST_RECORD steps after the session's last record. "died" when the player is
    // dead (or waiting for the room's restart) at the end. `afterStep`, when given, is called
    // after every step; the replay tool's trace hangs there.
    using StepObserver = std::function<void(const GameplaySimulation& simulation)>;
    static Result run(HeadlessGame& game, const InputSession& session, int32_t playerClass,
                      const StepObserver& afterStep = {});

    // Plays `simulation` (started with a playback, perhaps restored part-way) on to where run()
    // stops.
    static Result finish(GameplaySimulation& simulation, int32_t playerClass,
                         const StepObserver& afterStep = {});

    // How `simulation`, played with `playerClass`, stands now: its steps, the outcome as run()
    // tells it and its state hash.
    static Result resultOf(const GameplaySimulation& simulation, int32_t playerClass);

    static const char* outcomeName(Outcome outcome);
    // {"class": ..., "steps": ..., "outcome": "...", "state_hash": "..."} on one line.
    static std::string toJSON(const Result& result);

    // A session's expected result is kept beside it, in the same folder under the same name with
    // the extension ".expected.json" (speedster.session -> speedster.expected.json): the line
    // toJSON() gives for the game that recorded it. Every build must replay the session to
    // exactly that line.
    static std::filesystem::path expectationPath(const std::filesystem::path& sessionPath);
    // The expected line without its line end; nullopt when the file cannot be read.
    static std::optional<std::string> readExpectation(const std::filesystem::path& sessionPath);
    // Writes toJSON(result) and a line end; false when the file cannot be written.
    static bool writeExpectation(const std::filesystem::path& sessionPath, const Result& result);

    // The run record of a replayed run (with its rooms), as the game keeps beside a run it
    // played, naming `recordingName` (a file in the record's folder) as its recording.
    static RunRecord recordOf(const Result& result, const std::string& recordingName);
    // A session's run record is kept beside it as NAME.record.json (speedster.session ->
    // speedster.record.json); driftmoor-replay --verify checks it.
    static std::filesystem::path recordPath(const std::filesystem::path& sessionPath);
    static bool writeRecord(const std::filesystem::path& sessionPath, const Result& result);
};
