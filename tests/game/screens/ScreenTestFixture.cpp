/*
 * Sets up what a screen needs to run in a test, then drives it only through events sent to the
 * screen manager's dispatcher. SetUp changes process-wide state (HOME, the working folder, the
 * mixer and the static screen manager pointer), and TearDown puts it back after the screen has
 * been deactivated. Results are read back from the drawn pixels, from which placeholder screen is
 * current, from warnings on standard error and from the preferences file.
 */
#include "ScreenTestFixture.h"

#include "GameProcess.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/AudioManager.h"
#include "shell/Shell.h"
#include "shell/Target.h"

int countPixels(const OffscreenSurface& surface, int bottomRow, int topRow, Rgba color) {
    std::vector<uint8_t> pixels = surface.readPixels();
    int count = 0;
    // Rows outside the surface are dropped, so a range partly beyond the window counts what is
    // visible and an inverted one gives 0.
    for (int y = std::max(bottomRow, 0); y < std::min(topRow, surface.height); y++) {
        for (int x = 0; x < surface.width; x++) {
            const uint8_t* pixel = &pixels[(static_cast<size_t>(y) * surface.width + x) * 4];
            bool close = true;
            for (int channel = 0; channel < 3; channel++) {
                // Red, green and blue may each be off by up to 40 and alpha is ignored: for {255,
                // 128, 0}, a pixel of (220, 150, 30) counts and (255, 64, 64) does not.
                close = close && std::abs(pixel[channel] - color[channel]) <= 40;
            }
            count += close ? 1 : 0;
        }
    }
    return count;
}

void ScreenTest::SetUp() {
    REQUIRE_GL_SURFACE(surface);
    surface->resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    g_windowWidth = WINDOW_WIDTH;
    g_windowHeight = WINDOW_HEIGHT;

    const char* home = std::getenv("HOME");
    previousHome_ = home != nullptr ? home : "";
    // The process id and the test's name keep the homes of tests running side by side apart.
    home_ = std::filesystem::temp_directory_path() /
            ("screens-home-" + std::to_string(getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(home_ / ".config");
    setenv("HOME", home_.c_str(), 1);

    // The mixer reads its sound list from the working folder: give it an empty one.
    previousFolder_ = std::filesystem::current_path();
    std::ofstream(home_ / "sounds.json") << "{}";
    std::filesystem::current_path(home_);
    session = GameSession::create();
    // The menus' pictures these tests look at are the classic look's.
    session->setLook(ViewLook::CLASSIC);
    AudioManager::globalInit(session->audioHost(), false);
    // The folder moves to the shipped resources only once the mixer is initialised; earlier, it
    // would look for its sound list there.
    std::filesystem::current_path(std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources");

    manager = ScreenManager::create();
    Target::screenManager = manager.get();
}

void ScreenTest::TearDown() {
    // Without a surface there is no manager to leave and no saved folder to go back to.
    if (surface == nullptr) {
        return;
    }
    leaveCurrentScreen();
    // The manager lives on as a member until the fixture is destroyed, but the static pointer
    // would outlast it.
    Target::screenManager = nullptr;
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    AudioManager::globalShutdown();
    std::filesystem::current_path(previousFolder_);
    setenv("HOME", previousHome_.c_str(), 1);
    std::filesystem::remove_all(home_);
}

void ScreenTest::leaveCurrentScreen() {
    // The flag lets a test leave the screen early, say to look at the saved preferences, without
    // TearDown deactivating it a second time.
    if (!left_ && manager->currentScreen() != nullptr) {
        manager->currentScreen()->deactivate();
        left_ = true;
    }
}

void ScreenTest::showScreen(Screen* screen, std::initializer_list<const char*> transitions,
                            std::any handedOn) {
    manager->addScreen(screen);
    for (const char* name : transitions) {
        auto placeholder = std::make_unique<Placeholder>();
        placeholder->name = name;
        manager->addScreen(placeholder.get());
        manager->addTransition(screen, placeholder.get(), name);
        placeholders_.push_back(std::move(placeholder));
    }
    // The screen becomes current last, when every transition it could take already has a target.
    manager->setScreen(screen, std::move(handedOn));
}

std::string ScreenTest::transitionTaken() const {
    for (const auto& placeholder : placeholders_) {
        if (manager->currentScreen() == placeholder.get()) {
            return placeholder->name;
        }
    }
    return "";
}

// Relies on the mixer's warning for each sound it cannot find. Google Test allows one capture of
// standard error at a time, so `action` must not start another.
std::vector<std::string> ScreenTest::soundsDuring(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    std::istringstream lines(testing::internal::GetCapturedStderr());
    const std::string prefix = "Warning: Request to play sound \"";
    std::vector<std::string> sounds;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            // Takes the text between the prefix's opening quote and the next quote; without a
            // closing quote the rest of the line is taken.
            sounds.push_back(
                line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size()));
        }
    }
    return sounds;
}

void ScreenTest::dispatch(const char* eventName, void* eventData) {
    manager->eventDispatcher.dispatchEvent(Atom::fromString(eventName), eventData);
}

void ScreenTest::pressKey(uint32_t keyCode) {
    keyDown(keyCode);
    keyUp(keyCode);
}

void ScreenTest::keyDown(uint32_t keyCode) {
    KeyEventData key;
    key.keyCode = keyCode;
    dispatch("key_down", &key);
}

void ScreenTest::keyUp(uint32_t keyCode) {
    KeyEventData key;
    key.keyCode = keyCode;
    dispatch("key_up", &key);
}

void ScreenTest::click(float x, float y, uint32_t button) {
    MouseEventData mouse;
    mouse.button = button;
    mouse.x = x;
    mouse.y = y;
    dispatch("mouse_down", &mouse);
    dispatch("mouse_up", &mouse);
}

void ScreenTest::clickAtHeight(float y, uint32_t button) {
    // The height is turned over because window pixels count from the top: 1 gives 0, 0.5 gives 90
    // and -1 gives 360.
    click(WINDOW_WIDTH / 2.0f, (1.0f - y) / 2.0f * WINDOW_HEIGHT, button);
}

void ScreenTest::draw() {
    surface->resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    dispatch("draw");
}

std::string ScreenTest::readPreferencesFile() const {
    std::ifstream file(home_ / ".config" / "driftmoor_preferences.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void storeClassicLook(const std::filesystem::path& home) {
    const char* previous = std::getenv("HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("HOME", home.c_str(), 1);
    {
        // The inner scope ends the session while HOME still points at the given folder.
        std::unique_ptr<GameSession> session = GameSession::create();
        session->setLook(ViewLook::CLASSIC);
        session->savePreferences();
    }
    if (previous != nullptr) {
        setenv("HOME", saved.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}
