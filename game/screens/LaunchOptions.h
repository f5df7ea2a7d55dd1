#pragma once

#include <memory>
#include <string>

#include "input/InputSession.h"

// What the command line asks of this run of the game, set once at start-up and read by the
// screens: the development features and the session to play back.
struct LaunchOptions {
    // The step and speed drawn over the game, and the state hash printed when a game ends.
    bool debugMode = false;
    // Every other frame only steps the game.
    bool skipFrames = false;
    // The run loop's speed factor (a slowed run is no record).
    float speed = 1.0f;
    std::string recordInputToFile;  // empty: no recording
    // The session played back instead of a live game; null: played live.
    std::unique_ptr<InputSession> inputSession;
    std::string exportPlaybackToDirectory;  // empty: no export
    // Exported frames are encoded on a second thread while the next one is drawn; the files are
    // the same either way.
    bool exportEncoderThread = true;
    // The instructions are shown before every game, not only the first.
    bool instructionsBeforeGame = false;
};
