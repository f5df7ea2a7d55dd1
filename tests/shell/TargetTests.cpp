// The application target: command line, window rectangle and the events it dispatches.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FakeGamepadDevices.h"
#include "XServer.h"
#include "framework/Atom.h"
#include "framework/ScreenManager.h"
#include "shell/GLXTarget.h"
#include "shell/Gamepad.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

// Checks how command-line arguments become settings, how the window rectangle follows from the
// work area, and how shell callbacks and gamepad changes turn into named events. The results live
// in static members of Target and in g_windowWidth and g_windowHeight, so settings would carry
// over from one test to the next; these defaults are restored before each parse and again when a
// parsing test ends. The event tests put a ScreenManager in Target::screenManager, record what its
// dispatcher delivers and compare the sequence of names before they index into it.
void resetOptions() {
    Target::recordInputToFile = nullptr;
    Target::playInputFromFile = nullptr;
    Target::speed = 1.0f;
    Target::debugMode = false;
    Target::skipFrames = false;
    Target::exportPlaybackToDirectory = nullptr;
}

// An empty exitStatus means that the program goes on to start; a value means that it should end
// with that status.
struct ParsedCommandLine {
    std::string out;
    std::string err;
    std::optional<int> exitStatus;
};

// Runs one command line from default settings and returns what it printed. The pointers it leaves
// in Target last only until the next call, which clears them before it replaces the strings they
// point to.
ParsedCommandLine parse(std::vector<std::string> arguments) {
    resetOptions();
    // The settings point into the argument vector, which therefore outlives the parse.
    static std::vector<std::string> kept;
    kept = std::move(arguments);
    // Parsing expects the program's name in argv[0], so the callers pass only what follows it.
    kept.insert(kept.begin(), "driftmoor");
    static std::vector<char*> argv;
    argv.clear();
    // The pointers are collected only after the insert, which moves the strings: a short string
    // keeps its characters inside the object, so an earlier pointer would be left dangling.
    for (std::string& argument : kept) {
        argv.push_back(argument.data());
    }
    // Each capture has to be ended by its matching Get call, as gtest allows only one at a time
    // for each stream.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::optional<int> status =
        GLXTarget::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    return {out, testing::internal::GetCapturedStderr(), status};
}

// Gives an unset setting a printable form that the table can name; building a std::string from a
// null pointer is undefined.
std::string text(const char* value) {
    return value != nullptr ? value : "(null)";
}

TEST(GLXTargetTest, CommandLineOptionsAndTheirMessages) {
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        std::string record;
        std::string playback;
        float speed;
        bool debug;
        bool skipFrames;
        std::string exportFolder;
    };
    // The last of several -record options wins, though each is announced. An option that takes a
    // value takes whatever comes next, so in the last case "-debug" becomes the export folder and
    // debug mode stays off. Blanks around a number are accepted, as " 0.5 " shows.
    const Case cases[] = {
        {{}, "", "(null)", "(null)", 1.0f, false, false, "(null)"},
        {{"-record", "a.session", "-record", "b.session"},
         "Input will be recorded to \"a.session\"\nInput will be recorded to \"b.session\"\n",
         "b.session",
         "(null)",
         1.0f,
         false,
         false,
         "(null)"},
        {{"-playback", "run.session", "-speed", "2", "-exportPlayback", "frames"},
         // The playback is announced once start-up has read the file.
         "Game speed multiplier set to 2.000000\nExporting playback to \"frames\"\n",
         "(null)",
         "run.session",
         2.0f,
         false,
         false,
         "frames"},
        // Arguments that are not options are skipped.
        {{"-debug", "unknown", "-skipFrames"},
         "Debug mode on\nFrame skip on\n",
         "(null)",
         "(null)",
         1.0f,
         true,
         true,
         "(null)"},
        {{"-speed", " 0.5 "},
         "Game speed multiplier set to 0.500000\n",
         "(null)",
         "(null)",
         0.5f,
         false,
         false,
         "(null)"},
        // An option missing its value is ignored.
        {{"-debug", "-speed"}, "Debug mode on\n", "(null)", "(null)", 1.0f, true, false, "(null)"},
        {{"-record"}, "", "(null)", "(null)", 1.0f, false, false, "(null)"},
        {{"-exportPlayback", "-debug"},
         "Exporting playback to \"-debug\"\n",
         "(null)",
         "(null)",
         1.0f,
         false,
         false,
         "-debug"},
    };
    for (const Case& testCase : cases) {
        // Names the failing case in the messages by its arguments; the case without any leaves the
        // label empty.
        std::string joined;
        for (const std::string& argument : testCase.arguments) {
            joined += argument + " ";
        }
        ParsedCommandLine result = parse(testCase.arguments);
        EXPECT_EQ(result.out, testCase.out) << joined;
        EXPECT_EQ(result.err, "") << joined;
        EXPECT_EQ(result.exitStatus, std::nullopt) << joined;
        EXPECT_EQ(text(Target::recordInputToFile), testCase.record) << joined;
        EXPECT_EQ(text(Target::playInputFromFile), testCase.playback) << joined;
        // Exact comparison works because 0.5, 1 and 2 have exact float values.
        EXPECT_EQ(Target::speed, testCase.speed) << joined;
        EXPECT_EQ(Target::debugMode, testCase.debug) << joined;
        EXPECT_EQ(Target::skipFrames, testCase.skipFrames) << joined;
        EXPECT_EQ(text(Target::exportPlaybackToDirectory), testCase.exportFolder) << joined;
    }
    resetOptions();
}

