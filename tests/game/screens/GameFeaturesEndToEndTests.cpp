// The game's development features and settings screens seen from outside: the real program
// under its own X server, its window read back, its output and files checked, and its replays
// held against the headless replay tool's.

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "RequireGL.h"
#include "game/screens/GameSession.h"
#include "graphics/PNGImageIO.h"
#include "input/InputMap.h"
// X11 names its atom type Atom as the game does; here it goes by another name.
#define Atom X11Atom
#include <X11/Xlib.h>
#undef Atom

namespace {

const std::filesystem::path SESSIONS =
    std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "tests/fixtures/sessions";

// How a game ended: the steps taken and the state's fingerprint (upper-case hexadecimal).
struct Ending {
    uint32_t steps = 0;
    std::string stateHash;
    std::string outcome;
};

// The line the game prints with "-debug" when a game ends (for the win screen, too).
bool gameEnding(const std::string& output, Ending* ending) {
    static const std::regex line("Game ended after ([0-9]+) steps in state ([0-9A-F]{16})");
    std::smatch match;
    if (!std::regex_search(output, match, line)) {
        return false;
    }
    ending->steps = static_cast<uint32_t>(std::stoul(match[1]));
    ending->stateHash = match[2];
    return true;
}

// The headless replay tool's verdict on `session`, played in the game's content or in
// `resources`.
bool replay(const std::filesystem::path& session, Ending* ending,
            const std::filesystem::path& resources = std::filesystem::path(DRIFTMOOR_SOURCE_DIR) /
                                                     "Resources") {
    const std::string command = std::string("'") + DRIFTMOOR_REPLAY_PROGRAM + "' --resources '" +
                                resources.string() + "' '" + session.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    if (pclose(pipe) != 0) {
        return false;
    }
    static const std::regex line(
        R"re("steps": ([0-9]+), "outcome": "([a-z]+)", "state_hash": "([0-9a-f]{16})")re");
    std::smatch match;
    if (!std::regex_search(output, match, line)) {
        return false;
    }
    ending->steps = static_cast<uint32_t>(std::stoul(match[1]));
    ending->outcome = match[2];
    ending->stateHash = match[3];
    for (char& c : ending->stateHash) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return true;
}

// An input session file: the player class, then records of (step, action) toggling the action
// at that step.
void writeSession(const std::filesystem::path& path, uint32_t playerClass,
                  const std::vector<std::pair<uint32_t, uint16_t>>& records) {
    std::string bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; i++) {
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        }
    };
    put(0, 2);  // format version
    put(4, 4);
    put(playerClass, 4);
    put(7, 2);
    for (const char* action : {"left", "right", "down", "up", "attack", "special", "pause"}) {
        bytes.append(action, std::char_traits<char>::length(action) + 1);
    }
    uint32_t last = 0;
    for (const auto& [step, action] : records) {
        put(step - last, 4);
        put(action, 2);
        last = step;
    }
    std::ofstream(path, std::ios::binary) << bytes;
}
enum : uint16_t { LEFT, RIGHT, DOWN, UP, ATTACK, SPECIAL, PAUSE };

