// The game program as a user starts it: it opens its window and ends when the window is closed.

#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "XServer.h"

namespace {

// A viewable top-level window titled `title`, or 0.
Window findWindow(Display* display, const char* title) {
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned index = 0; index < count && found == 0; index++) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display, children[index], &name) && name != nullptr &&
                strcmp(name, title) == 0 &&
                XGetWindowAttributes(display, children[index], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[index];
            }
            XFree(name);
        }
        XFree(children);
    }
    return found;
}

// Waits up to two minutes (software rendering under the sanitizers is slow to start) for the
// child to end; its wait status, or -1.
int waitForExit(pid_t child) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Kills the game if a failed check leaves it running.
struct RunningGame {
    pid_t pid;
    ~RunningGame() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(GameProgramTest, OpensItsWindowAndEndsWithStatusZeroWhenClosed) {
    ASSERT_TRUE(XServer::start());
    pid_t child = fork();
    if (child == 0) {
        // Leaks found at exit end the program with a failing status, which this test checks.
        setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
        execl(DRIFTMOOR_GAME_PROGRAM, "driftmoor", nullptr);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    RunningGame game{child};
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    Window window = 0;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (window == 0 && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            game.pid = 0;
            FAIL() << "the game ended early";
        }
        window = findWindow(display, "Driftmoor");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the game keeps running";

    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, 0, &event);
    XFlush(display);
    status = waitForExit(child);
    XCloseDisplay(display);
    ASSERT_NE(status, -1) << "the game did not end";
    game.pid = 0;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