// A value that is not wholly a number is consumed, warned about as an out-of-range one is, and
// changes nothing: "1,5" with a decimal comma must not quietly read as 1.
TEST(GLXTargetTest, SpeedsThatAreNotNumbersAreRejectedWithAWarning) {
    // The empty string and a lone blank count as values too: they are consumed and warned about,
    // not treated as a missing value.
    for (const char* value : {"fast", "0.5x", "1,5", "", " ", "2 3"}) {
        // The valid 3 in front shows that a rejected value keeps the earlier speed and does not
        // fall back to 1. The -debug behind it shows that parsing goes on with the next argument.
        ParsedCommandLine result = parse({"-speed", "3", "-speed", value, "-debug"});
        EXPECT_EQ(result.out, "Game speed multiplier set to 3.000000\nDebug mode on\n") << value;
        EXPECT_EQ(result.err, "Warning: Game speed multiplier \"" + std::string(value) +
                                  "\" is not a number; ignored\n");
        EXPECT_EQ(Target::speed, 3.0f) << value;
        EXPECT_TRUE(Target::debugMode) << value;
    }
    resetOptions();
}

TEST(GLXTargetTest, SpeedsOutsideTheAcceptedRangeAreRejected) {
    // Below 0.01 the game all but stops; above 100 the window stops answering.
    for (const char* value :
         {"0", "-2", "nan", "inf", "-0.0", "1e-30", "0.0099", "100.01", "1e6", "-inf"}) {
        // "nan" and "inf" are read as numbers and so get the range message, not the one for text.
        // NaN compares false with both limits, so it is refused only by a test that asks whether
        // the value lies inside them.
        ParsedCommandLine result = parse({"-speed", "3", "-speed", value});
        EXPECT_EQ(result.out, "Game speed multiplier set to 3.000000\n") << value;
        EXPECT_EQ(result.err, "Warning: Game speed multiplier \"" + std::string(value) +
                                  "\" is outside the accepted range 0.01 to 100; ignored\n");
        EXPECT_EQ(Target::speed, 3.0f) << value;

        // The same value on its own must leave the default of 1, where the first run had to keep
        // 3.
        result = parse({"-speed", value});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(Target::speed, 1.0f) << value;
    }
    // Both ends are accepted.
    for (const auto& [value, speed] : {std::pair{"0.01", 0.01f}, std::pair{"100", 100.0f}}) {
        // As a float, 0.01 is about 0.00999999978. Compared with the double 0.01 it would fall
        // just below the limit, so this case guards the way the lower end is compared.
        ParsedCommandLine result = parse({"-speed", value});
        EXPECT_EQ(result.err, "") << value;
        EXPECT_EQ(Target::speed, speed) << value;
    }
    resetOptions();
}

