#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/runs/RunRecord.h"

// The best times of each class in each dungeon: the best whole run (its steps, date and run,
// whose recording is kept) and the best time spent in every room, whose sum is the best time
// possible. Only a run that completed the dungeon at full speed counts, and a best changes only
// when such a run beats it. Kept in "records.json" (RunArchive), replaced in one step when it
// changes, under the lock of its folder and merged with what the file holds at that moment
// (another copy of the game may have changed it). A file that cannot be read counts as no
// records, and is kept beside as "records.json.bad" (keepBadCopy) before anything replaces it.
class RunRecords {
  public:
    static constexpr uint32_t FORMAT_VERSION = 1;
    // The most the best times' file may hold; a larger one is refused unread.
    static constexpr size_t MAX_SIZE = size_t{1} << 20;

    struct BestRun {
        std::string runID;
        uint32_t steps = 0;
        std::string date;
    };
    struct ClassBests {
        int32_t playerClass = 0;
        std::string dungeonDigest;
        std::optional<BestRun> bestRun;
        std::vector<RunRecord::RoomEntry> bestSplits;
        // The sum of the best splits.
        uint32_t bestPossible() const;
    };

    // The records in the file; without them (and with the reason in *problem) when it cannot
    // be read: a damaged file is kept beside as ".bad" and *problem names that copy.
    // *unreadable is set when the file is there but cannot be read at all (too large, no
    // permission): it is left as it is, and addToFile never replaces it.
    static RunRecords load(const std::string& path, std::string* problem = nullptr,
                           bool* unreadable = nullptr);
    // Takes the bests of a finished run into the file at `path` as it is now, under the lock of
    // its folder; `merged` gets the records the file then holds. 0 or the errno of a failure to
    // write.

    static std::optional<RunRecords> fromJSON(const std::string& text);
    std::string toJSON() const;
    // 0 or the errno of the failure.
    int save(const std::string& path) const;

    // The bests of a class in a dungeon; nothing when it has none yet.
    const ClassBests* find(int32_t playerClass, const std::string& dungeonDigest) const;
    std::optional<uint32_t> bestSplit(int32_t playerClass, const std::string& dungeonDigest,
                                      const std::string& room) const;

    struct Outcome {
        bool counted = false;
        bool newBestRun = false;
        bool newBestSplit = false;
    };
    // Takes the bests of a finished run: only a completed run at full speed counts.
    Outcome add(const std::string& runID, const RunRecord& record);
    static int addToFile(const std::string& path, const std::string& runID, const RunRecord& record,
                         Outcome* outcome, RunRecords* merged, std::string* problem = nullptr);

    // The runs that hold a best time, whose files must be kept.
    std::set<std::string> bestRunIDs() const;

    std::vector<ClassBests> classes;

  private:
    ClassBests& entry(int32_t playerClass, const std::string& dungeonDigest);
};
