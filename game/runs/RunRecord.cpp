/*
 * Stores a run's record as JSON, checks it when it is read back, and derives times from it. Room
 * entries and continues are kept as steps in order, a rule fromJSON enforces and splits builds on
 * when it turns entry steps into time per room. Steps given up by continues are kept apart from
 * the run's own steps, and splits and totalSteps add them back. The remaining functions format
 * times, check file names and compute the digest that ties a record to the contents of a dungeon's
 * folder.
 */
#include "game/runs/RunRecord.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "framework/IOUtilities.h"
#include "framework/Lookup3.h"
#include "serialization/JSONEmitter.h"
#include "serialization/JSONMembers.h"
#include "serialization/JSONParser.h"

namespace {

// Rooms a record may list; a run of real play enters far fewer.
constexpr size_t ROOM_ENTRY_LIMIT = 1u << 20;

bool refuse(std::string* error, const char* reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

// Padded with zeros to 16 digits, so 255 becomes "00000000000000ff"; fromJSON insists on that
// length. The buffer has one more byte for the terminator.
std::string hex64(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

}  // namespace

// The state hash is written as a string because a JSON number is commonly read as a double, which
// holds whole numbers exactly only up to 2 to the power of 53.
std::string RunRecord::toJSON() const {
    JSONNode root(JSON_TYPE_OBJECT);
    JSONMembers::add(root, "format_version", JSONNode::makeNumber(FORMAT_VERSION));
    JSONMembers::add(root, "class", JSONNode::makeNumber(playerClass));
    JSONMembers::add(root, "game_version", JSONNode::makeString(gameVersion));
    JSONMembers::add(root, "dungeon_digest", JSONNode::makeString(dungeonDigest));
    JSONMembers::add(root, "date", JSONNode::makeString(date));
    JSONMembers::add(root, "recording", JSONNode::makeString(recording));
    JSONMembers::add(root, "speed", JSONNode::makeNumber(speed));
    JSONNode entries(JSON_TYPE_ARRAY);
    for (const RoomEntry& entry : rooms) {
        JSONNode item(JSON_TYPE_OBJECT);
        JSONMembers::add(item, "room", JSONNode::makeString(entry.room));
        JSONMembers::add(item, "step", JSONNode::makeNumber(entry.step));
        entries.subitems.push_back(std::move(item));
    }
    JSONMembers::add(root, "rooms", std::move(entries));
    // Only a continued run lists its continues; older programs read the record all the same.
    if (!continues.empty()) {
        JSONNode list(JSON_TYPE_ARRAY);
        for (const Continue& cut : continues) {
            JSONNode item(JSON_TYPE_OBJECT);
            JSONMembers::add(item, "step", JSONNode::makeNumber(cut.step));
            JSONMembers::add(item, "abandoned", JSONNode::makeNumber(cut.abandoned));
            list.subitems.push_back(std::move(item));
        }
        JSONMembers::add(root, "continues", std::move(list));
    }
    JSONMembers::add(root, "steps", JSONNode::makeNumber(steps));
    JSONMembers::add(root, "outcome", JSONNode::makeString(outcome));
    JSONMembers::add(root, "state_hash", JSONNode::makeString(hex64(stateHash)));
    return JSONEmitter::writeString(root, JSON_EMITTER_FORMAT_MULTI_LINE).value_or("") + "\n";
}

// Checks the text in stages and returns at the first failure with its reason in *error, if the
// caller passed one. The record under construction is local, so a refusal halfway through its
// rooms or continues leaves nothing behind.
std::optional<RunRecord> RunRecord::fromJSON(const std::string& text, std::string* error) {
    std::unique_ptr<JSONNode> root = JSONParser::loadString(text);
    if (root == nullptr || root->type != JSON_TYPE_OBJECT) {
        refuse(error, "it is not a JSON object");
        return std::nullopt;
    }
    const JSONNode* version = JSONMembers::find(*root, "format_version", JSON_TYPE_NUMBER);
    if (version == nullptr || version->number != FORMAT_VERSION) {
        refuse(error, "it is not a run record of a format this program reads");
        return std::nullopt;
    }
    const JSONNode* playerClass = JSONMembers::find(*root, "class", JSON_TYPE_NUMBER);
    const JSONNode* gameVersion = JSONMembers::find(*root, "game_version", JSON_TYPE_STRING);
    const JSONNode* digest = JSONMembers::find(*root, "dungeon_digest", JSON_TYPE_STRING);
    const JSONNode* date = JSONMembers::find(*root, "date", JSON_TYPE_STRING);
    const JSONNode* recording = JSONMembers::find(*root, "recording", JSON_TYPE_STRING);
    const JSONNode* speed = JSONMembers::find(*root, "speed", JSON_TYPE_NUMBER);
    const JSONNode* rooms = JSONMembers::find(*root, "rooms", JSON_TYPE_ARRAY);
    const JSONNode* steps = JSONMembers::find(*root, "steps", JSON_TYPE_NUMBER);
    const JSONNode* outcome = JSONMembers::find(*root, "outcome", JSON_TYPE_STRING);
    const JSONNode* hash = JSONMembers::find(*root, "state_hash", JSON_TYPE_STRING);
    // The speed test is written as a negated range so that a NaN, for which each comparison is
    // false, would be refused as well. The limit on rooms bounds the work and memory spent on the
    // list below.
    if (!JSONMembers::isWhole(playerClass, 0.0, 4) || gameVersion == nullptr || digest == nullptr ||
        date == nullptr || recording == nullptr || rooms == nullptr ||
        !JSONMembers::isWhole(steps, 0.0, UINT32_MAX) || outcome == nullptr || hash == nullptr ||
        speed == nullptr || !(speed->number > 0.0 && speed->number <= 100.0) ||
        rooms->count() > ROOM_ENTRY_LIMIT) {
        refuse(error, "a field is missing or of the wrong kind");
        return std::nullopt;
    }
    if (outcome->string != "complete" && outcome->string != "died" && outcome->string != "ended") {
        refuse(error, "its outcome is none of complete, died and ended");
        return std::nullopt;
    }
    RunRecord record;
    // The length is tested first, and the digits are checked apart from sscanf, which alone would
    // also accept leading spaces, a sign, a "0x" prefix or capital letters.
    if (hash->string.size() != 16 ||
        std::sscanf(hash->string.c_str(), "%16" SCNx64, &record.stateHash) != 1 ||
        hash->string.find_first_not_of("0123456789abcdef") != std::string::npos) {
        refuse(error, "its state hash is not 16 hexadecimal digits");
        return std::nullopt;
    }
    // A recording is named by a plain file name beside the record, never by a path elsewhere.
    if (!isPlainFileName(recording->string)) {
        refuse(error, RECORDING_NOT_A_FILE_NAME);
        return std::nullopt;
    }
    // The step of the entry before, used as a lower bound. Equal steps pass: 0, 300, 300 is
    // accepted, while 0, 300, 200 is refused.
    uint32_t previous = 0;
    for (const JSONNode& item : rooms->subitems) {
        const JSONNode* room = item.type == JSON_TYPE_OBJECT
                                   ? JSONMembers::find(item, "room", JSON_TYPE_STRING)
                                   : nullptr;
        const JSONNode* step = item.type == JSON_TYPE_OBJECT
                                   ? JSONMembers::find(item, "step", JSON_TYPE_NUMBER)
                                   : nullptr;
        // A room cannot be entered after the run's last step, so steps is the upper bound, which
        // also keeps the cast below within uint32_t.
        if (room == nullptr || !JSONMembers::isWhole(step, 0.0, steps->number) ||
            step->number < previous) {
            refuse(error, "its rooms are not a list of rooms entered in step order");
            return std::nullopt;
        }
        previous = static_cast<uint32_t>(step->number);
        record.rooms.push_back({room->string, previous});
    }
    // Absent from a record of a run played in one go.
    if (const size_t at = root->subitemIndexForKey("continues"); at != JSON_SUBITEM_NOT_FOUND) {
        // Found by key alone, without asking for a type, so that a "continues" of the wrong kind
        // is refused and not taken for an absent one.
        const JSONNode& continues = root->subitems[at];
        const char* const unordered = "its continues are not a list of steps in order in the run";
        if (continues.type != JSON_TYPE_ARRAY || continues.count() > ROOM_ENTRY_LIMIT) {
            refuse(error, unordered);
            return std::nullopt;
        }
        // Serves as the lower bound of the next step, so continues may share a step, as when the
        // same save is continued twice, but never go back.
        double last = 0.0;
        for (const JSONNode& item : continues.subitems) {
            const JSONNode* step = JSONMembers::find(item, "step", JSON_TYPE_NUMBER);
            const JSONNode* abandoned = JSONMembers::find(item, "abandoned", JSON_TYPE_NUMBER);
            if (!JSONMembers::isWhole(step, last, steps->number) ||
                !JSONMembers::isWhole(abandoned, 0.0, UINT32_MAX)) {
                refuse(error, unordered);
                return std::nullopt;
            }
            last = step->number;
            record.continues.push_back(
                {static_cast<uint32_t>(step->number), static_cast<uint32_t>(abandoned->number)});
        }
    }
    record.playerClass = static_cast<int32_t>(playerClass->number);
    record.gameVersion = gameVersion->string;
    record.dungeonDigest = digest->string;
    record.date = date->string;
    record.recording = recording->string;
    record.speed = speed->number;
    record.steps = static_cast<uint32_t>(steps->number);
    record.outcome = outcome->string;
    return record;
}

// Adds up the steps spent in each room, in the order the rooms were first entered; the step field
// of the results holds a duration, not a moment. With A entered at 0, B at 100, A again at 250 and
// 400 steps in all, A gets 100 + 150 = 250 and B gets 150.
std::vector<RunRecord::RoomEntry> RunRecord::splits() const {
    std::vector<RoomEntry> totals;
    for (size_t index = 0; index < rooms.size(); index++) {
        // A room lasts until the next one is entered, and the last room until the end of the run.
        const uint32_t end = index + 1 < rooms.size() ? rooms[index + 1].step : steps;
        // Guards the unsigned subtraction when steps lags behind the last entry: with an entry at
        // 250 and steps still 0 it counts 0, where the difference would wrap to 4294967046.
        const uint32_t spent = end >= rooms[index].step ? end - rooms[index].step : 0;
        RoomEntry* total = nullptr;
        for (RoomEntry& entry : totals) {
            if (entry.room == rooms[index].room) {
                total = &entry;
            }
        }
        if (total == nullptr) {
            totals.push_back({rooms[index].room, 0});
            // Taken after push_back, which may move the elements and leave older pointers into the
            // vector dangling.
            total = &totals.back();
        }
        total->step += spent;
    }
    // Steps a continue gave up were spent after its save, in the room it went back to.
    for (const Continue& cut : continues) {
        std::string room;
        // Runs through the whole list without stopping, so the last entry at or before the cut
        // wins. In the example above, a continue at step 250 that abandoned 40 steps falls to A,
        // whose total becomes 290.
        for (const RoomEntry& entry : rooms) {
            if (entry.step <= cut.step) {
                room = entry.room;
            }
        }
        for (RoomEntry& total : totals) {
            if (total.room == room) {
                // Summed in 64 bits and capped, because abandoned steps come on top of the run's
                // own and could exceed uint32_t; 4294967000 + 500 stays at 4294967295 instead of
                // wrapping to a small number.
                total.step = static_cast<uint32_t>(
                    std::min<uint64_t>(UINT32_MAX, uint64_t{total.step} + cut.abandoned));
            }
        }
    }
    return totals;
}

// The steps actually played, those given up by continues included: 400 steps with 40 abandoned
// make 440. The sum is kept in 64 bits, as many continues can together pass the range of uint32_t.
uint64_t RunRecord::totalSteps() const {
    uint64_t total = steps;
    for (const Continue& cut : continues) {
        total += cut.abandoned;
    }
    return total;
}

bool RunRecord::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, a platform where char is signed would see the bytes of non-ASCII UTF-8
        // letters as negative, thus below 0x20, and refuse such names.
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || c == '/' || c == '\\';
    });
}

