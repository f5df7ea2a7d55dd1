// The game program as a user starts it: it opens its window and ends when the window is closed.

#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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

// The value of `key` in the desktop entry that an install puts into the desktop's menu.
std::string desktopEntryValue(const std::string& key) {
    std::ifstream entry(std::string(DRIFTMOOR_SOURCE_DIR) + "/dist/driftmoor.desktop");
    std::string line;
    while (std::getline(entry, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return "";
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
    // The desktop's menu entry finds its window by the window's class.
    XClassHint classHint = {};
    ASSERT_TRUE(XGetClassHint(display, window, &classHint));
    const std::string startupClass = desktopEntryValue("StartupWMClass");
    EXPECT_EQ(startupClass, "Driftmoor");
    EXPECT_EQ(startupClass, classHint.res_class);
    EXPECT_STREQ(classHint.res_name, "driftmoor");
    XFree(classHint.res_name);
    XFree(classHint.res_class);
    // The process behind the window, and the generated icon at every size the desktop asks for.
    EXPECT_EQ(XServer::cardinals(display, window, "_NET_WM_PID"),
              std::vector<unsigned long>{static_cast<unsigned long>(child)});
    std::vector<unsigned long> sizes;
    for (int attempt = 0; attempt < 100 && sizes.empty(); attempt++) {
        const std::vector<unsigned long> icon = XServer::cardinals(display, window, "_NET_WM_ICON");
        for (size_t at = 0; at + 1 < icon.size(); at += 2 + icon[at] * icon[at + 1]) {
            EXPECT_EQ(icon[at], icon[at + 1]);
            sizes.push_back(icon[at]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(sizes, (std::vector<unsigned long>{16, 32, 48, 64, 128}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the game keeps running";

    XServer::sendDeleteWindow(display, window);
    status = waitForExit(child);
    XCloseDisplay(display);
    ASSERT_NE(status, -1) << "the game did not end";
    game.pid = 0;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs the game with `arguments` in `folder`, with DISPLAY set to `display` (unset when null) and
// DRIFTMOOR_DATA set to `data` (unset when null); its exit status (-1 when it did not exit
// normally) and output.
ProgramRun runGame(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                   const char* data, const char* display = nullptr) {
    const std::filesystem::path outPath = folder / "out.txt";
    const std::filesystem::path errPath = folder / "err.txt";
    pid_t child = fork();
    if (child == 0) {
        if (std::freopen(outPath.c_str(), "w", stdout) == nullptr ||
            std::freopen(errPath.c_str(), "w", stderr) == nullptr || chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        if (display != nullptr) {
            setenv("DISPLAY", display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        if (data != nullptr) {
            setenv("DRIFTMOOR_DATA", data, 1);
        } else {
            unsetenv("DRIFTMOOR_DATA");
        }
        std::vector<char*> argv{const_cast<char*>("driftmoor")};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(DRIFTMOOR_GAME_PROGRAM, argv.data());
        _exit(127);
    }
    ProgramRun run;
    if (child > 0) {
        RunningGame game{child};
        int status = waitForExit(child);
        if (status != -1) {
            game.pid = 0;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    run.out = fileText(outPath);
    run.err = fileText(errPath);
    return run;
}

// Started from a folder without content, the game still answers --help and --version (no display
// is needed either), refuses an unknown option, and without its content anywhere it names every
// place it looked in on one line and ends, before opening any window.
TEST(GameProgramTest, AnswersItsCommandLineAndEndsWhenItsContentIsMissing) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("game_program_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    ProgramRun run = runGame({"--help"}, folder, nullptr);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: driftmoor [OPTION]...\n", 0), 0u) << run.out;

    run = runGame({"--version"}, folder, nullptr);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("driftmoor ") + DRIFTMOOR_VERSION + "\n");

    run = runGame({"-fullscreen"}, folder, nullptr);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "driftmoor: unknown option \"-fullscreen\"; see driftmoor --help\n");

    // Recording over the session being played back is refused before anything is written: the
    // session keeps every byte, under its own name or through a link to it.
    const std::string session =
        fileText(std::string(DRIFTMOOR_FIXTURES_DIR) + "/sessions/spy.session");
    std::ofstream(folder / "played.session", std::ios::binary) << session;
    std::filesystem::create_symlink(folder / "played.session", folder / "link.session");
    for (const char* record : {"played.session", "./played.session", "link.session"}) {
        run = runGame({"-playback", "played.session", "-record", record}, folder, nullptr);
        EXPECT_EQ(run.status, 2) << record;
        EXPECT_NE(run.err.find("-record and -playback name the same file"), std::string::npos)
            << run.err;
        EXPECT_EQ(fileText(folder / "played.session"), session);
    }

    run = runGame({}, folder, "missing");
    EXPECT_EQ(run.status, 1);
    const std::string installed =
        (std::filesystem::path(DRIFTMOOR_GAME_PROGRAM).parent_path().parent_path() /
         "share/driftmoor/Resources")
            .string();
    EXPECT_EQ(run.err,
              "Error: Couldn't find the game's content (dungeons/dungeon0/dungeon0.json) "
              "in $DRIFTMOOR_DATA (" +
                  (folder / "missing").string() + "), " + (folder / "Resources").string() + " or " +
                  installed + "\n");
    EXPECT_EQ(run.out, "");

    std::filesystem::remove_all(folder);
}

// Without an X display to open the game says so in one line that names DISPLAY and what to check,
// and ends with status 1.
TEST(GameProgramTest, WithoutADisplayItSaysWhichAndWhatToCheck) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("game_display_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string data = std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources";

    ProgramRun run = runGame({}, folder, data.c_str());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Error: No X display: DISPLAY is not set; start the game from a desktop session, or "
              "set DISPLAY to a running X server (for example DISPLAY=:0)\n");

    run = runGame({}, folder, data.c_str(), ":4711");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Error: Couldn't open the X display \":4711\" named by DISPLAY; check that its X "
              "server is running and that this user may connect to it (XAUTHORITY)\n");
    EXPECT_EQ(run.out, "");

    std::filesystem::remove_all(folder);
}

}  // namespace