// A copy of the game's content in `folder`/Resources whose dungeon is only its first two rooms,
// the second one's way on completing it: the game's own files linked, the dungeon file written
// from the game's. False when the game's dungeon file does not read.
bool writeShortDungeon(const std::filesystem::path& folder) {
    const std::filesystem::path game = std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources";
    const std::filesystem::path resources = folder / "Resources";
    const std::filesystem::path rooms = resources / "dungeons" / "dungeon0";
    std::filesystem::create_directories(rooms);
    for (const auto& entry : std::filesystem::directory_iterator(game)) {
        if (entry.path().filename() != "dungeons") {
            std::filesystem::create_symlink(entry.path(), resources / entry.path().filename());
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(game / "dungeons" / "dungeon0")) {
        if (entry.path().filename() != "dungeon0.json") {
            std::filesystem::create_symlink(entry.path(), rooms / entry.path().filename());
        }
    }
    std::ifstream in(game / "dungeons" / "dungeon0" / "dungeon0.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The start, and where the first room's way on leads, as the game's dungeon has them.
    std::smatch start, arrival, back;
    if (!std::regex_search(text, start, std::regex(R"re("start": \{[^}]*\}[^}]*\})re")) ||
        !std::regex_search(text, arrival,
                           std::regex(R"re("entry_hall_east": (\{[^}]*\{[^}]*\}\s*\}))re")) ||
        !std::regex_search(text, back,
                           std::regex(R"re("guard_corridor_west": (\{[^}]*\{[^}]*\}\s*\}))re"))) {
        return false;
    }
    std::ofstream(rooms / "dungeon0.json")
        << "{\"format_version\": 1, " << start[0]
        << ", \"rooms\": [\"dungeons/dungeon0/entry_hall.json\", "
           "\"dungeons/dungeon0/guard_corridor.json\"], \"exits\": {\"entry_hall_east\": "
        << arrival[1] << ", \"guard_corridor_west\": " << back[1]
        << ", \"guard_corridor_east\": {\"room\": \"__DUNGEON_COMPLETE__\"}}}\n";
    return true;
}

// Runs `change` on a game session whose preferences file is the one in `home`.
template <class Change>
void withPreferencesIn(const std::filesystem::path& home, Change change) {
    const char* previous = std::getenv("HOME");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("HOME", home.c_str(), 1);
    {
        auto session = GameSession::create();
        change(*session);
    }
    if (previous != nullptr) {
        setenv("HOME", saved.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

class GameFeaturesEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override { REQUIRE_OR_SKIP(GameProcess::unavailableReason()); }

    // Starts a playback from the splash menu ("Start game" plays the session back).
    void startPlayback(GameProcess& game, const std::vector<std::string>& arguments) {
        ASSERT_TRUE(game.start(arguments));
        ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu)) << "no splash menu";
        ASSERT_TRUE(game.pressKeys({"Return"}));
    }

    // On the win screen Return leads back to the splash menu, where Escape, pressed twice as it
    // asks first, ends the program; on any other screen these keys would not end it.
    void leaveTheWinScreen(GameProcess& game) {
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu)) << "no win screen";
        ASSERT_TRUE(game.pressKeys({"Return", "Escape", "Escape"}));
        EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
    }
};

TEST_F(GameFeaturesEndToEndTest, WinningPlaybackReachesTheWinScreenInTheReplayedState) {
    const std::filesystem::path session = SESSIONS / "speedster.session";
    Ending replayed;
    ASSERT_TRUE(replay(session, &replayed));
    ASSERT_EQ(replayed.outcome, "complete");

    // The speed shortens the wait; the steps themselves are the same at any speed.
    GameProcess game;
    startPlayback(game, {"-playback", session.string(), "-speed", "16", "-debug"});
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeGame)) << game.errors();
    ASSERT_TRUE(game.waitForOutput("Game ended", 600.0)) << game.output() << game.errors();
    Ending played;
    ASSERT_TRUE(gameEnding(game.output(), &played)) << game.output();
    EXPECT_EQ(played.steps, replayed.steps);
    EXPECT_EQ(played.stateHash, replayed.stateHash);
    leaveTheWinScreen(game);
}

