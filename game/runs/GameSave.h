#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/runs/RunRecord.h"
#include "serialization/JSONNode.h"

// The save a game is continued from: the whole game (a GameStateSnapshot) as the player entered
// its current room, the run it belongs to and where that run's recording stood then, so that the
// continued game goes on with the same recording. It is written at every room change, replacing
// the previous save in one step (replaceFileContents), and is outside data when read back.
struct GameSave {
    static constexpr uint32_t FORMAT_VERSION = 1;
    // The most a save file may hold; a larger one is refused unread.
    static constexpr size_t MAX_SIZE = size_t{4} << 20;

    std::string gameVersion;
    std::string dungeonDigest;
    std::string runID;
    // The run's record as it stood at the save: its class, date, speed and rooms entered.
    RunRecord record;
    // Steps of the run when the snapshot was taken.
    uint32_t step = 0;
    // Bytes of the run's recording at that step, and the step of its last record.
    uint32_t recordingLength = 0;
    uint32_t lastEventStep = 0;
    // The player's deaths so far.
    uint32_t deaths = 0;
    JSONNode game;

    std::string toJSON() const;
    static std::optional<GameSave> fromJSON(const std::string& text, std::string* error = nullptr);
};
