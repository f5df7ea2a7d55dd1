/*
 * Reads a dungeon's score from JSON into lookup tables and answers which track belongs to a room.
 * forDungeon() loads and keeps one score per dungeon path, with fromJSON() filling its tables, and
 * the room queries then go through floorTrack(). Bad or missing input doesn't stop the loading: it
 * ends up as an empty track name, which means silence.
 */
#include "game/view/MusicScore.h"

#include <cstdio>
#include <filesystem>

#include "serialization/JSONParser.h"

namespace {

std::string stringMember(const JSONNode& node, const char* key) {
    if (node.type != JSON_TYPE_OBJECT) {
        return "";
    }
    size_t index = node.subitemIndexForKey(key);
    if (index == JSON_SUBITEM_NOT_FOUND || node.subitems[index].type != JSON_TYPE_STRING) {
        return "";
    }
    return node.subitems[index].string;
}

// The pointer returned leads into the node's own subitems, so it is good only while the document
// lives unchanged.
const JSONNode* member(const JSONNode& node, const char* key, JSONNodeType type) {
    if (node.type != JSON_TYPE_OBJECT) {
        return nullptr;
    }
    size_t index = node.subitemIndexForKey(key);
    if (index == JSON_SUBITEM_NOT_FOUND || node.subitems[index].type != type) {
        return nullptr;
    }
    return &node.subitems[index];
}

}  // namespace

MusicScore MusicScore::fromJSON(const JSONNode& document) {
    MusicScore score;
    score.menu = stringMember(document, "menu");
    score.victory = stringMember(document, "victory");
    score.death = stringMember(document, "death");
    if (const JSONNode* floors = member(document, "floors", JSON_TYPE_ARRAY)) {
        for (const JSONNode& item : floors->subitems) {
            // Taken before the push, the size is the index the new floor is about to get.
            const size_t index = score.floors.size();
            score.floors.push_back({stringMember(item, "theme"), stringMember(item, "ambience"),
                                    stringMember(item, "boss")});
            for (const char* list : {"rooms", "boss_rooms"}) {
                const JSONNode* rooms = member(item, list, JSON_TYPE_ARRAY);
                for (size_t i = 0; rooms != nullptr && i < rooms->count(); ++i) {
                    const JSONNode& room = rooms->subitems[i];
                    if (room.type != JSON_TYPE_STRING) {
                        continue;
                    }
                    // A room named by two floors stays on the first.
                    score.floorOfRoom.emplace(room.string, index);
                    // The mark is set even when the room already belongs to an earlier floor. A
                    // room in the "rooms" of floor 0 and the "boss_rooms" of floor 1 is a boss
                    // room that plays the boss theme of floor 0.
                    if (std::string(list) == "boss_rooms") {
                        score.bossRoom[room.string] = true;
                    }
                }
            }
        }
    }
    if (const JSONNode* rooms = member(document, "rooms", JSON_TYPE_OBJECT)) {
        for (const JSONNode& item : rooms->subitems) {
            if (item.type == JSON_TYPE_STRING && item.key) {
                score.roomTrack[*item.key] = item.string;
            }
        }
    }
    return score;
}

// The references handed out stay valid as the cache grows, because a std::map doesn't move its
// elements. A score that failed to load is kept as an empty one, so the file isn't tried again and
// the warning comes once per path.
const MusicScore& MusicScore::forDungeon(const std::string& dungeonPath) {
    static std::map<std::string, MusicScore> scores;
    auto found = scores.find(dungeonPath);
    if (found != scores.end()) {
        return found->second;
    }
    // For "dungeons/keep/keep.json" the stem is "keep", which gives "music/keep.json".
    const std::string path =
        "music/" + std::filesystem::path(dungeonPath).stem().string() + ".json";
    JSONParseError error;
    std::unique_ptr<JSONNode> document = JSONParser::loadFile(path, &error);
    MusicScore score;
    if (document == nullptr) {
        std::fprintf(stderr, "Warning: Couldn't read the score %s: %s; playing no music\n",
                     path.c_str(), error.description);
    } else {
        score = fromJSON(*document);
    }
    return scores.emplace(dungeonPath, std::move(score)).first->second;
}

const MusicScore::Floor* MusicScore::floorOf(const std::string& room) const {
    auto found = floorOfRoom.find(room);
    return found == floorOfRoom.end() ? nullptr : &floors[found->second];
}

bool MusicScore::isBossRoom(const std::string& room) const {
    return bossRoom.count(room) != 0;
}

// `track` is a pointer to a member of Floor, so one lookup serves all three kinds of track. The
// room's own track is tried first and works even for a room on no floor; an own track given as an
// empty string silences the room's music rather than falling back to the floor's.
std::string MusicScore::floorTrack(const std::string& room, std::string Floor::*track,
                                   bool roomsOwn) const {
    auto own = roomTrack.find(room);
    if (roomsOwn && own != roomTrack.end()) {
        return own->second;
    }
    const Floor* floor = floorOf(room);
    return floor != nullptr ? floor->*track : "";
}

std::string MusicScore::themeOf(const std::string& room) const {
    return floorTrack(room, &Floor::theme, true);
}

std::string MusicScore::bossThemeOf(const std::string& room) const {
    return floorTrack(room, &Floor::boss, true);
}

std::string MusicScore::ambienceOf(const std::string& room) const {
    // A room's own track replaces only the music, so the floor's ambience goes on beneath it.
    return floorTrack(room, &Floor::ambience, false);
}
