#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "XvfbServer.h"

// The real game program, run from the repository root on a private virtual X server with a home
// folder of its own, and driven like a player would: keys through xdotool, the window's pixels
// read back, its output and files inspected. Every wait is bounded. The game never finds an audio
// output device, whatever the machine has: tests stay silent and alike everywhere.
struct _XDisplay;

class GameProcess {
  public:
    GameProcess();
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Why the end-to-end tests cannot run here (no program, no Xvfb, no xdotool); empty if they
    // can.
    static std::string unavailableReason();

    // The folder the game starts in (holding its "Resources"); the repository root unless set
    // before start.
    void setWorkingFolder(const std::filesystem::path& folder) { workingFolder_ = folder; }
    // Starts the virtual X server alone, for watchers that must listen on it before the game
    // starts; start() does it when needed.
    bool startServer();
    // The server's display name (":N"), once started.
    const std::string& display() const { return server_.display(); }
    // The program to start instead of the game (one built beside it, such as the fake-pad game),
    // before start.
    void setProgram(const std::filesystem::path& program) { program_ = program; }
    // Starts the game with `arguments`; false when the server or the program cannot be started.
    // Its standard input is a pipe that stays open while it runs (see writeInput).
    bool start(const std::vector<std::string>& arguments);
    // Writes `text` to the program's standard input.
    bool writeInput(const std::string& text);
    // Waits for the game's window and gives it the keyboard focus.
    bool waitForWindow(double timeoutSeconds);
    // Presses and releases each key (xdotool key names) in turn.
    bool pressKeys(const std::vector<std::string>& keys);
    bool holdKey(const std::string& key, bool down);
    // Clicks the left button at window pixel (x, y) from the top left.
    bool clickAt(int x, int y);
    // Takes the keyboard focus away from the game's window (waitForWindow gives it back).
    bool moveFocusAway();

    struct Picture {
        // Share of pixels whose brightest channel is below 24 / 255.
        double blackShare = 0.0;
        // Mean of all channels, 0 to 255.
        double meanBrightness = 0.0;
    };
    // The window's current pixels, summarised; false when they cannot be read.
    bool readWindow(Picture* picture);
    struct Image {
        int width = 0;
        int height = 0;
        // Rows from the top, three bytes (red, green, blue) per pixel.
        std::vector<uint8_t> rgb;
    };
    // The whole window, or only its bottom `bottomShare` (0 to 1) when that is given.
    bool readWindowImage(Image* image, double bottomShare = 1.0);
    // Reads the window until `accept` holds (true) or the time is up (false).
    template <class Accept>
    bool waitForPicture(double timeoutSeconds, Accept accept, Picture* last = nullptr);

    // Waits until the standard output holds `text`.
    bool waitForOutput(const std::string& text, double timeoutSeconds);
    std::string output() const;
    std::string errors() const;
    // Waits for the program to end; its exit status, or -1 when it did not end in time (it is
    // then killed).
    int waitForExit(double timeoutSeconds);
    // Ends the game at once with SIGKILL, as a crash or a power cut would, and waits for it; the
    // game can then be started again with the same home folder.
    void killGame();
    // The signal that ended the program, after waitForExit returned -1 for it (0 otherwise).
    int endingSignal() const { return endingSignal_; }
    // Asks the window manager's way for the window to close (WM_DELETE_WINDOW).
    bool requestClose();
    // Sends `number` to the running program.
    bool sendSignal(int number);

    // Processor time the game has used so far (user and system, all its threads), from
    // /proc/PID/stat; negative when it cannot be read.
    double processorSeconds() const;

    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& scratch() const { return scratch_; }

  private:
    // Calls `use` with a connection to the game's display and its window; false without them.
    bool withWindow(const std::function<bool(_XDisplay*, unsigned long)>& use);
    static bool readImage(_XDisplay* display, unsigned long window, Image* image,
                          double bottomShare);
    int runXdotool(const std::vector<std::string>& arguments, std::string* output);

    XvfbServer server_;
    pid_t gamePid_ = 0;
    // The writing end of the program's standard input.
    int inputFd_ = -1;
    std::filesystem::path program_;
    int endingSignal_ = 0;
    std::string window_;
    std::filesystem::path scratch_;
    std::filesystem::path home_;
    std::filesystem::path workingFolder_ = DRIFTMOOR_SOURCE_DIR;
};

double monotonicSeconds();

// Stores the preference of the classic look in the preferences file of a game whose HOME is
// `home` (in ScreenTestFixture.cpp, away from the X headers).
void storeClassicLook(const std::filesystem::path& home);

// What the screens look like from outside: the menus are text on black, the game fills the
// window with its room, the pause menu dims the room.
inline bool looksLikeMenu(const GameProcess::Picture& picture) {
    return picture.blackShare > 0.85 && picture.meanBrightness > 0.5;
}
inline bool looksLikeGame(const GameProcess::Picture& picture) {
    return picture.blackShare < 0.5 && picture.meanBrightness > 20.0;
}

template <class Accept>
bool GameProcess::waitForPicture(double timeoutSeconds, Accept accept, Picture* last) {
    const double deadline = monotonicSeconds() + timeoutSeconds;
    Picture picture;
    do {
        if (readWindow(&picture) && accept(picture)) {
            if (last != nullptr) {
                *last = picture;
            }
            return true;
        }
        usleep(100000);
    } while (monotonicSeconds() < deadline);
    if (last != nullptr) {
        *last = picture;
    }
    return false;
}
