#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/content/RoomFile.h"

// The dungeon as the level designer keeps it: a folder holding "dungeon.txt", which lists the
// rooms' names in the order the game lists them (the game starts in the first, at its arrival
// point 1), and one NAME.room file per room.
struct DungeonPlan {
    std::string listFile;  // the path of dungeon.txt, as problems name it
    std::vector<RoomFile> rooms;

    // Reads the folder's list and every room it names. Problems go to `problems`; false when
    // there was any.
    static bool load(const std::string& folder, DungeonPlan& plan,
                     std::vector<RoomProblem>& problems);
    // Reads a list from text and takes the rooms as they are given (for tests and fuzzing).
    static bool parseList(const std::string& file, std::string_view text,
                          std::vector<std::string>& names, std::vector<RoomProblem>& problems);

    // What only the rooms together show: exits to rooms or arrival points that don't exist,
    // arrival points too near an enemy or an exit, doors whose key nobody holds or whose key is
    // only found beyond them, and rooms nobody reaches from the start. False when there was any.
    bool check(std::vector<RoomProblem>& problems) const;

    // Rooms from which no way leads to the end, whatever the player does: a trap of rooms that
    // lead only to each other. One walk over the exits.
    void checkWayOut(std::vector<RoomProblem>& problems) const;

    const RoomFile* roomNamed(const std::string& name) const;
};
