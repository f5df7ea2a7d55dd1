#pragma once

// The game program from its command line to its main loop: options, content, display, window,
// GL, then the game's start-up. The driftmoor program is this alone; a test harness of the whole
// game can set up Target hooks first and then run the same.
namespace ProgramEntry {

// Returns only when the program is to end before the game starts (an answered --help, a missing
// display, ...), with the status to end with.
int run(int argc, char** argv);

}  // namespace ProgramEntry
