/*
 * Holds the best times as a list of entries, found by player class and dungeon digest together,
 * and moves them to and from a JSON file. load hands the file's text to fromJSON, add folds one
 * run into the list, and save writes what toJSON returns. addToFile chains the three under the
 * folder's lock, working on the file's current list and not on the caller's. A file that is
 * absent, unreadable or damaged gives an empty list, so a caller that must tell these apart needs
 * load's out-parameters.
 */
#include "game/runs/RunRecords.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "framework/IOUtilities.h"
#include "serialization/JSONEmitter.h"
#include "serialization/JSONMembers.h"
#include "serialization/JSONParser.h"

namespace {

constexpr size_t LIST_LIMIT = 65536;

}  // namespace

// Adds in 64 bits and caps the result, so a huge total does not wrap: two rooms of 3000000000
// steps give 4294967295, not 1705032704.
uint32_t RunRecords::ClassBests::bestPossible() const {
    uint64_t sum = 0;
    for (const RunRecord::RoomEntry& split : bestSplits) {
        sum += split.step;
    }
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

// The two out-parameters may be null and are written only on trouble, so the caller must clear
// them beforehand.
RunRecords RunRecords::load(const std::string& path, std::string* problem, bool* unreadable) {
    std::optional<std::vector<uint8_t>> bytes = readFileLimited(path, MAX_SIZE);
    if (!bytes) {
        // errno still holds the reason from readFileLimited, so no other call may come in between.
        // A file that does not exist yet is the ordinary first start: empty records and no
        // message.
        if (errno != ENOENT) {
            if (unreadable != nullptr) {
                *unreadable = true;
            }
            // Too large to keep a copy of, or not readable at all: it is left as it is.
            const std::string line =
                "Couldn't read the best times in " + path + " (" + readFailure(MAX_SIZE) + ")";
            std::fprintf(stderr, "Warning: %s; starting without them\n", line.c_str());
            if (problem != nullptr) {
                *problem = line;
            }
        }
        return {};
    }
    const std::string text(bytes->begin(), bytes->end());
    std::optional<RunRecords> records = fromJSON(text);
    if (!records) {
        const std::string kept = keepBadCopy(path, text);
        const std::string line =
            "The best times in " + path + " are damaged; " +
            (kept.empty() ? "they could not be kept" : "they are kept in " + kept);
        std::fprintf(stderr, "Warning: %s\n", line.c_str());
        if (problem != nullptr) {
            *problem = line;
        }
        return {};
    }
    return *records;
}

// Returns 0 also when the run brought no new best and nothing was written. *outcome and *merged
// are filled in even when writing fails, so *merged can then hold bests that the file lacks.
int RunRecords::addToFile(const std::string& path, const std::string& runID,
                          const RunRecord& record, Outcome* outcome, RunRecords* merged,
                          std::string* problem) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // Held until the function returns, so reading, merging and writing are one step; with a gap
    // between them, bests written by another copy could be lost. A bare file name has an empty
    // parent path, hence the ".".
    FolderLock lock(folder.empty() ? "." : folder);
    // What the file holds now: another copy may have written its bests since this one started.
    bool unreadable = false;
    RunRecords current = load(path, problem, &unreadable);
    *outcome = current.add(runID, record);
    // A file that could not even be kept aside is never replaced.
    int failure = unreadable ? EIO : 0;
    if (!unreadable && (outcome->newBestRun || outcome->newBestSplit)) {
        failure = current.save(path);
    }
    *merged = std::move(current);
    return failure;
}

