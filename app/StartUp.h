#pragma once

#include "shell/ProgramEntry.h"

// The game's start-up: what the platform calls, through ProgramEntry::run, to find the content,
// choose the window and build the game's screens.
namespace StartUp {

// Finds the game's content (see ResourceFolder) and makes it the shell's resource path. When no
// place holds the dungeon, prints one line naming every place looked in and returns false.
bool findResources();

// Whether the window should be multisampled, as the player's "smoothing" preference says (read
// here, before the window exists); "auto" asks the display whether its renderer is accelerated.
bool wantsSmoothing();

// Builds the game once the window and its GL context exist and enters Shell::mainLoop, so it
// does not return.
[[noreturn]] void init(int argc, char** argv);

// The three above, as the platform takes them.
ProgramEntry::GameStartUp gameStartUp();

}  // namespace StartUp
