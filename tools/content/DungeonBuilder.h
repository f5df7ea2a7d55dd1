#pragma once

#include <string>

#include "tools/content/ResourceWriter.h"

// Writes the dungeon "dungeons/dungeon0/dungeon0.json" with its room files, tile map PNGs and the
// tile colour map, from the room files in `roomsFolder` (see DungeonPlan). False when the room
// files hold mistakes: each goes to standard error as one line naming the file and line.
bool writeDungeon(ResourceWriter& writer, const std::string& roomsFolder);