// --help and --version answer and end the program; any other argument starting with '-' is
// refused with one line that names it, and ends the program with status 2.
TEST(GLXTargetTest, HelpVersionAndUnknownOptionsEndTheProgram) {
    const std::string version = std::string("driftmoor ") + DRIFTMOOR_VERSION + "\n";
    for (const char* help : {"--help", "-h"}) {
        ParsedCommandLine result = parse({help});
        EXPECT_EQ(result.exitStatus, 0) << help;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(result.out.rfind("Usage: driftmoor [OPTION]...\n", 0), 0u) << result.out;
        EXPECT_EQ(result.err, "") << help;
        // Every option the game reads is explained.
        for (const char* option : {"-record FILE", "-playback FILE", "-speed FACTOR",
                                   "-exportPlayback DIR", "-debug", "-skipFrames", "--version"}) {
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
        }
    }
    ParsedCommandLine result = parse({"--version"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, version);

    // Names are matched in full and by case: "-Debug", "--helpme" and a lone "-" are all refused.
    for (const char* unknown : {"-Debug", "--record", "-", "--helpme", "-v"}) {
        // Arguments are handled in order. The -debug in front has already taken effect and printed
        // its line, while the --help behind the unknown option is never reached, so no usage text
        // appears.
        result = parse({"-debug", unknown, "--help"});
        EXPECT_EQ(result.exitStatus, 2) << unknown;
        EXPECT_EQ(result.err, "driftmoor: unknown option \"" + std::string(unknown) +
                                  "\"; see driftmoor --help\n");
        EXPECT_EQ(result.out, "Debug mode on\n") << unknown;
    }
    // A value is taken as it is, even one that looks like an option.
    result = parse({"-record", "--help", "-playback", "-x"});
    EXPECT_EQ(result.exitStatus, std::nullopt);
    EXPECT_EQ(text(Target::recordInputToFile), "--help");
    EXPECT_EQ(text(Target::playInputFromFile), "-x");
    resetOptions();
}

TEST(GLXTargetTest, WindowIsTheLargestSizeThatFitsCentredInTheWorkArea) {
    using Rect = GLXTarget::WindowRect;
    // The first case leaves 1920 by 1050 below a 30 pixel panel. 1080 lines do not fit, so 1280 by
    // 720 is taken and centred: x = (1920 - 1280) / 2 = 320 and y = 30 + (1050 - 720) / 2 = 195.
    // With 1279 columns the choice drops to 853 by 480. An area too small for that as well, even
    // by one line as in 853 by 479, is used whole.
    const std::pair<Rect, Rect> cases[] = {
        {{0, 30, 1920, 1050}, {320, 195, 1280, 720}},
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {{1920, 0, 2560, 1440}, {1920, 0, 2560, 1440}},
        {{0, 0, 3840, 2160}, {640, 360, 2560, 1440}},
        {{0, 0, 1279, 1024}, {213, 272, 853, 480}},
        {{10, 20, 800, 600}, {10, 20, 800, 600}},
        {{0, 0, 853, 479}, {0, 0, 853, 479}},
    };
    for (const auto& [workArea, expected] : cases) {
        Rect window = GLXTarget::chooseWindowRect(workArea);
        // The chosen position is in screen coordinates, so the work area's own origin has to be
        // included, as the case starting at x = 1920 shows.
        EXPECT_EQ(window.x, expected.x) << workArea.width << "x" << workArea.height;
        EXPECT_EQ(window.y, expected.y) << workArea.width << "x" << workArea.height;
        EXPECT_EQ(window.width, expected.width) << workArea.width << "x" << workArea.height;
        EXPECT_EQ(window.height, expected.height) << workArea.width << "x" << workArea.height;
    }
}

TEST(GLXTargetTest, ConfigureAsksForTheGamesWindow) {
    ASSERT_TRUE(XServer::start());
    // configure takes the work area from the open display, so this has to come first. No window is
    // created here.
    ASSERT_TRUE(Shell::openDisplay());
    GLXShellConfiguration configuration;
    resetOptions();
    GLXTarget::configure(configuration);
    Shell::closeWindow();

    // Without a desktop to ask, the work area is the whole 1280x1024 screen.
    EXPECT_EQ(configuration.windowX, 0);
    // 1280 by 720 fills the width exactly, and (1024 - 720) / 2 = 152 centres it from top to
    // bottom.
    EXPECT_EQ(configuration.windowY, 152);
    EXPECT_EQ(configuration.windowWidth, 1280);
    EXPECT_EQ(configuration.windowHeight, 720);
    EXPECT_EQ(configuration.windowTitle, "Driftmoor");
    EXPECT_EQ(configuration.windowInstance, "driftmoor");
    EXPECT_EQ(configuration.windowClass, "Driftmoor");
    EXPECT_TRUE(configuration.multisample);
    EXPECT_EQ(configuration.samples, 4);
    EXPECT_TRUE(configuration.doubleBuffer);
    EXPECT_FALSE(configuration.depthBuffer);
    // The globals already hold the chosen size at this point, before any resize has been reported.
    EXPECT_EQ(g_windowWidth, 1280);
    EXPECT_EQ(g_windowHeight, 720);
}

// Every event the target dispatches, with a copy of its data.
struct Dispatched {
    std::string name;
    KeyEventData key;
    MouseEventData mouse;
    GamepadButtonEventData button;
    GamepadAxisEventData axis;
    // Only the pointer is kept, not a copy of the pad, so it may be followed only while the pad is
    // attached; later it serves to tell that two events concern the same pad.
    GamepadDevice* device = nullptr;
};

// Only the events named here are recorded. A new event has to be added, or the sequences compared
// below will not show it.
const char* const EVENT_NAMES[] = {
    "draw",
    "resized",
    "key_down",
    "key_up",
    "key_modifiers_changed",
    "mouse_down",
    "mouse_up",
    "mouse_moved",
    "mouse_dragged",
    "backgrounded",
    "foregrounded",
    "fullscreened",
    "windowed",
    "gamepad_attach",
    "gamepad_detach",
    "gamepad_button_down",
    "gamepad_button_up",
    "gamepad_axis_move",
};

// Registers one recorder for all the listed events, so their order across different kinds is kept
// in a single list.
class TargetDispatchTest : public testing::Test {
  protected:
    void SetUp() override {
        manager = ScreenManager::create();
        for (const char* name : EVENT_NAMES) {
            manager->eventDispatcher.registerForEvent(Atom::fromString(name), record, this);
        }
        Target::screenManager = manager.get();
    }
    // Cleared before the fixture's members are destroyed, so Target is not left pointing at a
    // deleted manager.
    void TearDown() override { Target::screenManager = nullptr; }

    // Static because the dispatcher takes a plain function; the context brings the fixture back.
    // The data is copied by value here, so the checks do not depend on it outliving the call.
    static bool record(Atom eventID, void* data, void* context) {
        auto* test = static_cast<TargetDispatchTest*>(context);
        Dispatched event;
        event.name = eventID.c_str();
        std::string_view name = event.name;
        // The event's name decides which type the untyped data has. The "key_" prefix also covers
        // key_modifiers_changed, and "gamepad_button" covers both down and up. A new event with
        // data needs a branch of its own, otherwise it ends in the last one, which insists on
        // null.
        if (name.starts_with("key_")) {
            event.key = *static_cast<KeyEventData*>(data);
        } else if (name.starts_with("mouse_")) {
            event.mouse = *static_cast<MouseEventData*>(data);
        } else if (name.starts_with("gamepad_button")) {
            event.button = *static_cast<GamepadButtonEventData*>(data);
        } else if (name == "gamepad_axis_move") {
            event.axis = *static_cast<GamepadAxisEventData*>(data);
        } else if (name == "gamepad_attach" || name == "gamepad_detach") {
            event.device = static_cast<GamepadDevice*>(data);
        } else {
            EXPECT_EQ(data, nullptr) << name;
        }
        test->events.push_back(event);
        return true;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Dispatched& event : events) {
            result.push_back(event.name);
        }
        return result;
    }

    std::unique_ptr<ScreenManager> manager;
    std::vector<Dispatched> events;
};

