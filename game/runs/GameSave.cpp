/*
 * Turns a saved game into compact JSON and back. Writing embeds the run's record as a nested
 * object beside the snapshot; reading refuses the text at the first check that fails, going from
 * the format version through the kinds of the fields to whether the record, the step and the game
 * agree with one another. No GameSave is filled before those checks have passed, so a caller gets
 * a whole save or none.
 */
#include "game/runs/GameSave.h"

#include <cmath>

#include "serialization/JSONEmitter.h"
#include "serialization/JSONMembers.h"
#include "serialization/JSONParser.h"

namespace {}  // namespace

// The step of the last event goes under the key "last_event_frame", so key and field differ in
// name; fromJSON reads that same key.
std::string GameSave::toJSON() const {
    JSONNode root(JSON_TYPE_OBJECT);
    JSONMembers::add(root, "format_version", JSONNode::makeNumber(FORMAT_VERSION));
    JSONMembers::add(root, "game_version", JSONNode::makeString(gameVersion));
    JSONMembers::add(root, "dungeon_digest", JSONNode::makeString(dungeonDigest));
    JSONMembers::add(root, "run", JSONNode::makeString(runID));
    JSONMembers::add(root, "step", JSONNode::makeNumber(step));
    JSONMembers::add(root, "recording_length", JSONNode::makeNumber(recordingLength));
    JSONMembers::add(root, "last_event_frame", JSONNode::makeNumber(lastEventStep));
    JSONMembers::add(root, "deaths", JSONNode::makeNumber(deaths));
    // The record is written by its own toJSON and parsed back into a node, which keeps its layout
    // defined in RunRecord alone. If that text does not parse, a default node takes its place.
    std::unique_ptr<JSONNode> runRecord = JSONParser::loadString(record.toJSON());
    JSONMembers::add(root, "record", runRecord != nullptr ? std::move(*runRecord) : JSONNode());
    JSONMembers::add(root, "game", game);
    return JSONEmitter::writeString(root, JSON_EMITTER_FORMAT_COMPACT).value_or("") + "\n";
}

std::optional<GameSave> GameSave::fromJSON(const std::string& text, std::string* error) {
    auto refuse = [error](const char* reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return std::nullopt;
    };
    std::unique_ptr<JSONNode> root = JSONParser::loadString(text);
    if (root == nullptr || root->type != JSON_TYPE_OBJECT) {
        return refuse("it is not a JSON object");
    }
    const JSONNode* version = JSONMembers::find(*root, "format_version", JSON_TYPE_NUMBER);
    if (version == nullptr || version->number != FORMAT_VERSION) {
        return refuse("it is a save of another format");
    }
    const JSONNode* gameVersion = JSONMembers::find(*root, "game_version", JSON_TYPE_STRING);
    const JSONNode* digest = JSONMembers::find(*root, "dungeon_digest", JSON_TYPE_STRING);
    const JSONNode* run = JSONMembers::find(*root, "run", JSON_TYPE_STRING);
    const JSONNode* saveStep = JSONMembers::find(*root, "step", JSON_TYPE_NUMBER);
    const JSONNode* length = JSONMembers::find(*root, "recording_length", JSON_TYPE_NUMBER);
    const JSONNode* lastEvent = JSONMembers::find(*root, "last_event_frame", JSON_TYPE_NUMBER);
    const JSONNode* record = JSONMembers::find(*root, "record", JSON_TYPE_OBJECT);
    const JSONNode* game = JSONMembers::find(*root, "game", JSON_TYPE_OBJECT);
    // The order of the tests matters: lastEvent and saveStep are dereferenced only after isWhole
    // has accepted both. The bound of UINT32_MAX also makes the casts further down valid, since
    // converting a double outside the range of uint32_t is undefined. The last event may fall on
    // the step of the save, but not after it.
    if (gameVersion == nullptr || digest == nullptr || run == nullptr ||
        !JSONMembers::isWhole(saveStep, 0.0, UINT32_MAX) ||
        !JSONMembers::isWhole(length, 0.0, UINT32_MAX) ||
        !JSONMembers::isWhole(lastEvent, 0.0, UINT32_MAX) || record == nullptr || game == nullptr ||
        lastEvent->number > saveStep->number) {
        return refuse("a field is missing or of the wrong kind");
    }
    // The run's files are found by its ID: a plain name, never a path.
    if (run->string.empty() || run->string.find_first_of("/\\") != std::string::npos ||
        run->string[0] == '.') {
        // Refusing a leading dot rules out "." and ".." along with hidden files.
        return refuse("its run is not named by a plain name");
    }
    std::optional<std::string> recordText =
        JSONEmitter::writeString(*record, JSON_EMITTER_FORMAT_COMPACT);
    // The record's parser gets the caller's error pointer and writes its own reason there. The
    // failure below therefore returns directly, as refuse would overwrite that reason.
    std::optional<RunRecord> runRecord =
        recordText ? RunRecord::fromJSON(*recordText, error) : std::nullopt;
    if (!runRecord) {
        return std::nullopt;
    }
    // RunRecord::fromJSON has already held each room's step to at most the record's steps, so
    // these tests together make the two step counts equal: for a save at step 5400 the last room
    // must be entered at 5400 and the record must count 5400 steps.
    if (runRecord->steps > saveStep->number || runRecord->rooms.empty() ||
        runRecord->rooms.back().step != saveStep->number) {
        return refuse("its record does not fit its step");
    }
    // A game is saved as the player enters a room: it is on its way nowhere yet, in the room its
    // record entered last.
    const JSONNode* current = JSONMembers::find(*game, "current_room", JSON_TYPE_STRING);
    if (current == nullptr || current->string != runRecord->rooms.back().room) {
        return refuse("its game is not in the room its record entered last");
    }
    if (JSONMembers::find(*game, "pending_exit", JSON_TYPE_STRING) != nullptr) {
        return refuse("its game is on its way out of a room");
    }
    GameSave save;
    save.gameVersion = gameVersion->string;
    save.dungeonDigest = digest->string;
    save.runID = run->string;
    save.record = std::move(*runRecord);
    save.step = static_cast<uint32_t>(saveStep->number);
    save.recordingLength = static_cast<uint32_t>(length->number);
    save.lastEventStep = static_cast<uint32_t>(lastEvent->number);
    // Deaths are optional: a save without a usable count is still accepted, and the field keeps
    // its default of 0.
    if (const JSONNode* deaths = JSONMembers::find(*root, "deaths", JSON_TYPE_NUMBER);
        JSONMembers::isWhole(deaths, 0.0, UINT32_MAX)) {
        save.deaths = static_cast<uint32_t>(deaths->number);
    }
    // Copied, because the parsed tree is freed when this function returns.
    save.game = *game;
    return save;
}
