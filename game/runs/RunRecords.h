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
// changes; a file that cannot be read counts as no records.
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

    static RunRecords load(const std::string& path);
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

    // The runs that hold a best time, whose files must be kept.
    std::set<std::string> bestRunIDs() const;

    std::vector<ClassBests> classes;

  private:
    ClassBests& entry(int32_t playerClass, const std::string& dungeonDigest);
};
