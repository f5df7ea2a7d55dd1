#include <GL/glew.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "app/StartUp.h"
#include "app/WindowIcon.h"
#include "audio/AudioManager.h"
#include "framework/Ranrot.h"
#include "framework/ResourceFolder.h"
#include "framework/ScreenManager.h"
#include "game/capture/ScreenshotTaker.h"
#include "game/screens/ChooseClassState.h"
#include "game/screens/ConfigureControlsState.h"
#include "game/screens/GameSession.h"
#include "game/screens/GameplayState.h"
#include "game/screens/InstructionsState.h"
#include "game/screens/PreferencesState.h"
#include "game/screens/RecordsState.h"
#include "game/screens/SplashScreenState.h"
#include "game/screens/WinGameState.h"
#include "graphics/BitmapImage.h"
#include "graphics/PNGImageIO.h"
#include "shell/Gamepad.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

// Textures every room and menu shares, loaded once for the whole run.
const char* const PRELOADED_TEXTURES[] = {
    "textures/apple.json",        "textures/cloud.json",       "textures/door.json",
    "textures/door_crystal.json", "textures/gem.json",         "textures/rainbow.json",
    "textures/staircase.json",    "textures/key_symbols.json",
};

// `path` made absolute against the current directory; empty for none.
std::string startingDirectoryPath(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return "";
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string(path) : absolute.string();
}

void shutdownAudio() {
    AudioManager::globalShutdown();
}

// The font's picture, by far the largest one, is decoded on a thread of its own while the window
// and the GL driver are being set up; the splash menu waits only for the rest of the font.
const char* const FONT_IMAGE = "fonts/font.png";
std::future<std::unique_ptr<BitmapImage>> fontImage;

ScreenshotTaker* screenshots = nullptr;
GameSession* startingSession = nullptr;

// What the splash menu does not need to show itself: the textures the rooms share, the sounds and
// the sound output, and the gamepads. Loaded once the menu is on screen, before the first input is
// handled.
void loadWhatTheMenuDoesNotShow() {
    for (const char* texture : PRELOADED_TEXTURES) {
        startingSession->resourceManager->referenceResource("texture", texture);
    }
    AudioManager::globalInit(startingSession->audioHost());
    std::atexit(shutdownAudio);
    // The music is decoded a second ahead of the playhead on the main thread, on every screen,
    // whether it draws all the time (a game) or only when something changes (the menus).
    Shell::setTimer(
        0.1, true, [](unsigned, void*) { AudioManager::singleThreadStreamMusic(); }, nullptr);
    Target::startGamepads(Target::gamepadDeviceAccess);
    // A pad this user may not read is said on the menu as well.
    for (std::string& notice : Gamepad::takeNotices()) {
        startingSession->notices.push_back(std::move(notice));
    }
    // The menu on screen starts its music on its next frame, now that there is sound (and shows
    // the notices).
    Shell::redisplay();
}

// The window's frame: the current screen, with screenshots and their message around it. The first
// one is put on screen here at once, and the rest of the game loaded behind it.
bool drawWindowFrame() {
    screenshots->drawFrame();
    if (startingSession == nullptr) {
        return true;
    }
    Shell::swapBuffers();
    glFinish();
    loadWhatTheMenuDoesNotShow();
    startingSession = nullptr;
    return false;
}

// With DRIFTMOOR_EXIT_AFTER_FIRST_FRAME set in the environment the game ends once its first frame
// (the splash menu) is on screen, after printing when that was on the monotonic clock, the clock
// of CLOCK_MONOTONIC: the install check starts the game this way. The time is taken once the swap
// has completed, so it is when the player sees the frame.
bool drawFirstFrameAndExit() {
    screenshots->drawFrame();
    Shell::swapBuffers();
    glFinish();
    std::printf("First frame drawn at %.6f\n", Shell::getCurrentTime());
    std::fflush(stdout);
    std::exit(0);
}

// Everything made here lives as long as the process: it is never destroyed, so nothing is torn
// down at exit while the window and its GL context may already be gone, and whatever it holds
// (the shared textures, the font) stays reachable to the end instead of looking leaked.
struct Game {
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ScreenManager> screenManager;
    std::unique_ptr<SplashScreenState> splash;
    std::unique_ptr<ChooseClassState> chooseClass;
    std::unique_ptr<InstructionsState> instructions;
    std::unique_ptr<PreferencesState> preferences;
    std::unique_ptr<ConfigureControlsState> configureControls;
    std::unique_ptr<GameplayState> gameplay;
    std::unique_ptr<WinGameState> win;
    std::unique_ptr<RecordsState> records;
    std::unique_ptr<ScreenshotTaker> screenshots;
};

Game& theGame() {
    static Game& game = *new Game;
    return game;
}

}  // namespace

bool StartUp::wantsSmoothing() {
    // The preferences are read now, before the window is made, which is when smoothing is chosen.
    Game& game = theGame();
    if (!game.session) {
        game.session = GameSession::create();
    }
    return Settings::wantsMultisampling(game.session->smoothing(), Shell::rendererIsAccelerated());
}

bool StartUp::findResources() {
    const ResourceFolder::Lookup lookup =
        ResourceFolder::findForThisProcess(GameplayState::DUNGEON_NAME);
    if (!lookup.found()) {
        std::fprintf(stderr, "%s\n", lookup.notFoundMessage().c_str());
        return false;
    }
    if (!lookup.warning.empty()) {
        std::fprintf(stderr, "%s\n", lookup.warning.c_str());
    }
    Shell::setResourcePath(lookup.folder.string());
    const std::string fontImagePath = (lookup.folder / FONT_IMAGE).string();
    fontImage = std::async(std::launch::async, [fontImagePath] {
        return PNGImageIO::loadPNGFile(fontImagePath, PIXEL_FORMAT_NATIVE, true);
    });
    return true;
}

