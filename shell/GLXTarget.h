#pragma once

#include <optional>

#include "shell/GLXShellConfiguration.h"

// How the game configures the shell before its window exists.
namespace GLXTarget {

// Chooses the window rectangle from the work area of the first monitor, names the window and
// asks for a 4-sample visual, and registers the Target callbacks with the shell.
void configure(GLXShellConfiguration& configuration);

// Reads the command line into the Target settings: "-record" path, "-playback" path, "-speed"
// factor, "-debug", "-skipFrames", "-exportPlayback" folder, each announced on standard output.
// "--help" (or "-h") and "--version" print their text; any other argument starting with '-' is
// refused with one line on standard error. Returns the status to exit with at once in those
// cases; nothing when the game is to start. Arguments not starting with '-' are skipped.
std::optional<int> parseCommandLine(int argc, char** argv);

struct WindowRect {
    int x;
    int y;
    int width;
    int height;
};

// The largest of 2560x1440, 1920x1080, 1280x720 and 853x480 that fits in the work area, centred
// in it; the whole work area when none fits.
WindowRect chooseWindowRect(const WindowRect& workArea);

}  // namespace GLXTarget
