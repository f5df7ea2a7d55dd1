#pragma once

#include "shell/GLXShellConfiguration.h"

// How the game configures the shell before its window exists.
namespace GLXTarget {

// Reads the command line into the Target settings, chooses the window rectangle from the work
// area of the first monitor, names the window and asks for a 4-sample visual, and registers
// the Target callbacks with the shell.
void configure(int argc, char** argv, GLXShellConfiguration& configuration);

// The options part of configure: "-record" path, "-playback" path, "-speed" factor, "-debug",
// "-skipFrames", "-exportPlayback" folder. Each accepted option is announced on standard output.
void parseCommandLine(int argc, char** argv);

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