// Exporting a winning session writes hundreds of full HD frames: too long for the test command,
// so it runs only when DRIFTMOOR_LONG_TESTS is set. Frames are checked and removed
// as they come, so the disk holds a few at a time.
TEST_F(GameFeaturesEndToEndTest, ExportOfAWinningPlaybackEndsWithTheCompletingFrame) {
    if (std::getenv("DRIFTMOOR_LONG_TESTS") == nullptr) {
        GTEST_SKIP() << "a long test: set DRIFTMOOR_LONG_TESTS to run it";
    }
    // The whole dungeon takes tens of thousands of frames: a short one is won instead, in the
    // session the autopilot records for it.
    GameProcess game;
    const std::filesystem::path shortGame = game.scratch() / "short";
    ASSERT_TRUE(writeShortDungeon(shortGame));
    const std::string record = std::string("'") + DRIFTMOOR_AUTOPILOT_PROGRAM + "' --resources '" +
                               (shortGame / "Resources").string() + "' --class 4 --output '" +
                               shortGame.string() + "' >/dev/null";
    ASSERT_EQ(std::system(record.c_str()), 0);
    const std::filesystem::path session = shortGame / "speedster.session";
    Ending replayed;
    ASSERT_TRUE(replay(session, &replayed, shortGame / "Resources"));
    ASSERT_EQ(replayed.outcome, "complete");
    // Each frame shows two steps and the export stops at the step completing the dungeon, so a
    // dungeon completed in an odd number of steps has a last frame of one step.
    const uint32_t frames = (replayed.steps + 1) / 2;

    game.setWorkingFolder(shortGame);
    const std::filesystem::path folder = game.scratch() / "export";
    startPlayback(game,
                  {"-playback", session.string(), "-exportPlayback", folder.string(), "-debug"});
    const std::string summary = "Exported " + std::to_string(frames) + " frames";
    uint32_t checked = 0;
    const double deadline = monotonicSeconds() + frames * 2.0;
    while (game.output().find(summary) == std::string::npos && monotonicSeconds() < deadline) {
        const std::string output = game.output();
        while (output.find("Exported frame " + std::to_string(checked + 1) + "\n") !=
               std::string::npos) {
            checked++;
            const std::filesystem::path frame =
                folder / ("frame" + std::to_string(checked) + ".png");
            ASSERT_TRUE(std::filesystem::is_regular_file(frame)) << frame;
            std::filesystem::remove(frame);
        }
        usleep(200000);
    }
    ASSERT_NE(game.output().find(summary), std::string::npos) << game.output();
    EXPECT_EQ(game.output().find("Exported frame " + std::to_string(frames + 1) + "\n"),
              std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(folder / "audio.wav"), 44u + frames * 2940u);
    // The game goes on live from the completing step: the win screen follows the fades.
    ASSERT_TRUE(game.waitForOutput("Game ended", 60.0)) << game.output();
    Ending played;
    ASSERT_TRUE(gameEnding(game.output(), &played));
    EXPECT_EQ(played.steps, replayed.steps);
    EXPECT_EQ(played.stateHash, replayed.stateHash);
    leaveTheWinScreen(game);
}

TEST_F(GameFeaturesEndToEndTest, SkippedFramesStillRunEveryStep) {
    // Walk right, then pause and choose "End game" twice (it asks first) in one step, as a
    // recording of it holds.
    GameProcess game;
    const std::filesystem::path session = game.scratch() / "walk.session";
    writeSession(session, 4,
                 {{0, RIGHT},
                  {90, ATTACK},
                  {91, ATTACK},
                  {150, RIGHT},
                  {200, PAUSE},
                  {200, PAUSE},
                  {200, DOWN},
                  {200, DOWN},
                  {200, ATTACK},
                  {200, ATTACK},
                  {200, ATTACK}});
    Ending replayed;
    ASSERT_TRUE(replay(session, &replayed));
    ASSERT_EQ(replayed.outcome, "ended");

    startPlayback(game, {"-playback", session.string(), "-skipFrames", "-debug"});
    ASSERT_TRUE(game.waitForOutput("Game ended", 30.0)) << game.output() << game.errors();
    Ending played;
    ASSERT_TRUE(gameEnding(game.output(), &played)) << game.output();
    EXPECT_EQ(played.steps, replayed.steps);
    EXPECT_EQ(played.stateHash, replayed.stateHash);
    EXPECT_NE(game.output().find("Frame skip on"), std::string::npos);
    // Back on the splash menu, which Escape leaves.
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
    ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
    EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
}

// Near-black pixels of a decoded RGB image, as a share.
double blackShare(const BitmapImage& image) {
    uint64_t black = 0;
    for (uint32_t y = 0; y < image.height; y++) {
        const uint8_t* row = image.pixels + size_t{y} * image.bytesPerRow;
        for (uint32_t x = 0; x < image.width; x++) {
            black += row[3 * x] < 24 && row[3 * x + 1] < 24 && row[3 * x + 2] < 24;
        }
    }
    return static_cast<double>(black) / (static_cast<double>(image.width) * image.height);
}

// Bright pixels in the bottom tenth of the window, where the screenshot message stands; the
// splash menu has none there.
int brightPixelsAtTheBottom(GameProcess& game) {
    GameProcess::Image image;
    if (!game.readWindowImage(&image, 0.1)) {
        return -1;
    }
    int bright = 0;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            const uint8_t* pixel = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            bright += pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200;
        }
    }
    return bright;
}