// All or nothing: one bad entry refuses the whole text, so a damaged list is not taken in part and
// then saved without the rest. Text that does not parse leaves root null, and the checks below
// turn that into nullopt.
std::optional<RunRecords> RunRecords::fromJSON(const std::string& text) {
    std::unique_ptr<JSONNode> root = JSONParser::loadString(text);
    const JSONNode* version =
        root != nullptr ? JSONMembers::find(*root, "format_version", JSON_TYPE_NUMBER) : nullptr;
    const JSONNode* list =
        root != nullptr ? JSONMembers::find(*root, "classes", JSON_TYPE_ARRAY) : nullptr;
    if (version == nullptr || version->number != FORMAT_VERSION || list == nullptr ||
        list->count() > LIST_LIMIT) {
        return std::nullopt;
    }
    RunRecords records;
    for (const JSONNode& item : list->subitems) {
        const JSONNode* playerClass = JSONMembers::find(item, "class", JSON_TYPE_NUMBER);
        const JSONNode* digest = JSONMembers::find(item, "dungeon_digest", JSON_TYPE_STRING);
        const JSONNode* splits = JSONMembers::find(item, "best_splits", JSON_TYPE_ARRAY);
        // A class of 2.5 or 5 is refused. The casts below rely on such range checks, since
        // converting a floating-point number that does not fit the integer type is undefined.
        if (!JSONMembers::isWhole(playerClass, 0.0, 4) || digest == nullptr || splits == nullptr ||
            splits->count() > LIST_LIMIT) {
            return std::nullopt;
        }
        ClassBests bests;
        bests.playerClass = static_cast<int32_t>(playerClass->number);
        bests.dungeonDigest = digest->string;
        if (const JSONNode* best = JSONMembers::find(item, "best_run", JSON_TYPE_OBJECT)) {
            const JSONNode* run = JSONMembers::find(*best, "run", JSON_TYPE_STRING);
            const JSONNode* steps = JSONMembers::find(*best, "steps", JSON_TYPE_NUMBER);
            const JSONNode* date = JSONMembers::find(*best, "date", JSON_TYPE_STRING);
            // A run ID names files, such as its trace, so one like "a/b" is refused: it would
            // point into another folder.
            if (run == nullptr || run->string.find('/') != std::string::npos ||
                !JSONMembers::isWhole(steps, 0.0, UINT32_MAX) || date == nullptr) {
                return std::nullopt;
            }
            bests.bestRun =
                BestRun{run->string, static_cast<uint32_t>(steps->number), date->string};
        }
        for (const JSONNode& split : splits->subitems) {
            const JSONNode* room = JSONMembers::find(split, "room", JSON_TYPE_STRING);
            const JSONNode* steps = JSONMembers::find(split, "steps", JSON_TYPE_NUMBER);
            if (room == nullptr || !JSONMembers::isWhole(steps, 0.0, UINT32_MAX)) {
                return std::nullopt;
            }
            bests.bestSplits.push_back({room->string, static_cast<uint32_t>(steps->number)});
        }
        records.classes.push_back(std::move(bests));
    }
    return records;
}

// Member names and types must match what fromJSON asks for. A class without a best run gets no
// "best_run" member, which fromJSON reads back as none.
std::string RunRecords::toJSON() const {
    JSONNode root(JSON_TYPE_OBJECT);
    JSONMembers::add(root, "format_version", JSONNode::makeNumber(FORMAT_VERSION));
    JSONNode list(JSON_TYPE_ARRAY);
    for (const ClassBests& bests : classes) {
        JSONNode item(JSON_TYPE_OBJECT);
        JSONMembers::add(item, "class", JSONNode::makeNumber(bests.playerClass));
        JSONMembers::add(item, "dungeon_digest", JSONNode::makeString(bests.dungeonDigest));
        if (bests.bestRun) {
            JSONNode best(JSON_TYPE_OBJECT);
            JSONMembers::add(best, "run", JSONNode::makeString(bests.bestRun->runID));
            JSONMembers::add(best, "steps", JSONNode::makeNumber(bests.bestRun->steps));
            JSONMembers::add(best, "date", JSONNode::makeString(bests.bestRun->date));
            JSONMembers::add(item, "best_run", std::move(best));
        }
        JSONNode splits(JSON_TYPE_ARRAY);
        for (const RunRecord::RoomEntry& split : bests.bestSplits) {
            JSONNode entry(JSON_TYPE_OBJECT);
            JSONMembers::add(entry, "room", JSONNode::makeString(split.room));
            JSONMembers::add(entry, "steps", JSONNode::makeNumber(split.step));
            splits.subitems.push_back(std::move(entry));
        }
        JSONMembers::add(item, "best_splits", std::move(splits));
        list.subitems.push_back(std::move(item));
    }
    JSONMembers::add(root, "classes", std::move(list));
    return JSONEmitter::writeString(root, JSON_EMITTER_FORMAT_MULTI_LINE).value_or("") + "\n";
}

