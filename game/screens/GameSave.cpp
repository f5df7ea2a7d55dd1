/*
 * Turns a saved game into compact JSON text and back. Writing nests the run record and the game
 * state as objects beside the plain fields; reading checks the required fields before it fills a
 * GameSave, so a caller gets a whole save or nothing. Both directions spell out the member names,
 * which have to stay the same in each.
 */
#include "game/screens/GameSave.h"

#include <cmath>

#include "serialization/JSONEmitter.h"
#include "serialization/JSONParser.h"

namespace {

void addMember(JSONNode& object, const char* name, JSONNode value) {
    value.key = name;
    object.subitems.push_back(std::move(value));
}

// Gives null both for an absent member and for one of another type, so callers need one check. The
// pointer leads into `object` and holds only while its members stay unchanged.
const JSONNode* member(const JSONNode& object, const char* name, JSONNodeType type) {
    size_t index = object.subitemIndexForKey(name);
    if (index == JSON_SUBITEM_NOT_FOUND || object.subitems[index].type != type) {
        return nullptr;
    }
    return &object.subitems[index];
}

// Accepts null, so a result of member() can go straight in. Whole numbers from 0 to UINT32_MAX
// pass: 12 does, 12.5 and -1 do not. The casts in fromJSON depend on this range.
bool isStep(const JSONNode* node) {
    return node != nullptr && node->number >= 0.0 && node->number <= UINT32_MAX &&
           node->number == std::floor(node->number);
}

}  // namespace

std::string GameSave::toJSON() const {
    JSONNode root(JSON_TYPE_OBJECT);
    addMember(root, "format_version", JSONNode::makeNumber(FORMAT_VERSION));
    addMember(root, "game_version", JSONNode::makeString(gameVersion));
    addMember(root, "dungeon_digest", JSONNode::makeString(dungeonDigest));
    addMember(root, "run", JSONNode::makeString(runID));
    addMember(root, "step", JSONNode::makeNumber(step));
    addMember(root, "recording_length", JSONNode::makeNumber(recordingLength));
    addMember(root, "last_event_frame", JSONNode::makeNumber(lastEventFrame));
    addMember(root, "deaths", JSONNode::makeNumber(deaths));
    // The record comes as text; it is parsed again to go in as an object, which fromJSON asks for,
    // not as a quoted string.
    std::unique_ptr<JSONNode> runRecord = JSONParser::loadString(record.toJSON());
    addMember(root, "record", runRecord != nullptr ? std::move(*runRecord) : JSONNode());
    addMember(root, "game", game);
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
    // Checked before the other fields, so a save of another format is refused for that and not for
    // a field it lacks.
    const JSONNode* version = member(*root, "format_version", JSON_TYPE_NUMBER);
    if (version == nullptr || version->number != FORMAT_VERSION) {
        return refuse("it is a save of another format");
    }
    const JSONNode* gameVersion = member(*root, "game_version", JSON_TYPE_STRING);
    const JSONNode* digest = member(*root, "dungeon_digest", JSON_TYPE_STRING);
    const JSONNode* run = member(*root, "run", JSON_TYPE_STRING);
    const JSONNode* saveStep = member(*root, "step", JSON_TYPE_NUMBER);
    const JSONNode* length = member(*root, "recording_length", JSON_TYPE_NUMBER);
    const JSONNode* lastEvent = member(*root, "last_event_frame", JSON_TYPE_NUMBER);
    const JSONNode* record = member(*root, "record", JSON_TYPE_OBJECT);
    const JSONNode* game = member(*root, "game", JSON_TYPE_OBJECT);
    // The null checks must come before the last comparison, which reads through two of the
    // pointers. With step 400, a last event frame of 400 passes and 401 is refused.
    if (gameVersion == nullptr || digest == nullptr || run == nullptr || !isStep(saveStep) ||
        !isStep(length) || !isStep(lastEvent) || record == nullptr || game == nullptr ||
        lastEvent->number > saveStep->number) {
        return refuse("a field is missing or of the wrong kind");
    }
    // The run's files are found by its ID: a plain name, never a path.
    if (run->string.empty() || run->string.find_first_of("/\\") != std::string::npos ||
        run->string[0] == '.') {
        return refuse("its run is not named by a plain name");
    }
    std::optional<std::string> recordText =
        JSONEmitter::writeString(*record, JSON_EMITTER_FORMAT_COMPACT);
    std::optional<RunRecord> runRecord =
        recordText ? RunRecord::fromJSON(*recordText, error) : std::nullopt;
    if (!runRecord) {
        return std::nullopt;
    }
    // The record may not count more steps than the save has reached, and needs at least one room.
    if (runRecord->steps > saveStep->number || runRecord->rooms.empty()) {
        return refuse("its record does not fit its step");
    }
    GameSave save;
    save.gameVersion = gameVersion->string;
    save.dungeonDigest = digest->string;
    save.runID = run->string;
    save.record = std::move(*runRecord);
    save.step = static_cast<uint32_t>(saveStep->number);
    save.recordingLength = static_cast<uint32_t>(length->number);
    save.lastEventFrame = static_cast<uint32_t>(lastEvent->number);
    // Optional: without a usable count the save is still taken and keeps the value a new GameSave
    // starts with.
    if (const JSONNode* deaths = member(*root, "deaths", JSON_TYPE_NUMBER); isStep(deaths)) {
        save.deaths = static_cast<uint32_t>(deaths->number);
    }
    save.game = *game;
    return save;
}