TEST_F(TargetDispatchTest, ShellCallbacksBecomeNamedEventsWithTheirData) {
    EXPECT_TRUE(Target::draw());
    Target::resized(640, 360);
    Target::keyDown('a', 4, MODIFIER_SHIFT_BIT, true);
    Target::keyUp(4, MODIFIER_CONTROL_BIT);
    Target::keyModifiersChanged(MODIFIER_ALT_BIT | MODIFIER_CAPS_LOCK_BIT);
    Target::mouseDown(2, 10.5f, 20.0f);
    Target::mouseUp(0, 11.0f, 21.0f);
    Target::mouseMoved(12.0f, 22.0f);
    Target::mouseDragged(0x5, 13.0f, 23.0f);
    Target::backgrounded();
    EXPECT_TRUE(Target::foregrounded());

    EXPECT_EQ(names(),
              (std::vector<std::string>{
                  "draw", "resized", "key_down", "key_up", "key_modifiers_changed", "mouse_down",
                  "mouse_up", "mouse_moved", "mouse_dragged", "backgrounded", "foregrounded"}));
    EXPECT_EQ(g_windowWidth, 640);
    EXPECT_EQ(g_windowHeight, 360);

    // The indices follow the list of names just compared: 2 to 4 are the key events and 5 to 8 the
    // mouse events.
    const KeyEventData& down = events[2].key;
    EXPECT_EQ(down.charCode, 'a');
    EXPECT_EQ(down.keyCode, 4u);
    EXPECT_EQ(down.modifiers, MODIFIER_SHIFT_BIT);
    EXPECT_TRUE(down.isRepeat);
    const KeyEventData& up = events[3].key;
    EXPECT_EQ(up.keyCode, 4u);
    EXPECT_EQ(up.modifiers, MODIFIER_CONTROL_BIT);
    // keyUp is given neither a character nor a repeat flag, so both must arrive as zero and false,
    // not as leftovers of the key_down before.
    EXPECT_EQ(up.charCode, 0);
    EXPECT_FALSE(up.isRepeat);
    EXPECT_EQ(events[4].key.modifiers, MODIFIER_ALT_BIT | MODIFIER_CAPS_LOCK_BIT);

    // A move has no button and reports 0. A drag puts its mask in the same field, so 0x5 must come
    // through unchanged.
    const std::tuple<unsigned, float, float> mouse[] = {
        {2, 10.5f, 20.0f}, {0, 11.0f, 21.0f}, {0, 12.0f, 22.0f}, {0x5, 13.0f, 23.0f}};
    for (size_t index = 0; index < 4; index++) {
        EXPECT_EQ(events[5 + index].mouse.button, std::get<0>(mouse[index])) << index;
        EXPECT_EQ(events[5 + index].mouse.x, std::get<1>(mouse[index])) << index;
        EXPECT_EQ(events[5 + index].mouse.y, std::get<2>(mouse[index])) << index;
    }

    // Without a screen manager nothing is dispatched, but the size is still kept.
    Target::screenManager = nullptr;
    // The results differ on purpose: a key that nobody handled gives false, while draw still gives
    // true.
    EXPECT_FALSE(Target::keyDown(0, 4, 0, false));
    EXPECT_TRUE(Target::draw());  // the frame is presented all the same
    Target::resized(800, 600);
    EXPECT_EQ(g_windowWidth, 800);
    // Still the eleven events from above, so the calls made without a manager added none.
    EXPECT_EQ(events.size(), 11u);
}

