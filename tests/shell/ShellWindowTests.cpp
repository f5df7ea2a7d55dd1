// The shell driven through a real X server: XTest plays the user.

// gtest comes before the X headers, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>
// clang-format off
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "XServer.h"
#include "shell/Shell.h"

namespace {

// Drives the shell's window, input, fullscreen, work area and quit paths with real server events
// and checks what comes back through its callbacks. The recording callbacks capture nothing and
// share one global record, which the tests poll. The fixture resets that record, registers the
// callbacks, opens the window, waits for a draw and takes the focus before the test body runs.
// Input injected after that reaches the record only while a pump helper or the test itself runs
// the loop, so tests inject, pump until an expected count appears and then compare order and
// values.
struct KeyReport {
    bool down;
    unsigned keyCode;
    unsigned modifiers;
    bool isRepeat;
};

// The kind decides what the other fields hold. For "dragged", button is a mask of the held
// buttons, and for "moved" and "scroll" it is 0; for "scroll", x and y are wheel steps, not a
// position.
struct MouseReport {
    std::string kind;  // "down", "up", "moved", "dragged", "scroll"
    unsigned button;
    float x;
    float y;
};

// Two members run the other way: a test sets swapFrame and clearRed to steer the next draw, while
// the rest collect what the shell reported.
struct Reports {
    std::vector<KeyReport> keys;
    std::vector<unsigned> modifierChanges;
    std::vector<MouseReport> mouse;
    std::vector<std::pair<int, int>> resizes;
    int backgrounded = 0;
    int foregrounded = 0;
    int draws = 0;
    bool swapFrame = true;
    float clearRed = 0.0f;
};

Reports reports;

// Fills the window with green when clearRed is 0 and with red when it is 1, so one pixel read back
// tells which frame is on show. The result tells the shell whether to present this frame; false
// leaves the earlier one.
bool draw() {
    reports.draws++;
    glClearColor(reports.clearRed, 1.0f - reports.clearRed, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Waits for the clear to be carried out, so the frame is complete before it can be presented.
    glFinish();
    return reports.swapFrame;
}

// The lambdas capture nothing and reach the record by its global name, so assigning a fresh
// Reports resets it without registering them again.
void registerRecorders() {
    Shell::drawFunc(draw);
    Shell::resizeFunc([](int width, int height) { reports.resizes.push_back({width, height}); });
    Shell::keyDownFunc([](int, unsigned keyCode, unsigned modifiers, bool isRepeat) {
        reports.keys.push_back({true, keyCode, modifiers, isRepeat});
    });
    // A release comes without a repeat flag, so false is stored to let presses and releases share
    // one list and keep their order.
    Shell::keyUpFunc([](unsigned keyCode, unsigned modifiers) {
        reports.keys.push_back({false, keyCode, modifiers, false});
    });
    Shell::keyModifiersChangedFunc(
        [](unsigned modifiers) { reports.modifierChanges.push_back(modifiers); });
    Shell::mouseDownFunc([](unsigned button, float x, float y) {
        reports.mouse.push_back({"down", button, x, y});
    });
    Shell::mouseUpFunc([](unsigned button, float x, float y) {
        reports.mouse.push_back({"up", button, x, y});
    });
    Shell::mouseMovedFunc([](float x, float y) { reports.mouse.push_back({"moved", 0, x, y}); });
    Shell::mouseDraggedFunc([](unsigned mask, float x, float y) {
        reports.mouse.push_back({"dragged", mask, x, y});
    });
    Shell::scrollWheelFunc([](int dx, int dy) {
        reports.mouse.push_back({"scroll", 0, static_cast<float>(dx), static_cast<float>(dy)});
    });
    Shell::backgroundedFunc([] { reports.backgrounded++; });
    Shell::foregroundedFunc([] { reports.foregrounded++; });
}

// The shell keeps its callbacks after a test ends, so each one is dropped here. This includes
// confirmQuitFunc, which registerRecorders does not set.
void clearCallbacks() {
    Shell::drawFunc(nullptr);
    Shell::resizeFunc(nullptr);
    Shell::keyDownFunc(nullptr);
    Shell::keyUpFunc(nullptr);
    Shell::keyModifiersChangedFunc(nullptr);
    Shell::mouseDownFunc(nullptr);
    Shell::mouseUpFunc(nullptr);
    Shell::mouseMovedFunc(nullptr);
    Shell::mouseDraggedFunc(nullptr);
    Shell::scrollWheelFunc(nullptr);
    Shell::backgroundedFunc(nullptr);
    Shell::foregroundedFunc(nullptr);
    Shell::confirmQuitFunc(nullptr);
}

// Runs the shell's loop until `done` holds or five seconds have passed.
bool pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before each pass, so one that already holds runs no pass. A pass may
    // deliver more than one report, so a test for an exact count can be overshot and then times
    // out.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Display* display = Shell::xDisplay();
        // Sleeps only when no event is waiting, which keeps the wait off the processor; a backlog
        // of events is worked through without a pause.
        if (display == nullptr || XPending(display) == 0) {
            Shell::runLoopPass(false);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        } else {
            Shell::runLoopPass(false);
        }
    }
    return true;
}