// Gives minutes, seconds and hundredths, cut off and not rounded. If a second had 60 steps, 5450
// steps would be 90 seconds and 50 steps, so 9000 + 83 = 9083 hundredths, shown as "1:30.83".
// Minutes are not split into hours and simply grow past 59.
std::string RunRecord::formatTime(uint64_t steps) {
    // Whole seconds and the remaining steps are converted apart, since multiplying the full count
    // by 100 first would overflow sooner.
    const uint64_t hundredths =
        steps / STEPS_PER_SECOND * 100 + steps % STEPS_PER_SECOND * 100 / STEPS_PER_SECOND;
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ".%02" PRIu64, hundredths / 6000,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

// The sign is written separately because formatTime takes an unsigned count. No difference at all
// shows as "+0:00.00".
std::string RunRecord::formatDifference(int64_t steps) {
    const uint64_t magnitude = static_cast<uint64_t>(steps < 0 ? -steps : steps);
    return (steps < 0 ? "-" : "+") + formatTime(magnitude);
}

// Hashes the name and contents of each regular file directly in the dungeon file's folder, so
// renaming, adding or editing any of them changes the digest; subfolders are not entered. An empty
// result means that there is no digest, because the folder could not be listed, held no files or
// had one that could not be read.
std::string RunRecord::digestOfDungeon(const std::string& dungeonPath) {
    const std::filesystem::path folder = std::filesystem::path(dungeonPath).parent_path();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            files.push_back(entry.path());
        }
    }
    if (error || files.empty()) {
        return "";
    }
    // Directory order is unspecified and the hash depends on order, so without sorting the same
    // dungeon could give different digests on two machines.
    std::sort(files.begin(), files.end());
    uint32_t primary = 0;
    uint32_t secondary = 0;
    for (const std::filesystem::path& file : files) {
        std::optional<std::vector<uint8_t>> bytes = readFileSimple(file.string());
        if (!bytes) {
            return "";
        }
        const std::string name = file.filename().string();
        // hashlittle2 takes the two words as seeds and leaves its results in them, so each call
        // continues from the one before and the final pair covers all the files.
        hashlittle2(name.data(), name.size(), &primary, &secondary);
        hashlittle2(bytes->data(), bytes->size(), &primary, &secondary);
    }
    return hex64(static_cast<uint64_t>(primary) << 32 | secondary);
}

// In UTC, as the trailing Z states, whatever the time zone of the machine.
std::string RunRecord::currentDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