// The toggle is tried on key_down only, so the release is still dispatched as key_up. Further
// modifiers do not prevent it, as Alt with Shift shows, while Return without Alt stays an ordinary
// key.
TEST_F(TargetDispatchTest, AltReturnTogglesFullScreenInsteadOfAKeyDown) {
    ASSERT_TRUE(XServer::start());
    ASSERT_TRUE(Shell::openDisplay());
    GLXShellConfiguration configuration;
    configuration.windowWidth = 200;
    configuration.windowHeight = 100;
    ASSERT_TRUE(Shell::createWindow(configuration));
    XServer::pinGLDrivers();

    Target::keyDown('\r', 40, MODIFIER_ALT_BIT, false);
    EXPECT_TRUE(Shell::isFullScreen());
    Target::keyUp(40, MODIFIER_ALT_BIT);
    Target::keyDown('\r', 40, MODIFIER_ALT_BIT | MODIFIER_SHIFT_BIT, false);
    EXPECT_FALSE(Shell::isFullScreen());
    Target::keyDown('\r', 40, 0, false);
    Shell::closeWindow();

    EXPECT_EQ(names(),
              (std::vector<std::string>{"fullscreened", "key_up", "windowed", "key_down"}));
    EXPECT_EQ(events[3].key.keyCode, 40u);

    // With no window to make fullscreen the window stays as it is.
    events.clear();
    // The event names the state after the attempt, not the one asked for: fullscreen cannot be
    // entered, so "windowed" is sent, and the key itself is still not passed on as key_down.
    Target::keyDown('\r', 40, MODIFIER_ALT_BIT, false);
    EXPECT_EQ(names(), std::vector<std::string>{"windowed"});
}