// Keeps the loop running for a fixed time, mainly to show that nothing further arrives. It stops
// after pumpUntil's five seconds even if asked for longer.
void pumpFor(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

GLXShellConfiguration gameConfiguration() {
    GLXShellConfiguration configuration;
    // pointerTo adds the same 40 and 30 to its coordinates, and the relative mode test takes 160,
    // 120 as the centre of this 320 by 240 window, so these numbers must change together.
    configuration.windowX = 40;
    configuration.windowY = 30;
    configuration.windowWidth = 320;
    configuration.windowHeight = 240;
    configuration.windowTitle = "Driftmoor";
    configuration.windowInstance = "driftmoor";
    configuration.windowClass = "Driftmoor";
    configuration.multisample = true;
    return configuration;
}

class ShellWindowTest : public testing::Test {
  protected:
    // A failed ASSERT here skips the test body, but gtest still runs TearDown.
    void SetUp() override {
        ASSERT_TRUE(XServer::start());
        reports = Reports();
        registerRecorders();
        ASSERT_TRUE(Shell::openDisplay());
        ASSERT_TRUE(Shell::createWindow(gameConfiguration()));
        XServer::pinGLDrivers();
        display = Shell::xDisplay();
        window = Shell::xWindow();
        // Either a draw or a resize shows that the window has come to life. A redisplay is then
        // asked for, so at least one draw is certain before the test goes on.
        ASSERT_TRUE(pumpUntil([] { return reports.draws > 0 || !reports.resizes.empty(); }));
        Shell::redisplay();
        ASSERT_TRUE(pumpUntil([] { return reports.draws > 0; }));
        // Fake key events go to whichever window has the focus, and X refuses the focus to a
        // window that is not yet viewable, so this comes after the first draw.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        // Lets the events caused by the new window and its focus arrive, so that they are cleared
        // below and not counted by the test. Resizes and the draw count are kept on purpose:
        // DrawReturningFalseLeavesTheShownFrame reads the first resize and counts on from the
        // current draws.
        pumpFor(0.05);
        reports.keys.clear();
        reports.modifierChanges.clear();
        reports.mouse.clear();
    }

    // The window closes while the recorders are still registered, so a report made during closing
    // still has somewhere to go.
    void TearDown() override {
        Shell::closeWindow();
        clearCallbacks();
    }

    // Takes an X key code, not the usage that the shell reports: 38 here comes back as keyCode 4.
    // The flush matters because Xlib buffers requests, and without it the server might not see the
    // key before the test starts waiting.
    void key(unsigned xKeyCode, bool press) {
        XTestFakeKeyEvent(display, xKeyCode, press ? True : False, CurrentTime);
        XFlush(display);
    }

    // Moves the pointer to a point of the window.
    void pointerTo(int x, int y) {
        // XTest wants root coordinates, so the window's position is added: the window's point 100,
        // 50 is 140, 80 on the screen. The -1 means the screen the pointer is already on.
        XTestFakeMotionEvent(display, -1, 40 + x, 30 + y, CurrentTime);
        XFlush(display);
    }

    void button(unsigned xButton, bool press) {
        XTestFakeButtonEvent(display, xButton, press ? True : False, CurrentTime);
        XFlush(display);
    }

    // The colour of the window's top left pixel as the screen shows it, 0xRRGGBB.
    unsigned long shownPixel() {
        // Makes the server finish this connection's earlier requests before the pixel is read.
        XSync(display, False);
        XImage* image = XGetImage(display, window, 0, 0, 1, 1, AllPlanes, ZPixmap);
        // The mask drops the bits above the three colour bytes, which carry no colour here and
        // would upset the comparison.
        unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    // Copies of the shell's own handles, usable from SetUp until TearDown closes the window; the
    // fixture does not own them.
    Display* display = nullptr;
    Window window = 0;
};

// Holds A for 0.6 s, reading events while it is held or only after it is let go (a game that is
// behind reads its repeats late), and checks: a press, at least two repeats, one release.
void checkHeldKeyReports(bool readWhileHeld) {
    constexpr unsigned X_KEY_A = 38;
    Display* display = Shell::xDisplay();
    XTestFakeKeyEvent(display, X_KEY_A, True, CurrentTime);
    XFlush(display);
    if (readWhileHeld) {
        pumpFor(0.6);
    } else {
        // The loop does not run at all here, so the press, the repeats and the release are all
        // waiting in the connection when pumping starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    XTestFakeKeyEvent(display, X_KEY_A, False, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(pumpUntil([] { return !reports.keys.empty() && !reports.keys.back().down; }));
    // Leaves time for a stray report after the release, which would make the last entry wrong or
    // add one too many.
    pumpFor(0.1);

    // One press, at least two repeats and one release make four. The loop below then checks
    // everything between the first and the last entry, so a release reported in the middle of the
    // hold fails the test.
    ASSERT_GE(reports.keys.size(), 4u);
    EXPECT_TRUE(reports.keys.front().down);
    EXPECT_FALSE(reports.keys.front().isRepeat);
    for (size_t index = 1; index + 1 < reports.keys.size(); index++) {
        EXPECT_TRUE(reports.keys[index].down) << index;
        EXPECT_TRUE(reports.keys[index].isRepeat) << index;
    }
    EXPECT_FALSE(reports.keys.back().down);
    for (const KeyReport& report : reports.keys) {
        EXPECT_EQ(report.keyCode, 4u);
    }
}

TEST_F(ShellWindowTest, WindowNamesItsClassProcessAndIcon) {
    XClassHint classHint = {};
    ASSERT_TRUE(XGetClassHint(display, window, &classHint));
    EXPECT_STREQ(classHint.res_name, "driftmoor");
    EXPECT_STREQ(classHint.res_class, "Driftmoor");
    // Xlib allocates both strings for the caller, who has to free them one by one.
    XFree(classHint.res_name);
    XFree(classHint.res_class);
    EXPECT_EQ(XServer::cardinals(display, window, "_NET_WM_PID"),
              std::vector<unsigned long>{static_cast<unsigned long>(getpid())});

    // Every size given, width and height first; a picture short of pixels is left out.
    Shell::Icon small{2, 1, {0xFF102030u, 0x80FFFFFFu}};
    // 4 by 4 needs 16 pixels and only one is given, so this icon must add nothing to the property,
    // not even its width and height.
    Shell::Icon broken{4, 4, {0u}};
    Shell::Icon large{3, 3, std::vector<uint32_t>(9, 0xFF00FF00u)};
    Shell::setWindowIcon({small, broken, large});
    std::vector<unsigned long> expected = {2, 1, 0xFF102030u, 0x80FFFFFFu, 3, 3};
    // The full list has 15 values: 2 + 2 for the small icon, then 2 + 9 for the large one.
    expected.insert(expected.end(), 9, 0xFF00FF00u);
    EXPECT_EQ(XServer::cardinals(display, window, "_NET_WM_ICON"), expected);
}

TEST_F(ShellWindowTest, HeldKeyGivesOneDownThenRepeatsThenOneUp) {
    checkHeldKeyReports(true);
}

TEST_F(ShellWindowTest, HeldKeyReadOnlyAfterItsReleaseStillGivesRepeatsThenOneUp) {
    checkHeldKeyReports(false);
}

// The state in an X key event is the one before the key changed: a Shift press arrives without the
// Shift bit and its release still carries it. The shell has to correct for the key itself, so the
// press must report the bit and the release 0.
TEST_F(ShellWindowTest, ShiftReportsItsOwnBitOnPressAndClearsItOnRelease) {
    constexpr unsigned X_LEFT_SHIFT = 50;
    key(X_LEFT_SHIFT, true);
    ASSERT_TRUE(pumpUntil([] { return reports.modifierChanges.size() == 1; }));
    key(X_LEFT_SHIFT, false);
    ASSERT_TRUE(pumpUntil([] { return reports.modifierChanges.size() == 2; }));

    ASSERT_EQ(reports.keys.size(), 2u);
    EXPECT_TRUE(reports.keys[0].down);
    EXPECT_EQ(reports.keys[0].keyCode, 225u);
    EXPECT_EQ(reports.keys[0].modifiers, MODIFIER_SHIFT_BIT);
    EXPECT_FALSE(reports.keys[1].down);
    EXPECT_EQ(reports.keys[1].keyCode, 225u);
    EXPECT_EQ(reports.keys[1].modifiers, 0u);
    EXPECT_EQ(reports.modifierChanges, (std::vector<unsigned>{MODIFIER_SHIFT_BIT, 0}));
}

// Key code 97 has no entry in the key table and gives usage 0. Of the four key events only the two
// of Control may be reported; the pause after the wait gives a wrong extra report time to show up.
TEST_F(ShellWindowTest, UnknownKeyIsSilentButModifiersStillReported) {
    constexpr unsigned X_LEFT_CONTROL = 37;
    constexpr unsigned X_UNMAPPED = 97;
    key(X_LEFT_CONTROL, true);
    key(X_UNMAPPED, true);
    key(X_UNMAPPED, false);
    key(X_LEFT_CONTROL, false);
    ASSERT_TRUE(pumpUntil([] { return reports.modifierChanges.size() == 2; }));
    pumpFor(0.05);

    ASSERT_EQ(reports.keys.size(), 2u);
    EXPECT_EQ(reports.keys[0].keyCode, 224u);
    EXPECT_EQ(reports.keys[1].keyCode, 224u);
    EXPECT_EQ(reports.modifierChanges, (std::vector<unsigned>{MODIFIER_CONTROL_BIT, 0}));
}

// Eight inputs give seven reports, because a wheel step is complete on its press and the release
// of button 4 adds none. X buttons 1 and 3 come out as 0 and 2, and the drag carries the mask 1 <<
// 2 = 0x4.
TEST_F(ShellWindowTest, ButtonsDragsAndWheel) {
    pointerTo(100, 50);
    ASSERT_TRUE(pumpUntil([] { return !reports.mouse.empty(); }));
    button(3, true);
    pointerTo(110, 60);
    button(3, false);
    button(4, true);
    button(4, false);
    button(1, true);
    button(1, false);
    ASSERT_TRUE(pumpUntil([] { return reports.mouse.size() == 7; }));

    const std::vector<std::tuple<std::string, unsigned, float, float>> expected = {
        {"moved", 0, 100, 50}, {"down", 2, 100, 50}, {"dragged", 0x4, 110, 60}, {"up", 2, 110, 60},
        {"scroll", 0, 0, -1},  {"down", 0, 110, 60}, {"up", 0, 110, 60},
    };
    for (size_t index = 0; index < expected.size(); index++) {
        const MouseReport& report = reports.mouse[index];
        EXPECT_EQ(report.kind, std::get<0>(expected[index])) << index;
        EXPECT_EQ(report.button, std::get<1>(expected[index])) << index;
        EXPECT_EQ(report.x, std::get<2>(expected[index])) << index;
        EXPECT_EQ(report.y, std::get<3>(expected[index])) << index;
    }
}

TEST_F(ShellWindowTest, RelativeModeReportsMovementAndSwallowsItsWarps) {
    pointerTo(10, 10);
    ASSERT_TRUE(pumpUntil([] { return !reports.mouse.empty(); }));
    Shell::setMouseDeltaMode(true);
    reports.mouse.clear();
    pumpFor(0.05);
    EXPECT_TRUE(reports.mouse.empty());  // the warp to the centre is not a movement

    pointerTo(160 + 7, 120 - 3);
    // Each report is awaited before the next move, since movement is measured from the centre to
    // which the pointer is returned. 167, 117 gives 7, -3 and 155, 122 then gives -5, 2; without
    // the return in between, the second would be -12, 5.
    ASSERT_TRUE(pumpUntil([] { return reports.mouse.size() == 1; }));
    pointerTo(160 - 5, 120 + 2);
    ASSERT_TRUE(pumpUntil([] { return reports.mouse.size() == 2; }));
    pumpFor(0.05);
    ASSERT_EQ(reports.mouse.size(), 2u);
    EXPECT_EQ(reports.mouse[0].x, 7);
    EXPECT_EQ(reports.mouse[0].y, -3);
    EXPECT_EQ(reports.mouse[1].x, -5);
    EXPECT_EQ(reports.mouse[1].y, 2);

    Shell::setMouseDeltaMode(false);
    int rootX;
    int rootY;
    int windowX;
    int windowY;
    unsigned mask;
    Window root;
    Window child;
    // Asks the server, not the shell, for the position, so the check covers where the pointer
    // really is.
    XQueryPointer(display, window, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    EXPECT_EQ(windowX, 10);  // back where relative mode began
    EXPECT_EQ(windowY, 10);
}

TEST_F(ShellWindowTest, FocusChangesBackgroundAndForeground) {
    // Focus that follows the pointer belongs to no particular window, so the shell's window loses
    // it.
    XSetInputFocus(display, PointerRoot, RevertToNone, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(pumpUntil([] { return reports.backgrounded == 1; }));
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(pumpUntil([] { return reports.foregrounded == 1; }));
    EXPECT_EQ(reports.backgrounded, 1);
}

// A loop asleep until a far-off timer wakes as soon as the server sends an event: a key pressed
// by another client a little later is delivered long before the timer (10 s away) is due.
TEST_F(ShellWindowTest, EventWakesTheLoopSleepingUntilATimer) {
    static bool timerFired;
    timerFired = false;
    unsigned timer = Shell::setTimer(
        10.0, false, [](unsigned, void*) { timerFired = true; }, nullptr);
    // The thread opens a connection of its own, because the shell's is in use by the loop. Closing
    // it also sends any requests still buffered.
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Display* other = XOpenDisplay(nullptr);
        XTestFakeKeyEvent(other, 38, True, CurrentTime);
        XTestFakeKeyEvent(other, 38, False, CurrentTime);
        XCloseDisplay(other);
    });
    const auto started = std::chrono::steady_clock::now();
    // Also ends if the timer fires, so a loop that sleeps through the key fails after about 10
    // seconds and does not hang.
    while (reports.keys.size() < 2 && !timerFired) {
        Shell::runLoopPass(true);
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    // Joined before the first ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable ends the whole process.
    typist.join();
    Shell::cancelTimer(timer);
    ASSERT_EQ(reports.keys.size(), 2u);
    EXPECT_EQ(reports.keys[0].keyCode, 4u);
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(ShellWindowTest, DrawReturningFalseLeavesTheShownFrame) {
    EXPECT_EQ(reports.resizes.front(), std::make_pair(320, 240));
    reports.clearRed = 0.0f;
    reports.swapFrame = true;
    int draws = reports.draws;
    Shell::redisplay();
    ASSERT_TRUE(pumpUntil([&] { return reports.draws == draws + 1; }));
    EXPECT_EQ(shownPixel(), 0x00FF00u);

    // The second frame is drawn in red but not presented, so the pixel must stay green. Presenting
    // the third, also red, then changes it, which shows that the reading does follow the screen.
    reports.clearRed = 1.0f;
    reports.swapFrame = false;
    Shell::redisplay();
    ASSERT_TRUE(pumpUntil([&] { return reports.draws == draws + 2; }));
    EXPECT_EQ(shownPixel(), 0x00FF00u);

    reports.swapFrame = true;
    Shell::redisplay();
    ASSERT_TRUE(pumpUntil([&] { return reports.draws == draws + 3; }));
    EXPECT_EQ(shownPixel(), 0xFF0000u);

    pumpFor(0.05);
    EXPECT_EQ(reports.draws, draws + 3);  // no redisplay, no draw
}

// A stand-in window manager: the fullscreen requests it receives.
class FakeWindowManager {
  public:
    FakeWindowManager() : display_(XOpenDisplay(nullptr)) {
        // Requests to a window manager go to the root window, and this mask delivers them here. X
        // grants it to one client at a time, so no other window manager may be running.
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask);
        XSync(display_, False);
        stateAtom_ = XInternAtom(display_, "_NET_WM_STATE", False);
        fullscreenAtom_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    }
    ~FakeWindowManager() { XCloseDisplay(display_); }

    // Empties the queue, so each call counts only the requests since the last one. The sync first
    // brings in what the server has already sent to this connection; events of other kinds are
    // dropped.
    int countFullScreenToggles(Window window) {
        XSync(display_, False);
        int count = 0;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == stateAtom_) {
                EXPECT_EQ(event.xclient.window, window);
                EXPECT_EQ(event.xclient.format, 32);
                EXPECT_EQ(event.xclient.data.l[0], 2);
                EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[1]), fullscreenAtom_);
                EXPECT_EQ(event.xclient.data.l[3], 1);
                count++;
            }
        }
        return count;
    }

  private:
    Display* display_;
    Atom stateAtom_;
    Atom fullscreenAtom_;
};

