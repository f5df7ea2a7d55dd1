// The game as a player meets it, at 1920 × 1080 on the X display (run under
// xvfb-run -a -s "-screen 0 1920x1080x24", from the repository root, with the game built beside
// the benchmarks):
//
// - Start-up: from launching the game program until its window first shows anything but black on
//   the X server (the splash menu), seen from outside through the server's damage events.
//   Baseline: launching a program that only opens a window like the game's and shows one frame
//   cleared to grey, the share of start-up that the X server, GLX and the GL driver take whatever
//   the game does. Counter "ms" per launch; "vs_bare_window" the ratio.
// - Gameplay screen: frames per second of the real gameplay screen playing back the speedster
//   session in the window, through the shell's loop and buffer swaps, with the window smoothed
//   (multisampled) as the preference "on" asks and as the default "auto" makes it here. Baseline:
//   clearing and swapping the smoothed window. Counters "fps", "vs_clear_and_swap" and, for
//   "auto", "vs_smoothing_on".
// - Export: frames per second of a playback export (full HD frames drawn off screen, read back
//   and written as PNG, and the audio), with the PNG encoding on a second thread and, as the
//   baseline, on the drawing thread. Counters "fps" and "vs_one_thread".
// - PNG encoding of one exported frame, with libpng's standard settings (the baseline) and the
//   quick ones exports use. Counters "fps" and "vs_standard".
// - Resident memory (VmRSS) of the game program on the splash menu and after 30 s of playing
//   back the speedster session. Baseline: the bare-window program once it has drawn its frame.
//   Counters "MiB" and "above_bare_window_MiB".
//
// The machine is shared: read the ratios, which are measured in the same run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/IOUtilities.h"
#include "framework/ScreenManager.h"
#include "game/runs/RunArchive.h"
#include "game/runs/RunRecord.h"
#include "game/runs/RunRecords.h"
#include "game/runs/RunTrace.h"
#include "game/screens/GameSession.h"
#include "game/screens/GameplayState.h"
#include "graphics/GLGraphics.h"
#include "graphics/PNGImageIO.h"
#include "input/InputSession.h"
#include "shell/GLXShellConfiguration.h"
#include "shell/Shell.h"
#include "shell/Target.h"
// X11 names its atom and screen types as the game names its own; here they go by other names.
#define Atom X11Atom
#define Screen X11Screen
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#undef Screen
#undef Atom

namespace {

// Makes this program the baseline: a window like the game's with one frame cleared to grey,
// which then stays until it is ended.
constexpr const char* BARE_WINDOW_SWITCH = "--bare-window";
constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;

std::filesystem::path buildFolder() {
    // The benchmarks live in <build>/bench, the game in <build>.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The game's window, multisampled as the smoothing preference "on" asks, or as "auto" (the
// default) gives on this display.
GLXShellConfiguration gameWindow(Settings::Smoothing smoothing = Settings::Smoothing::AUTO) {
    GLXShellConfiguration configuration;
    configuration.windowX = 0;
    configuration.windowY = 0;
    configuration.windowWidth = WIDTH;
    configuration.windowHeight = HEIGHT;
    configuration.windowTitle = "Driftmoor";
    configuration.multisample =
        Settings::wantsMultisampling(smoothing, Shell::rendererIsAccelerated());
    configuration.samples = 4;
    return configuration;
}

// The baseline program: a window like the game's and one frame cleared to grey (not black, so
// that it shows on screen as content), then it waits to be ended.
int drawOneBareFrame() {
    if (!Shell::openDisplay() || !Shell::createWindow(gameWindow())) {
        return 1;
    }
    GLGraphics::init(0);
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Shell::swapBuffers();
    glFinish();
    std::printf("First frame drawn at %.6f\n", Shell::getCurrentTime());
    std::fflush(stdout);
    for (;;) {
        pause();
    }
}

// The folder the benchmarks were started in (the repository root); the gameplay benchmarks move
// into its Resources.
std::filesystem::path startFolder;

// A program started in the repository root with a home folder of its own, its standard output
// read through a pipe; ended (SIGKILL) and waited for when it goes out of scope.
class LaunchedProgram {
  public:
    LaunchedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments)
        : home_(std::filesystem::temp_directory_path() /
                ("driftmoor_bench_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(home_ / ".config");
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            setenv("HOME", home_.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            if (chdir(startFolder.c_str()) != 0) {
                _exit(126);
            }
            std::vector<char*> argv = {const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        output_ = fds[0];
    }
    ~LaunchedProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) {
            close(output_);
        }
        std::filesystem::remove_all(home_);
    }
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    // Waits (at most 60 s) until the output holds `text`.
    bool waitForOutput(const char* text) {
        std::string output;
        const double deadline = Shell::getCurrentTime() + 60.0;
        char buffer[256];
        while (output.find(text) == std::string::npos && Shell::getCurrentTime() < deadline) {
            const ssize_t count = read(output_, buffer, sizeof buffer);
            if (count <= 0) {
                return false;
            }
            output.append(buffer, static_cast<size_t>(count));
        }
        return output.find(text) != std::string::npos;
    }

    // VmRSS in MiB, or a negative number when the program is gone.
    double residentMiB() const {
        FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        if (status == nullptr) {
            return -1.0;
        }
        char line[256];
        double kiB = -1.0;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "VmRSS: %lf kB", &kiB) == 1) {
                break;
            }
        }
        std::fclose(status);
        return kiB < 0.0 ? -1.0 : kiB / 1024.0;
    }

    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    pid_t pid() const { return pid_; }

  private:
    std::filesystem::path home_;
    pid_t pid_ = -1;
    int output_ = -1;
};

