#pragma once

#include "tools/content/ResourceWriter.h"

// Writes the dungeon "dungeons/dungeon0/dungeon0.json" with its room files, tile map PNGs and the
// tile colour map. The rooms are laid out below as text maps (one character per tile, the top
// line first); false when a room plan is inconsistent (the reason goes to standard error).
bool writeDungeon(ResourceWriter& writer);