TEST_F(ShellWindowTest, FullScreenRequestsAreSentOncePerChange) {
    FakeWindowManager windowManager;
    Shell::exitFullScreen();
    EXPECT_EQ(windowManager.countFullScreenToggles(window), 0);

    EXPECT_TRUE(Shell::enterFullScreen(0));
    EXPECT_TRUE(Shell::enterFullScreen(0));
    EXPECT_TRUE(Shell::isFullScreen());
    EXPECT_EQ(windowManager.countFullScreenToggles(window), 1);

    Shell::exitFullScreen();
    Shell::exitFullScreen();
    EXPECT_FALSE(Shell::isFullScreen());
    EXPECT_EQ(windowManager.countFullScreenToggles(window), 1);
}

void sendDeleteWindow() {
    XServer::sendDeleteWindow(Shell::xDisplay(), Shell::xWindow());
}

// The safe rectangle is the window manager's work area of the current desktop, kept on the
// 1280 × 1024 screen; without a usable one, the whole screen.
TEST(ShellWorkAreaTest, SafeRectangleComesFromTheWorkAreaOrTheScreen) {
    ASSERT_TRUE(XServer::start());
    ASSERT_TRUE(Shell::openDisplay());
    Display* display = Shell::xDisplay();
    const Window root = DefaultRootWindow(display);
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
    const Atom currentDesktop = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
    struct Case {
        const char* what;
        std::vector<long> area;  // empty: no property
        long desktop;            // negative: no property
        std::vector<int> expected;
    };
    // The limits are applied to the edges, not to the size. For "reaching past the screen", x runs
    // from -50 to 1950 and is cut to 0 to 1280, y from 100 to 5100 and is cut to 100 to 1024,
    // which leaves 1280 by 924.
    const Case cases[] = {
        {"no work area", {}, -1, {0, 0, 1280, 1024}},
        {"one desktop, a panel on top", {0, 32, 1280, 992}, -1, {0, 32, 1280, 992}},
        {"second desktop", {0, 0, 1280, 1024, 64, 0, 1216, 1000}, 1, {64, 0, 1216, 1000}},
        {"desktop beyond the list", {10, 20, 300, 400}, 5, {10, 20, 300, 400}},
        {"reaching past the screen", {-50, 100, 2000, 5000}, 0, {0, 100, 1280, 924}},
        {"off the screen", {3000, 0, 100, 100}, -1, {0, 0, 1280, 1024}},
        {"empty", {0, 0, 0, 0}, -1, {0, 0, 1280, 1024}},
        {"negative size", {100, 100, -20, 50}, -1, {0, 0, 1280, 1024}},
        {"fewer than four values", {0, 32, 1280}, -1, {0, 0, 1280, 1024}},
    };
    for (const Case& c : cases) {
        // Properties stay on the root window until removed, so both are deleted first; otherwise a
        // case that sets none would read the values of the case before.
        XDeleteProperty(display, root, workArea);
        XDeleteProperty(display, root, currentDesktop);
        if (!c.area.empty()) {
            // Xlib takes format 32 data as an array of long, even where long has 64 bits, which is
            // why the table stores its values as long.
            XChangeProperty(display, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.area.data()),
                            static_cast<int>(c.area.size()));
        }
        if (c.desktop >= 0) {
            XChangeProperty(display, root, currentDesktop, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&c.desktop), 1);
        }
        XSync(display, False);
        // Starting at -1 makes an output that was never written stand out, since no case expects
        // it.
        int x = -1, y = -1, width = -1, height = -1;
        Shell::getSafeWindowRect(0, &x, &y, &width, &height);
        EXPECT_EQ((std::vector<int>{x, y, width, height}), c.expected) << c.what;
    }
    XDeleteProperty(display, root, workArea);
    XDeleteProperty(display, root, currentDesktop);
    Shell::closeWindow();
}

// Counted in the child process that EXPECT_EXIT starts. The callback refuses at 1 and allows at 2,
// while the parent's copy stays 0.
int quitRequests = 0;

TEST(ShellCloseTest, DeleteWindowRequestEndsTheProcessWithStatusZeroOnceAllowed) {
    ASSERT_TRUE(XServer::start());
    // The display is opened inside the statement, so the connection belongs to the child alone.
    // mainLoop has to end the process itself: if it returned, the check would fail. The two lines
    // on stderr show that both requests were put to the callback.
    EXPECT_EXIT(
        {
            Shell::openDisplay();
            Shell::createWindow(gameConfiguration());
            XServer::pinGLDrivers();
            // The first request is refused, the second allowed.
            Shell::confirmQuitFunc([] {
                fprintf(stderr, "quit requested\n");
                return ++quitRequests == 2;
            });
            sendDeleteWindow();
            sendDeleteWindow();
            Shell::mainLoop();
        },
        testing::ExitedWithCode(0), "quit requested\nquit requested\n");
}

}  // namespace