// Nothing but a message on standard error for the X errors of windows that go away while they
// are looked at.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Whether any pixel of `window` is not black.
bool showsContent(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    bool found = false;
    for (int y = 0; y < image->height && !found; y++) {
        if (image->bits_per_pixel == 32) {
            const char* row = image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
            for (int x = 0; x < image->width && !found; x++) {
                uint32_t pixel;
                std::memcpy(&pixel, row + 4 * x, 4);
                found = (pixel & 0xFFFFFF) != 0;
            }
        } else {
            for (int x = 0; x < image->width && !found; x++) {
                found = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

// Launches `program` and returns the seconds from the launch until its top-level window first
// shows anything but black on the X server, or a negative number when it shows nothing within
// 60 s. The X server reports every change to the window's pixels (a damage event); each one is
// looked at as it arrives.
double timeFirstContent(Display* display, const std::filesystem::path& program,
                        const std::vector<std::string>& arguments) {
    int damageEvents = 0;
    int damageErrors = 0;
    if (!XDamageQueryExtension(display, &damageEvents, &damageErrors)) {
        return -1.0;
    }
    XErrorHandler previousHandler = XSetErrorHandler(&ignoreXError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    const double launched = Shell::getCurrentTime();
    LaunchedProgram launchedProgram(program, arguments);
    Window window = 0;
    Damage damage = 0;
    double seconds = -1.0;
    while (seconds < 0.0 && Shell::getCurrentTime() < launched + 60.0 &&
           launchedProgram.running()) {
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (XPending(display) == 0) {
            poll(&connection, 1, 5);
        }
        while (seconds < 0.0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && window == 0) {
                window = event.xcreatewindow.window;
                damage = XDamageCreate(display, window, XDamageReportNonEmpty);
            } else if (event.type == damageEvents + XDamageNotify) {
                XDamageSubtract(display, damage, None, None);
                if (showsContent(display, window)) {
                    seconds = Shell::getCurrentTime() - launched;
                }
            }
        }
    }
    if (damage != 0) {
        XDamageDestroy(display, damage);
    }
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    XSetErrorHandler(previousHandler);
    return seconds;
}

double bareWindowStartUp = 0.0;

void runStartUp(benchmark::State& state, const std::filesystem::path& program,
                const std::vector<std::string>& arguments, double* remember) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        const double seconds = timeFirstContent(display, program, arguments);
        if (seconds < 0.0) {
            state.SkipWithError(("nothing on screen from " + program.string()).c_str());
            XCloseDisplay(display);
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    XCloseDisplay(display);
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["ms"] = mean * 1000.0;
    if (remember != nullptr) {
        *remember = mean;
    } else if (bareWindowStartUp > 0.0) {
        state.counters["vs_bare_window"] = mean / bareWindowStartUp;
    }
}

void BM_StartUp_Baseline_BareWindow(benchmark::State& state) {
    runStartUp(state, std::filesystem::read_symlink("/proc/self/exe"), {BARE_WINDOW_SWITCH},
               &bareWindowStartUp);
}
BENCHMARK(BM_StartUp_Baseline_BareWindow)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartUp_SplashMenu(benchmark::State& state) {
    runStartUp(state, buildFolder() / "driftmoor", {}, nullptr);
}
BENCHMARK(BM_StartUp_SplashMenu)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The game's window, GL and session, made once in this process: a window like the game's, a
// session reading the repository's Resources with a home folder of its own, and a screen
// manager whose current screen draws on every shell pass.
struct Game {
    std::filesystem::path home;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ScreenManager> manager;
    std::unique_ptr<GameplayState> gameplay;
    Screen elsewhere;
    bool ready = false;
    unsigned framesDrawn = 0;

    // The game with its window smoothed as `smoothing` asks (at first "on"; then as it is when
    // not said); a window smoothed otherwise is closed and made again, with a new session (the
    // old context's textures went with it).
    static Game& shared(std::optional<Settings::Smoothing> smoothing = std::nullopt) {
        static Game game;
        if (!game.opened) {
            game.open(smoothing.value_or(Settings::Smoothing::ON));
        } else if (smoothing && *smoothing != game.smoothing) {
            game.open(*smoothing);
        }
        return game;
    }

    Settings::Smoothing smoothing = Settings::Smoothing::ON;
    bool opened = false;

    void open(Settings::Smoothing wanted) {
        if (opened) {
            Target::screenManager = nullptr;
            gameplay.reset();
            manager.reset();
            session.reset();
            Shell::closeWindow();
        }
        opened = true;
        ready = false;
        smoothing = wanted;
        if (!Shell::openDisplay() || !Shell::createWindow(gameWindow(smoothing))) {
            return;
        }
        GLGraphics::init(0);
        if (home.empty()) {
            home = std::filesystem::temp_directory_path() /
                   ("driftmoor_bench_" + std::to_string(getpid()));
            std::filesystem::create_directories(home / ".config");
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DATA_HOME");
            std::error_code error;
            std::filesystem::current_path("Resources", error);
            if (error) {
                return;
            }
        }
        session = GameSession::create();
        // The frame as a player racing their best sees it: the timer, and the best run's ghost.
        session->setBooleanPreference(Settings::SHOW_TIMER, true);
        session->setBooleanPreference(Settings::SHOW_GHOST, true);
        keepBestRunForTheGhost();
        manager = ScreenManager::create();
        gameplay = GameplayState::create(session.get());
        manager->addScreen(&elsewhere);
        manager->addScreen(gameplay.get());
        manager->setScreen(&elsewhere);
        Target::screenManager = manager.get();
        Shell::drawFunc([] {
            Game::shared().framesDrawn++;
            return Target::draw();
        });
        ready = true;
    }
    ~Game() {
        if (!home.empty()) {
            std::filesystem::remove_all(home);
        }
    }

    // The session played back: the speedster's, or with `lastStep` its records before that step
    // and a last one in it ("up" pressed and released), where an export then stops.
    bool playBack(uint32_t lastStep = 0) {
        auto playback =
            InputSession::loadFile("../tests/fixtures/sessions/speedster.session", nullptr);
        if (playback == nullptr) {
            return false;
        }
        if (lastStep > 0) {
            uint32_t at = 0;
            size_t kept = 0;
            while (kept < playback->events.size() &&
                   at + playback->events[kept].stepDelta < lastStep) {
                at += playback->events[kept].stepDelta;
                kept++;
            }
            playback->events.resize(kept);
            uint32_t up = 0;
            while (up < playback->actions.size() &&
                   !(playback->actions[up] == Atom::fromString("up"))) {
                up++;
            }
            if (up == playback->actions.size()) {
                return false;
            }
            playback->events.push_back({lastStep - at, up});
            playback->events.push_back({0, up});
        }
        session->launch.inputSession = std::move(playback);
        session->playerClass = 4;
        return true;
    }

    // A best speedster run whose ghost goes through the rooms as the speedster session does.
    static void keepBestRunForTheGhost() {
        std::optional<std::vector<uint8_t>> text =
            readFileSimple("../tests/fixtures/sessions/speedster.record.json");
        std::optional<RunRecord> record =
            text ? RunRecord::fromJSON(std::string(text->begin(), text->end())) : std::nullopt;
        if (!record) {
            return;
        }
        record->dungeonDigest = RunRecord::digestOfDungeon(GameplayState::DUNGEON_NAME);
        const RunArchive archive = RunArchive::forThisUser();
        RunRecords records;
        records.add("best", *record);
        RunTrace trace;
        size_t room = 0;
        for (uint32_t step = 0; step < record->steps; step += RunTrace::STEPS_PER_SAMPLE) {
            while (room + 1 < record->rooms.size() && record->rooms[room + 1].step <= step) {
                room++;
            }
            trace.add(step, record->rooms[room].room, 0, 10.0f, 7.0f);
        }
        const std::vector<uint8_t> bytes = trace.toBytes();
        if (archive.prepare() != 0 || records.save(archive.recordsPath()) != 0 ||
            !writeFileSimple(archive.tracePath("best"), bytes.data(), bytes.size())) {
            std::fprintf(stderr, "Warning: no ghost for the gameplay benchmark\n");
        }
    }

    // One pass of the shell's loop after another until the next frame is drawn and swapped.
    void drawFrame() {
        const unsigned before = framesDrawn;
        while (framesDrawn == before) {
            Shell::runLoopPass(false);
        }
    }
};

double clearAndSwapFramesPerSecond = 0.0;

// Counter "fps", and the ratio to `baseline` when one was measured; or remembers the figure as
// the baseline.
void reportFramesPerSecond(benchmark::State& state, double frames, double seconds, double* remember,
                           double baseline, const char* ratioName) {
    const double fps = frames / seconds;
    state.counters["fps"] = fps;
    if (remember != nullptr) {
        *remember = fps;
    } else if (baseline > 0.0) {
        state.counters[ratioName] = fps / baseline;
    }
}

void BM_GameplayScreen_Baseline_ClearAndSwap(benchmark::State& state) {
    Game& game = Game::shared();
    if (!game.ready) {
        state.SkipWithError("no window (run under xvfb-run from the repository root)");
        return;
    }
    const double started = Shell::getCurrentTime();
    for (auto _ : state) {
        Shell::redisplay();
        game.drawFrame();
        glFinish();
    }
    reportFramesPerSecond(state, static_cast<double>(state.iterations()),
                          Shell::getCurrentTime() - started, &clearAndSwapFramesPerSecond, 0.0,
                          nullptr);
}
BENCHMARK(BM_GameplayScreen_Baseline_ClearAndSwap)->MinTime(3.0)->UseRealTime();

double smoothedPlaybackFramesPerSecond = 0.0;

// The gameplay screen playing back in a window smoothed as `smoothing` asks.
void runPlayback(benchmark::State& state, Settings::Smoothing smoothing) {
    Game& game = Game::shared(smoothing);
    if (!game.ready || !game.playBack()) {
        state.SkipWithError("no window or session (run under xvfb-run from the repository root)");
        return;
    }
    game.session->launch.exportPlaybackToDirectory.clear();
    game.manager->setScreen(game.gameplay.get());
    // Into the dungeon's first rooms before measuring.
    for (int frame = 0; frame < 30; frame++) {
        game.drawFrame();
    }
    const double started = Shell::getCurrentTime();
    for (auto _ : state) {
        game.drawFrame();
        glFinish();
    }
    const double seconds = Shell::getCurrentTime() - started;
    game.manager->setScreen(&game.elsewhere);
    reportFramesPerSecond(state, static_cast<double>(state.iterations()), seconds, nullptr,
                          clearAndSwapFramesPerSecond, "vs_clear_and_swap");
    if (smoothing == Settings::Smoothing::ON) {
        smoothedPlaybackFramesPerSecond = state.counters["fps"];
    } else if (smoothedPlaybackFramesPerSecond > 0.0) {
        state.counters["vs_smoothing_on"] = state.counters["fps"] / smoothedPlaybackFramesPerSecond;
    }
}

// The window multisampled four times, as the smoothing preference "on" asks (and as every window
// was before the preference).
void BM_GameplayScreen_Playback_SmoothingOn(benchmark::State& state) {
    runPlayback(state, Settings::Smoothing::ON);
}
BENCHMARK(BM_GameplayScreen_Playback_SmoothingOn)->MinTime(5.0)->UseRealTime();

// The window as the default "auto" makes it on this display: without multisampling on a software
// renderer. Counter "vs_smoothing_on": the ratio to the figure above.
void BM_GameplayScreen_Playback(benchmark::State& state) {
    runPlayback(state, Settings::Smoothing::AUTO);
}
BENCHMARK(BM_GameplayScreen_Playback)->MinTime(5.0)->UseRealTime();

constexpr uint32_t EXPORTED_FRAMES = 60;
double oneThreadExportFramesPerSecond = 0.0;

void runExport(benchmark::State& state, bool encoderThread, double* remember) {
    Game& game = Game::shared();
    // The last record falls in the frame's second step.
    if (!game.ready || !game.playBack(EXPORTED_FRAMES * 2 - 1)) {
        state.SkipWithError("no window or session (run under xvfb-run from the repository root)");
        return;
    }
    const std::filesystem::path folder = game.home / "export";
    game.session->launch.exportPlaybackToDirectory = folder.string();
    game.session->launch.exportEncoderThread = encoderThread;
    double seconds = 0.0;
    for (auto _ : state) {
        // The progress lines are not wanted here.
        std::fflush(stdout);
        const int savedOutput = dup(STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        const double started = Shell::getCurrentTime();
        game.manager->setScreen(game.gameplay.get());  // runs the whole export
        seconds += Shell::getCurrentTime() - started;
        std::fflush(stdout);
        dup2(savedOutput, STDOUT_FILENO);
        close(savedOutput);
        close(quiet);
        game.manager->setScreen(&game.elsewhere);
    }
    game.session->launch.exportPlaybackToDirectory.clear();
    if (!std::filesystem::exists(folder / ("frame" + std::to_string(EXPORTED_FRAMES) + ".png"))) {
        state.SkipWithError("the export wrote fewer frames than expected");
        return;
    }
    reportFramesPerSecond(state, EXPORTED_FRAMES * static_cast<double>(state.iterations()), seconds,
                          remember, oneThreadExportFramesPerSecond, "vs_one_thread");
}

void BM_Export_Baseline_OneThread(benchmark::State& state) {
    runExport(state, false, &oneThreadExportFramesPerSecond);
}
BENCHMARK(BM_Export_Baseline_OneThread)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Export_EncoderThread(benchmark::State& state) {
    runExport(state, true, nullptr);
}
BENCHMARK(BM_Export_EncoderThread)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

double standardEncodingFramesPerSecond = 0.0;

void runEncoding(benchmark::State& state, PNGImageIO::Compression compression, double* remember) {
    Game& game = Game::shared();
    const std::filesystem::path frame = game.home / "export" / "frame30.png";
    auto image = PNGImageIO::loadPNGFile(frame, PIXEL_FORMAT_RGB, true);
    if (image == nullptr) {
        state.SkipWithError("no exported frame to encode (the export benchmarks make it)");
        return;
    }
    const double started = Shell::getCurrentTime();
    size_t bytes = 0;
    for (auto _ : state) {
        auto data = PNGImageIO::writePNGData(*image, PIXEL_FORMAT_NATIVE, true, compression);
        bytes = data ? data->size() : 0;
    }
    const double seconds = Shell::getCurrentTime() - started;
    state.counters["kB"] = static_cast<double>(bytes) / 1000.0;
    reportFramesPerSecond(state, static_cast<double>(state.iterations()), seconds, remember,
                          standardEncodingFramesPerSecond, "vs_standard");
}

void BM_PNGEncoding_Baseline_Standard(benchmark::State& state) {
    runEncoding(state, PNGImageIO::Compression::STANDARD, &standardEncodingFramesPerSecond);
}
BENCHMARK(BM_PNGEncoding_Baseline_Standard)->MinTime(2.0)->UseRealTime();

void BM_PNGEncoding_Fast(benchmark::State& state) {
    runEncoding(state, PNGImageIO::Compression::FAST, nullptr);
}
BENCHMARK(BM_PNGEncoding_Fast)->MinTime(2.0)->UseRealTime();

// Resident memory

// The top-level window titled "Driftmoor" on `display`, or 0.
Window gameWindowOn(Display* display) {
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned index = 0; index < count && found == 0; index++) {
            char* name = nullptr;
            if (XFetchName(display, children[index], &name) && name != nullptr &&
                std::strcmp(name, "Driftmoor") == 0) {
                found = children[index];
            }
            XFree(name);
        }
        XFree(children);
    }
    return found;
}

// Presses and releases Return in `window`.
void pressReturn(Display* display, Window window) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event = {};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
        event.xkey.same_screen = True;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
}

double bareWindowMiB = 0.0;

void reportMiB(benchmark::State& state, const char* name, double mib) {
    state.counters[name] = mib;
    if (bareWindowMiB > 0.0) {
        state.counters[std::string("above_bare_window_") + name] = mib - bareWindowMiB;
    }
}

void BM_Memory_Baseline_BareWindow(benchmark::State& state) {
    for (auto _ : state) {
        LaunchedProgram bare(std::filesystem::read_symlink("/proc/self/exe"), {BARE_WINDOW_SWITCH});
        if (!bare.waitForOutput("First frame drawn at ")) {
            state.SkipWithError("the bare window drew no frame (run under xvfb-run)");
            return;
        }
        usleep(1000000);
        bareWindowMiB = bare.residentMiB();
    }
    state.counters["MiB"] = bareWindowMiB;
}
BENCHMARK(BM_Memory_Baseline_BareWindow)->Iterations(1)->Unit(benchmark::kSecond);

// The splash menu 3 s after the window appeared, then 30 s into the speedster session's
// playback.
void BM_Memory_SplashThenPlayback(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    const std::string session =
        (startFolder / "tests/fixtures/sessions/speedster.session").string();
    for (auto _ : state) {
        LaunchedProgram game(buildFolder() / "driftmoor", {"-playback", session});
        Window window = 0;
        const double deadline = Shell::getCurrentTime() + 60.0;
        while (window == 0 && game.running() && Shell::getCurrentTime() < deadline) {
            usleep(50000);
            window = gameWindowOn(display);
        }
        if (window == 0) {
            state.SkipWithError("the game showed no window (run from the repository root)");
            break;
        }
        usleep(3000000);
        reportMiB(state, "splash_MiB", game.residentMiB());
        pressReturn(display, window);
        usleep(30000000);
        if (!game.running()) {
            state.SkipWithError("the game ended during the playback");
            break;
        }
        reportMiB(state, "playing_MiB", game.residentMiB());
    }
    XCloseDisplay(display);
}
BENCHMARK(BM_Memory_SplashThenPlayback)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], BARE_WINDOW_SWITCH) == 0) {
        return drawOneBareFrame();
    }
    startFolder = std::filesystem::current_path();
    // A connection held for the whole run, so that the X server does not reset each time a
    // launched game closes the last other one.
    Display* keeper = XOpenDisplay(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (keeper != nullptr) {
        XCloseDisplay(keeper);
    }
    return 0;
}