void StartUp::init(int, char**) {
    // Something in the window at once, before anything is loaded: an empty frame in the splash
    // menu's background colour instead of whatever the window showed when it was mapped.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Shell::swapBuffers();

    sdrand(static_cast<uint32_t>(std::time(nullptr)));
    stirrand(50);

    // The paths of the command line mean what they meant where the game was started.
    const std::string recordPath = startingDirectoryPath(Target::recordInputToFile);
    const std::string playbackPath = startingDirectoryPath(Target::playInputFromFile);
    const std::string exportPath = startingDirectoryPath(Target::exportPlaybackToDirectory);

    Shell::setWindowIcon(WindowIcon::load(Shell::getResourcePath()));

    // Every resource name from here on is relative to the resource folder. A failure is not
    // reported here: the loads then fail with their own messages.
    [[maybe_unused]] const int changed = chdir(Shell::getResourcePath());

    Game& game = theGame();
    if (!game.session) {
        game.session = GameSession::create();
    }
    GameSession& session = *game.session;
    session.launch.speed = Target::speed;
    session.launch.debugMode = Target::debugMode;
    session.launch.skipFrames = Target::skipFrames;
    session.launch.recordInputToFile = recordPath;
    if (!playbackPath.empty() && session.loadInputSession(playbackPath)) {
        std::printf("Input will be played back from \"%s\"\n", Target::playInputFromFile);
        std::fflush(stdout);
    }
    session.launch.exportPlaybackToDirectory = exportPath;

    // The decoded picture is lent to the font's texture while it loads, then given back.
    const bool fontImageLent = fontImage.valid() && [&] {
        std::unique_ptr<BitmapImage> image = fontImage.get();
        if (image == nullptr) {
            return false;
        }
        session.resourceManager->addResource("png_flip", FONT_IMAGE, image.release());
        return true;
    }();
    session.resourceManager->referenceResource("bitmapfont", "font.json");
    if (fontImageLent) {
        session.resourceManager->releaseResource("png_flip", FONT_IMAGE);
    }

    game.screenManager = ScreenManager::create();
    ScreenManager& manager = *game.screenManager;
    Target::screenManager = &manager;
    session.watchGamepads(manager.eventDispatcher);
    game.splash = SplashScreenState::create(&session);
    game.chooseClass = ChooseClassState::create(&session);
    game.instructions = InstructionsState::create(&session);
    game.preferences = PreferencesState::create(&session);
    game.configureControls = ConfigureControlsState::create(&session);
    game.gameplay = GameplayState::create(&session);
    game.win = WinGameState::create(&session);
    game.records = RecordsState::create(&session);
    Screen* splash = game.splash.get();
    Screen* chooseClass = game.chooseClass.get();
    Screen* instructions = game.instructions.get();
    Screen* preferences = game.preferences.get();
    Screen* configureControls = game.configureControls.get();
    Screen* gameplay = game.gameplay.get();
    Screen* win = game.win.get();
    Screen* records = game.records.get();
    for (Screen* screen : {splash, chooseClass, instructions, preferences, configureControls,
                           gameplay, win, records}) {
        manager.addScreen(screen);
    }

    const struct {
        Screen* from;
        Screen* to;
        const char* name;
    } transitions[] = {
        {splash, chooseClass, "start_game"},
        {splash, gameplay, "start_playback"},
        {splash, instructions, "instructions"},
        {splash, preferences, "preferences"},
        {splash, gameplay, "continue_game"},
        {splash, records, "records"},
        {records, splash, "back"},
        {records, gameplay, "start_playback"},
        {chooseClass, gameplay, "continue"},
        {chooseClass, splash, "back"},
        {chooseClass, instructions, "instructions"},
        {instructions, splash, "back"},
        {instructions, gameplay, "start_game"},
        {instructions, chooseClass, "choose_class"},
        {gameplay, splash, "game_over"},
        {gameplay, win, "win"},
        {preferences, configureControls, "configure_controls"},
        {preferences, splash, "done"},
        {configureControls, preferences, "done"},
        {win, splash, "done"},
    };
    for (const auto& transition : transitions) {
        manager.addTransition(transition.from, transition.to, transition.name);
    }

    // A window closed or a signal ends the game in progress as "End game" does.
    Shell::setBeforeQuit([gameplay = game.gameplay.get()] { gameplay->endRunBeforeQuit(); });
    game.screenshots = std::make_unique<ScreenshotTaker>(&manager, session.resourceManager.get());
    screenshots = game.screenshots.get();
    session.showNotice = [](const std::string& text) { screenshots->showNotice(text); };
    startingSession = &session;
    Shell::drawFunc(&drawWindowFrame);

    manager.setScreen(splash);
    if (std::getenv("DRIFTMOOR_EXIT_AFTER_FIRST_FRAME") != nullptr) {
        Shell::drawFunc(&drawFirstFrameAndExit);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (session.preferenceIsTrue(Settings::FULLSCREEN)) {
        Shell::enterFullScreen(Shell::getDisplayIndexFromWindow());
    }
    Shell::mainLoop();
}

ProgramEntry::GameStartUp StartUp::gameStartUp() {
    ProgramEntry::GameStartUp startUp;
    startUp.findResources = findResources;
    startUp.wantsSmoothing = wantsSmoothing;
    startUp.init = init;
    return startUp;
}
