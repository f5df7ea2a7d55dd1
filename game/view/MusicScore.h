#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct JSONNode;

// The dungeon's score, "music/NAME.json" for the dungeon NAME: which track plays on the menus,
// after a boss's fall or the win, at the player's death, and on each floor (its theme, its
// ambient layer, the theme of its boss rooms, the rooms it holds). A room may name its own track,
// heard there in place of its floor's theme (or, in a boss room, of the boss theme).
//
//   {"menu": "music/menu.ogg", "victory": "music/victory.ogg", "death": "music/death.ogg",
//    "floors": [{"theme": "music/keep.ogg", "ambience": "music/ambience_keep.ogg",
//                "boss": "music/boss.ogg", "rooms": ["entry_hall", ...],
//                "boss_rooms": ["gatehouse"]}, ...],
//    "rooms": {"treasury": "music/menu.ogg"}}
//
// Every member may be missing; a track not named is silence. Track names are resource names
// (relative to the resource folder).
struct MusicScore {
    struct Floor {
        std::string theme, ambience, boss;
    };

    std::string menu, victory, death;
    std::vector<Floor> floors;
    // Each room's floor (an index into floors) and whether it is one of its floor's boss rooms.
    std::map<std::string, size_t> floorOfRoom;
    std::map<std::string, bool> bossRoom;
    // The rooms that name their own track.
    std::map<std::string, std::string> roomTrack;

    // The score of the document; members of the wrong kind count as missing.
    static MusicScore fromJSON(const JSONNode& document);
    // The score of the dungeon at `dungeonPath` ("dungeons/NAME/NAME.json"), read from
    // "music/NAME.json" once and kept; an empty score (with one warning) when it can't be read.
    static const MusicScore& forDungeon(const std::string& dungeonPath);

    const Floor* floorOf(const std::string& room) const;
    bool isBossRoom(const std::string& room) const;
    // The track heard in `room` outside a boss fight, and during one.
    std::string themeOf(const std::string& room) const;
    std::string bossThemeOf(const std::string& room) const;
    std::string ambienceOf(const std::string& room) const;

  private:
    // The room's floor's `track`, or with `roomsOwn` the room's own track where it names one.
    std::string floorTrack(const std::string& room, std::string Floor::*track, bool roomsOwn) const;
};
