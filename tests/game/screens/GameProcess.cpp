/*
 * Runs a program as a child process on a virtual X server of its own and watches it from outside.
 * The constructor prepares a scratch folder with a home in it, start() launches server and program
 * with their output going to files there, and waitForWindow() finds the window id that clicks,
 * pixel reads and close requests then use. Keys and clicks go through short-lived xdotool
 * processes, while pixels are read over an Xlib connection opened for each call. gamePid_ is above
 * zero only while there is a child that has not been waited for, and the signalling code relies on
 * that.
 */
#include "GameProcess.h"

#include "XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Starts from the running test binary and not from the working folder: /b/tests/suite gives
// /b/driftmoor. read_symlink throws when the link cannot be read.
std::filesystem::path gameProgram() {
    // The tests live in <build>/tests, the game in <build>.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
           "driftmoor";
}

// Looks through PATH as a shell would; empty entries are skipped, and an unset PATH finds nothing.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Reads up to the end of the stream without asking for a size, which /proc files report as 0. A
// file that cannot be opened gives an empty string, so callers may poll for one that is not there
// yet.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The pointers lead into the strings of `arguments`, which must therefore outlive the result and
// stay unchanged until the exec call.
std::vector<char*> argumentVector(std::vector<std::string>& arguments) {
    std::vector<char*> vector;
    for (std::string& argument : arguments) {
        vector.push_back(argument.data());
    }
    // The exec functions find the end of the list by this null pointer.
    vector.push_back(nullptr);
    return vector;
}

}  // namespace

// Only differences between two calls mean anything. This clock does not jump when the wall clock
// is set, so deadlines built on it hold.
double monotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

GameProcess::GameProcess() {
    char pattern[] = "/tmp/driftmoor_game_XXXXXX";
    // mkdtemp writes the name it chose over the X characters, so `pattern` is the real path
    // afterwards. On failure scratch_ stays empty, and start() then returns false.
    if (mkdtemp(pattern) != nullptr) {
        scratch_ = pattern;
        home_ = scratch_ / "home";
        std::filesystem::create_directories(home_ / ".config");
        // What these tests see from outside (menus of text on black, a room filling the
        // window, a pause that dims it) is the classic look's.
        storeClassicLook(home_);
    }
}