int RunRecords::save(const std::string& path) const {
    return replaceFileContents(path, toJSON());
}

// The pointer leads into classes, so it holds only until that list changes, for example through
// add.
const RunRecords::ClassBests* RunRecords::find(int32_t playerClass,
                                               const std::string& dungeonDigest) const {
    for (const ClassBests& bests : classes) {
        if (bests.playerClass == playerClass && bests.dungeonDigest == dungeonDigest) {
            return &bests;
        }
    }
    return nullptr;
}

std::optional<uint32_t> RunRecords::bestSplit(int32_t playerClass, const std::string& dungeonDigest,
                                              const std::string& room) const {
    if (const ClassBests* bests = find(playerClass, dungeonDigest)) {
        for (const RunRecord::RoomEntry& split : bests->bestSplits) {
            if (split.room == room) {
                return split.step;
            }
        }
    }
    return std::nullopt;
}

// Unlike find, this appends an empty entry when there is none. The reference may dangle once
// classes grows again, so don't keep it across another call.
RunRecords::ClassBests& RunRecords::entry(int32_t playerClass, const std::string& dungeonDigest) {
    for (ClassBests& bests : classes) {
        if (bests.playerClass == playerClass && bests.dungeonDigest == dungeonDigest) {
            return bests;
        }
    }
    classes.push_back(ClassBests{playerClass, dungeonDigest, std::nullopt, {}});
    return classes.back();
}

// addToFile saves only when one of the best flags is set, so each change to the bests must set
// one. A run that does not count returns before entry is called and leaves no empty entry behind.
RunRecords::Outcome RunRecords::add(const std::string& runID, const RunRecord& record) {
    Outcome outcome;
    if (record.outcome != "complete" || record.speed < 1.0) {
        return outcome;
    }
    outcome.counted = true;
    ClassBests& bests = entry(record.playerClass, record.dungeonDigest);
    // The run's time counts the steps its continues gave up.
    const uint32_t steps =
        static_cast<uint32_t>(std::min<uint64_t>(UINT32_MAX, record.totalSteps()));
    // A tie keeps the stored run: with 5000 steps stored, 5000 changes nothing and 4999 takes
    // over.
    if (!bests.bestRun || steps < bests.bestRun->steps) {
        bests.bestRun = BestRun{runID, steps, record.date};
        outcome.newBestRun = true;
    }
    // Rooms are judged apart from the whole run, so a slower run can still improve one. With 300
    // stored for a room, 280 replaces it and 300 does not; a room without a time takes the first
    // it gets.
    for (const RunRecord::RoomEntry& split : record.splits()) {
        RunRecord::RoomEntry* best = nullptr;
        for (RunRecord::RoomEntry& known : bests.bestSplits) {
            if (known.room == split.room) {
                best = &known;
            }
        }
        if (best == nullptr) {
            bests.bestSplits.push_back(split);
            outcome.newBestSplit = true;
        } else if (split.step < best->step) {
            best->step = split.step;
            outcome.newBestSplit = true;
        }
    }
    return outcome;
}

// The runs behind the best splits are not listed, because a split keeps no run ID.
std::set<std::string> RunRecords::bestRunIDs() const {
    std::set<std::string> ids;
    for (const ClassBests& bests : classes) {
        if (bests.bestRun) {
            ids.insert(bests.bestRun->runID);
        }
    }
    return ids;
}