// Waits until the window shows the screenshot message. It stands for two seconds from the frame
// after the screenshot, so the window is read again at once, not after other waits.
bool waitForMessage(GameProcess& game) {
    const double deadline = monotonicSeconds() + 20.0;
    do {
        if (brightPixelsAtTheBottom(game) > 0) {
            return true;
        }
    } while (monotonicSeconds() < deadline);
    return false;
}

// Waits for the screenshot file and decodes it.
std::unique_ptr<BitmapImage> waitForScreenshot(const std::filesystem::path& file) {
    std::unique_ptr<BitmapImage> shot;
    const double deadline = monotonicSeconds() + 20.0;
    while (shot == nullptr && monotonicSeconds() < deadline) {
        usleep(200000);
        if (std::filesystem::exists(file)) {
            shot = PNGImageIO::loadPNGFile(file, PIXEL_FORMAT_RGB, false);
        }
    }
    return shot;
}

TEST_F(GameFeaturesEndToEndTest, F12SavesFullHDScreenshotsOnTheMenusAndInLivePlay) {
    GameProcess game;
    const std::filesystem::path folder = game.home() / ".config/driftmoor";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Screenshot 2.png") << "taken";
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu)) << "no splash menu";
    ASSERT_EQ(brightPixelsAtTheBottom(game), 0);

    // On the splash menu: the first free number, and a line saying so for about two seconds.
    ASSERT_TRUE(game.pressKeys({"F12"}));
    EXPECT_TRUE(waitForMessage(game)) << "no message on the window";
    std::unique_ptr<BitmapImage> shot = waitForScreenshot(folder / "Screenshot 1.png");
    ASSERT_NE(shot, nullptr) << game.errors();
    EXPECT_EQ(shot->width, 1920u);
    EXPECT_EQ(shot->height, 1080u);
    EXPECT_TRUE(game.waitForOutput("Screenshot 1 saved", 5.0)) << game.output();
    usleep(3000000);
    EXPECT_EQ(brightPixelsAtTheBottom(game), 0) << "the message stays";

    // In a live game (no playback); the window is 1280 x 720, screenshots are full HD whatever
    // its size. A fresh home folder shows the instructions on the way in.
    ASSERT_TRUE(game.pressKeys({"Return", "Return", "Return"}));
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeGame)) << game.errors();
    ASSERT_TRUE(game.pressKeys({"F12"}));
    shot = waitForScreenshot(folder / "Screenshot 3.png");
    ASSERT_NE(shot, nullptr) << game.errors();
    EXPECT_EQ(shot->width, 1920u);
    EXPECT_EQ(shot->height, 1080u);
    EXPECT_LT(blackShare(*shot), 0.5) << "the screenshot does not show the room";
    EXPECT_EQ(std::ifstream(folder / "Screenshot 2.png").get(), 't');
    EXPECT_FALSE(std::filesystem::exists(folder / "Screenshot 4.png"));
    // The game goes on.
    EXPECT_TRUE(game.waitForPicture(5.0, looksLikeGame));
}

TEST_F(GameFeaturesEndToEndTest, AScreenshotThatCannotBeWrittenSaysWhyOnTheWindowAndStandardError) {
    GameProcess game;
    // A file where the screenshot folder should be.
    std::ofstream(game.home() / ".config/driftmoor") << "in the way";
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu)) << "no splash menu";
    ASSERT_TRUE(game.pressKeys({"F12"}));
    EXPECT_TRUE(waitForMessage(game)) << "no message on the window";
    EXPECT_NE(game.errors().find("Error: Couldn't save the screenshot " + game.home().string() +
                                 "/.config/driftmoor/Screenshot 1.png: Not a directory"),
              std::string::npos)
        << game.errors();
    ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
    EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
}

// Listens on the X server for what the game asks the window manager, as a window manager's
// neighbour would: fullscreen requests sent to the root window.
class FullScreenRequestWatcher {
  public:
    explicit FullScreenRequestWatcher(const std::string& displayName)
        : display_(XOpenDisplay(displayName.c_str())) {
        if (display_ != nullptr) {
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
            stateAtom_ = XInternAtom(display_, "_NET_WM_STATE", False);
            fullscreenAtom_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
            XSync(display_, False);
        }
    }
    ~FullScreenRequestWatcher() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    bool listening() const { return display_ != nullptr; }