TEST_F(TargetDispatchTest, GamepadTimerDeliversPadChangesAsEvents) {
    FakeDeviceFolder folder;
    // Starts a timer that reads the pads from this folder, so events arrive only while the loop
    // runs. The folder has to stay alive until the timer is cancelled.
    unsigned timer = Target::startGamepads(&folder);
    // Gives up after five seconds without failing by itself; the comparison of names that follows
    // each call then shows which events are missing.
    auto runLoopUntil = [&](size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
            Shell::runLoopPass(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };

    std::shared_ptr<FakeInputDevice> pad =
        folder.plug("event2", FakeDeviceFolder::gamepad("pad", 0x10, 0x20));
    // The attach is awaited first, because the device pointer it brings is needed for the later
    // comparisons.
    runLoopUntil(1);
    ASSERT_EQ(names(), std::vector<std::string>{"gamepad_attach"});
    GamepadDevice* device = events[0].device;
    EXPECT_EQ(device->vendorID, 0x10);

    // All three changes and the unplugging happen before the loop runs again, so this also checks
    // that input still waiting in the pad is delivered before the detach.
    pad->send(EV_KEY, BTN_EAST, 1, 3.5);
    pad->send(EV_ABS, ABS_Y, 255, 3.75);
    pad->send(EV_KEY, BTN_EAST, 0, 4.0);
    folder.unplug("event2");
    // Six events in all: the attach, the three sent above, the centring of the stick and the
    // detach.
    runLoopUntil(6);
    // The timer goes first, so that no further reading of the pads can start once the gamepads are
    // shut down.
    Shell::cancelTimer(timer);
    Gamepad::shutdown();

    // The stick still pushed when the pad went away is centred before the detach.
    ASSERT_EQ(names(), (std::vector<std::string>{"gamepad_attach", "gamepad_button_down",
                                                 "gamepad_axis_move", "gamepad_button_up",
                                                 "gamepad_axis_move", "gamepad_detach"}));
    EXPECT_EQ(events[1].button.device, device);
    EXPECT_EQ(events[1].button.buttonID, 1u);
    EXPECT_TRUE(events[1].button.down);
    // The time given to send comes through unchanged: it is when the pad acted, not when the loop
    // got round to reading it.
    EXPECT_DOUBLE_EQ(events[1].button.timestamp, 3.5);
    EXPECT_EQ(events[2].axis.device, device);
    EXPECT_EQ(events[2].axis.axisID, 1u);
    EXPECT_EQ(events[2].axis.value, 1.0f);
    EXPECT_EQ(events[2].axis.lastValue, 0.0f);
    EXPECT_DOUBLE_EQ(events[2].axis.timestamp, 3.75);
    EXPECT_FALSE(events[3].button.down);
    EXPECT_EQ(events[4].axis.axisID, 1u);
    // The button was let go before the pad went away, so only the axis needs resetting: it goes
    // from 1 back to 0, with the old value in lastValue.
    EXPECT_EQ(events[4].axis.value, 0.0f);
    EXPECT_EQ(events[4].axis.lastValue, 1.0f);
    EXPECT_EQ(events[5].device, device);
}

}  // namespace
