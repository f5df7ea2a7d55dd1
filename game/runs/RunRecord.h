#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What is kept beside the recording of a game played (a run): which class played it, with which
// game and dungeon, when, the step at which it entered each room, and how it stands at its last
// write: its steps, outcome and state hash as the replay tool prints them. Anyone with the
// recording and this record can replay the run and check that it reaches what the record
// claims (driftmoor-replay --verify). A record is outside data when it is read back.
struct RunRecord {
    static constexpr uint32_t FORMAT_VERSION = 1;
    // The most a run record file may hold; a larger one is refused unread.
    static constexpr size_t MAX_SIZE = size_t{1} << 20;
    // Simulation steps per second of game time; a run's time is its steps divided by this.
    static constexpr uint32_t STEPS_PER_SECOND = 120;

    struct RoomEntry {
        std::string room;
        uint32_t step = 0;
    };
    // The run was continued from its save at `step` (where it entered a room), giving up the
    // `abandoned` steps it had played after that save. They are not in the recording, which
    // goes on from the save; the run's time counts them all the same.
    struct Continue {
        uint32_t step = 0;
        uint32_t abandoned = 0;
    };
    // Why fromJSON refuses a record whose recording is named by anything but a plain file name.
    static constexpr const char* RECORDING_NOT_A_FILE_NAME = "its recording is not a file name";

    int32_t playerClass = 0;
    std::string gameVersion;
    // RunRecord::digestOfDungeon of the dungeon played.
    std::string dungeonDigest;
    // When the run started, as "YYYY-MM-DDTHH:MM:SSZ".
    std::string date;
    // The recording's file name, in the record's own folder.
    std::string recording;
    // The game-speed factor it was played at (below 1: slowed down, which its times say).
    double speed = 1.0;
    // The start room at step 0, then every room the player went into, in order.
    std::vector<RoomEntry> rooms;
    // Every continue, in order (none for a run played in one go).
    std::vector<Continue> continues;
    // Steps in the recording.
    uint32_t steps = 0;
    // "complete", "died" or "ended".
    std::string outcome = "ended";
    uint64_t stateHash = 0;

    std::string toJSON() const;
    // Nothing, with the reason in *error, for a text that is not a record of this format.
    static std::optional<RunRecord> fromJSON(const std::string& text, std::string* error = nullptr);

    // Steps spent in each room (the steps from entering it to leaving it, summed over the run's
    // visits, with the steps a continue gave up in the room it went back to), in the order the
    // rooms were first entered.
    std::vector<RoomEntry> splits() const;
    // Every step played: the recording's and those its continues gave up. The run's time.
    uint64_t totalSteps() const;

    // Whether `name` names a file by itself: not empty, not "." or "..", without a slash, a
    // backslash or any control character (a NUL among them).
    static bool isPlainFileName(const std::string& name);

    // A run's time shown as m:ss.cc (minutes without limit, hundredths rounded down).
    static std::string formatTime(uint64_t steps);
    // A split against a best as +m:ss.cc or -m:ss.cc.
    static std::string formatDifference(int64_t steps);

    // A digest of the files of the dungeon's folder (names and contents, in name order), the
    // dungeon file being `dungeonPath` relative to the working folder: 16 hexadecimal digits,
    // or "" when the folder cannot be read.
    static std::string digestOfDungeon(const std::string& dungeonPath);
    // The current time as "YYYY-MM-DDTHH:MM:SSZ".
    static std::string currentDate();
};