    bool waitForRequest(double timeoutSeconds) {
        const double deadline = monotonicSeconds() + timeoutSeconds;
        do {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ClientMessage && event.xclient.message_type == stateAtom_ &&
                    static_cast<X11Atom>(event.xclient.data.l[1]) == fullscreenAtom_) {
                    return true;
                }
            }
            usleep(50000);
        } while (monotonicSeconds() < deadline);
        return false;
    }

  private:
    Display* display_;
    X11Atom stateAtom_ = 0;
    X11Atom fullscreenAtom_ = 0;
};

TEST_F(GameFeaturesEndToEndTest, StoredFullscreenPreferenceIsAppliedAtStartUp) {
    GameProcess game;
    withPreferencesIn(game.home(), [](GameSession& session) {
        session.setBooleanPreference("fullscreen", true);
        ASSERT_TRUE(session.savePreferences());
    });
    ASSERT_TRUE(game.startServer());
    FullScreenRequestWatcher watcher(game.display());
    ASSERT_TRUE(watcher.listening());
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    EXPECT_TRUE(watcher.waitForRequest(20.0)) << "no fullscreen request";
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
    ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
    EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
}

// Pixels of the binding message's colour, (0.5, 1, 0.25), in its line below the lists of
// bindings under the action boxes.
int messagePixels(const GameProcess::Image& image) {
    // The line's baseline is at 0.5625 in the projection (1 at the top), 0.046875 high.
    const int top = static_cast<int>((1.0 - 0.609375) / 2.0 * image.height) - 2;
    const int bottom = static_cast<int>((1.0 - 0.5625) / 2.0 * image.height) + 2;
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); y++) {
        for (int x = 0; x < image.width; x++) {
            const uint8_t* pixel = &image.rgb[(size_t(y) * image.width + x) * 3];
            count +=
                std::abs(pixel[0] - 128) < 24 && pixel[1] > 220 && std::abs(pixel[2] - 64) < 24;
        }
    }
    return count;
}

TEST_F(GameFeaturesEndToEndTest, ControlsScreenBindsF5ToLeftAndSavesIt) {
    GameProcess game;
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
    // Splash: "Preferences" is the third item; there "Configure controls" the one before "Done",
    // the last, which is above the first.
    ASSERT_TRUE(game.pressKeys({"Down", "Down", "Return", "Up", "Up", "Return"}));
    usleep(500000);
    GameProcess::Image before;
    ASSERT_TRUE(game.readWindowImage(&before));
    EXPECT_EQ(messagePixels(before), 0);

    // The middle of the first action box, "Left": x' = -aspect + box width / 2, y' = 0.875.
    const double aspect = static_cast<double>(before.width) / before.height;
    const int x = static_cast<int>((aspect / 7.0) / 2.0 * before.height);
    const int y = static_cast<int>((1.0 - 0.875) / 2.0 * before.height);
    ASSERT_TRUE(game.clickAt(x, y));
    usleep(300000);
    ASSERT_TRUE(game.pressKeys({"F5"}));
    GameProcess::Image after;
    const double deadline = monotonicSeconds() + 10.0;
    int shown = 0;
    while (shown < 50 && monotonicSeconds() < deadline) {
        usleep(200000);
        ASSERT_TRUE(game.readWindowImage(&after));
        shown = messagePixels(after);
    }
    EXPECT_GE(shown, 50) << "no \"Left bound to F5\" message";

    // Escape leaves for the preferences, saving the bindings; Escape goes back to the splash
    // menu, and twice more quits.
    ASSERT_TRUE(game.pressKeys({"Escape", "Escape", "Escape", "Escape"}));
    EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
    withPreferencesIn(game.home(), [](GameSession& session) {
        // F5 is usage 62 of the USB keyboard page.
        EXPECT_TRUE(session.inputMap->isKeyBound(Atom::fromString("left"), 62));
        EXPECT_TRUE(session.inputMap->isKeyBound(Atom::fromString("left"), 80));  // Left arrow
    });
}

}  // namespace
