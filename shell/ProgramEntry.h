#pragma once

// The game program from its command line to its main loop: options, content, display, window,
// GL, then the game's start-up. The platform knows the game only through the start-up it is
// handed: the driftmoor program (app/main.cpp) hands it the game's, and a test harness of the
// whole game can set up Target hooks first and then run the same.
namespace ProgramEntry {

// The moments of start-up that are the game's own, in the order they are called.
struct GameStartUp {
    // Finds the game's content and makes it the shell's resource path. When no place holds it,
    // says so in one line and returns false.
    bool (*findResources)() = nullptr;
    // Whether the window should be multisampled; called once the display is open, before the
    // window is made.
    bool (*wantsSmoothing)() = nullptr;
    // The game's start-up, called once the window and its GL context exist. It builds the game
    // and enters Shell::mainLoop, so it does not return.
    void (*init)(int argc, char** argv) = nullptr;
};

// Returns only when the program is to end before the game starts (an answered --help, a missing
// display, ...), with the status to end with.
int run(int argc, char** argv, const GameStartUp& game);

}  // namespace ProgramEntry