// The program is killed and reaped before its server stops and its folder goes, so it cannot write
// there during the removal.
GameProcess::~GameProcess() {
    // A failed fork leaves -1 here, and kill(-1, ...) would signal every process the user may
    // reach.
    if (gamePid_ > 0) {
        kill(gamePid_, SIGKILL);
        waitpid(gamePid_, nullptr, 0);
    }
    if (inputFd_ >= 0) {
        close(inputFd_);
    }
    server_.stop();
    if (!scratch_.empty()) {
        // With an error code remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }
}

// Names the first thing missing, in the order program, Xvfb, xdotool.
std::string GameProcess::unavailableReason() {
    if (!std::filesystem::exists(gameProgram())) {
        return "the game program is not built: " + gameProgram().string();
    }
    if (!onPath("Xvfb")) {
        return "Xvfb is not installed";
    }
    if (!onPath("xdotool")) {
        return "xdotool is not installed";
    }
    return "";
}

bool GameProcess::startServer() {
    // Width, height and colour depth. readImage() takes 8 bits for each channel out of a pixel,
    // which fits a depth of 24.
    return server_.start("1280x720x24");
}

bool GameProcess::start(const std::vector<std::string>& arguments) {
    // The folder is tested first, so no server is started when there is nowhere to put the output.
    if (scratch_.empty() || !startServer()) {
        return false;
    }
    std::vector<std::string> command = {program_.empty() ? gameProgram().string()
                                                         : program_.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int input[2];
    // O_CLOEXEC closes both ends in the child at execv. A writing end left open there would keep
    // the game from ever seeing the end of its input. The copy made by dup2 does not carry the
    // flag and stays open.
    if (pipe2(input, O_CLOEXEC) != 0) {
        return false;
    }
    // A default audio device that does not exist, and no sound server to fall back on.
    const std::filesystem::path audioConfiguration = scratch_ / "no-audio-device.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the fork.
    std::ofstream(audioConfiguration) << "pcm.default { type hw card 99 }\n"
                                         "ctl.default { type hw card 99 }\n";
    const std::string out = (scratch_ / "stdout.txt").string();
    const std::string err = (scratch_ / "stderr.txt").string();
    const pid_t child = fork();
    if (child == 0) {
        // The kernel kills the game when the thread that forked it ends, so a crashed test run
        // leaves no game behind. The setting survives execv.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(workingFolder_.c_str()) != 0) {
            // _exit skips the exit handlers and stream buffers copied from the test process.
            // start() has returned true by then, so this failure shows as status 126 from
            // waitForExit(), and a failed execv as 127.
            _exit(126);
        }
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        // With these set, the settings could go somewhere other than under the HOME given above.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        setenv("ALSA_CONFIG_PATH", audioConfiguration.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_DEFAULT_SERVER", "driftmoor-no-server", 1);
        // Leaks found at exit end the program with a failing status, which the tests check.
        setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
        // O_TRUNC empties the files at each start, so output() and errors() hold the latest run
        // only.
        const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFile, STDOUT_FILENO);
        dup2(errFile, STDERR_FILENO);
        dup2(input[0], STDIN_FILENO);
        std::vector<char*> argv = argumentVector(command);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The child has its own copy. With this one closed, no reader is left once the game ends.
    close(input[0]);
    inputFd_ = input[1];
    gamePid_ = child;
    return child > 0;
}

// A pipe may take only part of the text: if 4 of 10 bytes go through, the next write starts at
// byte 4 with 6 left.
bool GameProcess::writeInput(const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(inputFd_, text.data() + written, text.size() - written);
        if (count <= 0) {
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

// Returns the exit status of xdotool, or -1 when the pipe fails or a signal ended it. `output` may
// be null.
int GameProcess::runXdotool(const std::vector<std::string>& arguments, std::string* output) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        setenv("DISPLAY", server_.display().c_str(), 1);
        std::vector<char*> argv = argumentVector(command);
        execvp("xdotool", argv.data());
        _exit(127);
    }
    // Must come before the loop: read() reports the end only when no writing end is open, this
    // process's own included.
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t count;
    // Reading to the end before waitpid matters, since a child blocked on a full pipe would never
    // exit.
    while ((count = read(fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool GameProcess::waitForWindow(double timeoutSeconds) {
    const double deadline = monotonicSeconds() + timeoutSeconds;
    // The body runs before the deadline is checked, so even a timeout of 0 gives one try.
    do {
        std::string found;
        if (runXdotool({"search", "--onlyvisible", "--name", "^Driftmoor$"}, &found) == 0 &&
            !found.empty()) {
            // The search prints one decimal id per line and the first is taken: "41\n42\n" gives
            // "41".
            window_ = found.substr(0, found.find('\n'));
            return runXdotool({"windowfocus", "--sync", window_}, nullptr) == 0;
        }
        usleep(200000);
    } while (monotonicSeconds() < deadline);
    return false;
}

// Stops at the first key that fails; the keys before it have already been sent.
bool GameProcess::pressKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (runXdotool({"key", "--delay", "60", key}, nullptr) != 0) {
            return false;
        }
        // One key at a time, so each lands on the screen the previous one led to.
        usleep(150000);
    }
    return true;
}

// The server keeps the key down after xdotool has ended, so each press needs a later call with
// `down` false.
bool GameProcess::holdKey(const std::string& key, bool down) {
    return runXdotool({down ? "keydown" : "keyup", key}, nullptr) == 0;
}

// Needs the id stored by waitForWindow(). --sync lets the pointer arrive before the click is sent.
bool GameProcess::clickAt(int x, int y) {
    return runXdotool({"mousemove", "--window", window_, "--sync", std::to_string(x),
                       std::to_string(y), "click", "1"},
                      nullptr) == 0;
}

double GameProcess::processorSeconds() const {
    if (gamePid_ <= 0) {
        return -1.0;
    }
    const std::string stat = readFile("/proc/" + std::to_string(gamePid_) + "/stat");
    // The command name in parentheses may hold spaces; the fields after it do not. utime and
    // stime are the 14th and 15th fields, the 12th and 13th after the name.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // Skips fields 3 to 13, which leaves the stream at utime. With 100 ticks a second, 250 user
    // and 50 system ticks give 3.0 seconds.
    for (int skip = 0; skip < 11 && fields >> field; skip++) {
    }
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (!(fields >> user >> system)) {
        return -1.0;
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool GameProcess::moveFocusAway() {
    Display* display = XOpenDisplay(server_.display().c_str());
    if (display == nullptr) {
        return false;
    }
    // To no window at all: with the focus following the pointer, a pointer resting on the game's
    // window would hand the focus straight back.
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    // Waits until the server has handled the request; the connection is closed right after.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool GameProcess::readWindow(Picture* picture) {
    Image image;
    if (!readWindowImage(&image)) {
        return false;
    }
    uint64_t black = 0;
    uint64_t sum = 0;
    const uint64_t pixels = static_cast<uint64_t>(image.width) * image.height;
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        const unsigned r = image.rgb[i];
        const unsigned g = image.rgb[i + 1];
        const unsigned b = image.rgb[i + 2];
        // Every channel must be dark: (23, 23, 23) counts as black, (24, 0, 0) does not.
        if (r < 24 && g < 24 && b < 24) {
            black++;
        }
        sum += r + g + b;
    }
    // `pixels` cannot be 0, as readImage() accepts only positive sizes. One white and one black
    // pixel give a share of 0.5 and a mean of 765 / 6 = 127.5.
    picture->blackShare = static_cast<double>(black) / static_cast<double>(pixels);
    picture->meanBrightness = static_cast<double>(sum) / static_cast<double>(pixels * 3);
    return true;
}

// True means that the request was made, not that the program has ended; waitForExit() tells that.
bool GameProcess::requestClose() {
    return withWindow([](Display* display, unsigned long window) {
        XServer::sendDeleteWindow(display, window);
        return true;
    });
}

// The connection lasts for this call only, so `use` must not keep the display pointer.
bool GameProcess::withWindow(const std::function<bool(_XDisplay*, unsigned long)>& use) {
    if (window_.empty()) {
        return false;
    }
    Display* display = XOpenDisplay(server_.display().c_str());
    if (display == nullptr) {
        return false;
    }
    const bool result = use(display, std::stoul(window_));
    XCloseDisplay(display);
    return result;
}

bool GameProcess::readWindowImage(Image* image, double bottomShare) {
    return withWindow([image, bottomShare](Display* display, unsigned long window) {
        return readImage(display, window, image, bottomShare);
    });
}

bool GameProcess::readImage(Display* display, unsigned long window, Image* image,
                            double bottomShare) {
    XWindowAttributes attributes;
    bool read = false;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.width > 0 &&
        attributes.height > 0) {
        // Rounds to whole rows and keeps at least one: a height of 720 and a share of 0.25 give
        // 180 rows, read from y = 540 down.
        const int rows = std::clamp(static_cast<int>(attributes.height * bottomShare + 0.5), 1,
                                    attributes.height);
        XImage* pixels = XGetImage(display, window, 0, attributes.height - rows,
                                   static_cast<unsigned>(attributes.width),
                                   static_cast<unsigned>(rows), AllPlanes, ZPixmap);
        if (pixels != nullptr) {
            image->width = pixels->width;
            image->height = pixels->height;
            // Lets a caller reuse one Image for several reads without the pixels piling up.
            image->rgb.clear();
            image->rgb.reserve(static_cast<size_t>(pixels->width) * pixels->height * 3);
            for (int y = 0; y < pixels->height; y++) {
                for (int x = 0; x < pixels->width; x++) {
                    const unsigned long pixel = XGetPixel(pixels, x, y);
                    // The casts keep the low byte, so 0x123456 is stored as 0x12, 0x34, 0x56.
                    image->rgb.push_back(static_cast<uint8_t>(pixel >> 16));
                    image->rgb.push_back(static_cast<uint8_t>(pixel >> 8));
                    image->rgb.push_back(static_cast<uint8_t>(pixel));
                }
            }
            XDestroyImage(pixels);
            read = true;
        }
    }
    return read;
}

// Searches everything written since the start, so text that came before this call counts too.
bool GameProcess::waitForOutput(const std::string& text, double timeoutSeconds) {
    const double deadline = monotonicSeconds() + timeoutSeconds;
    do {
        if (output().find(text) != std::string::npos) {
            return true;
        }
        usleep(100000);
    } while (monotonicSeconds() < deadline);
    return false;
}

std::string GameProcess::output() const {
    return readFile(scratch_ / "stdout.txt");
}

std::string GameProcess::errors() const {
    return readFile(scratch_ / "stderr.txt");
}

void GameProcess::killGame() {
    if (gamePid_ > 0) {
        kill(gamePid_, SIGKILL);
        waitpid(gamePid_, nullptr, 0);
        gamePid_ = 0;
    }
    // The id belongs to the window that went with the program; a new start needs waitForWindow()
    // again.
    window_.clear();
}

// For kill(), 0 and negative numbers mean groups of processes, hence the check.
bool GameProcess::sendSignal(int number) {
    return gamePid_ > 0 && kill(gamePid_, number) == 0;
}

// Expects a program that was started and not yet waited for.
int GameProcess::waitForExit(double timeoutSeconds) {
    const double deadline = monotonicSeconds() + timeoutSeconds;
    do {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the program still runs.
        if (waitpid(gamePid_, &status, WNOHANG) == gamePid_) {
            gamePid_ = 0;
            // A program ended by signal 11 gives endingSignal_ 11 and the result -1.
            endingSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(100000);
    } while (monotonicSeconds() < deadline);
    // SIGKILL cannot be caught, so the blocking wait below comes to an end.
    kill(gamePid_, SIGKILL);
    waitpid(gamePid_, nullptr, 0);
    gamePid_ = 0;
    return -1;
}
