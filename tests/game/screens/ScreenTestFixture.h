#pragma once

#include <gtest/gtest.h>
#include <any>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ViewTestFixture.h"
#include "framework/Screen.h"
#include "framework/ScreenManager.h"
#include "game/screens/GameSession.h"

// How many pixels in rows [bottomRow, topRow) (counted from the bottom) are within a small
// distance of `color`.
int countPixels(const OffscreenSurface& surface, int bottomRow, int topRow, Rgba color);

inline constexpr Rgba WHITE_PIXEL = {255, 255, 255, 255};
inline constexpr Rgba ORANGE_PIXEL = {255, 128, 0, 255};
inline constexpr Rgba GREEN_PIXEL = {0, 255, 0, 255};
inline constexpr Rgba YELLOW_PIXEL = {255, 255, 0, 255};
inline constexpr Rgba WARNING_PIXEL = {255, 64, 64, 255};

// A fixture for the screens: a game session with its own HOME (so the preferences file is the
// test's), the game's Resources folder as the working folder, a 640 × 360 window drawn off
// screen, and a screen manager in which the screen under test leads by named transitions to
// placeholder screens. Sounds are not heard but reported: the mixer runs with an empty sound
// list and names every sound it is asked to play on standard error.
class ScreenTest : public testing::Test {
  protected:
    static constexpr int WINDOW_WIDTH = 640;
    static constexpr int WINDOW_HEIGHT = 360;

    void SetUp() override;
    void TearDown() override;

    // Takes `screen`, adds it with a transition of each name to a placeholder, and makes it
    // current.
    template <class S>
    S* show(std::unique_ptr<S> screen, std::initializer_list<const char*> transitions,
            std::any handedOn = {}) {
        S* shown = screen.get();
        screens_.push_back(std::move(screen));
        showScreen(shown, transitions, std::move(handedOn));
        return shown;
    }
    // The name of the transition taken since show, or "" while the screen is still current.
    std::string transitionTaken() const;

    // The sounds played while `action` ran, in order.
    static std::vector<std::string> soundsDuring(const std::function<void()>& action);

    void dispatch(const char* eventName, void* eventData = nullptr);
    // Key down then key up.
    void pressKey(uint32_t keyCode);
    void keyDown(uint32_t keyCode);
    void keyUp(uint32_t keyCode);
    // A click in window pixels from the top left.
    void click(float x, float y, uint32_t button = 0);
    // A click in the middle of the window at height `y` (-1 at the bottom, 1 at the top).
    void clickAtHeight(float y, uint32_t button = 0);
    void draw();
    // The pixel row of height `y` in the window (-1 at the bottom, 1 at the top).
    static int rowAt(float y) { return static_cast<int>((y + 1.0f) / 2.0f * WINDOW_HEIGHT); }
    // Pixels of `color` in the text line whose baseline is at `y`, `size` high.
    int countInLine(float y, float size, Rgba color) const {
        return countPixels(*surface, rowAt(y), rowAt(y + size), color);
    }

    std::string readPreferencesFile() const;
    // Deactivates the current screen for the end of the test (once).
    void leaveCurrentScreen();

    OffscreenSurface* surface = nullptr;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<ScreenManager> manager;

  private:
    void showScreen(Screen* screen, std::initializer_list<const char*> transitions,
                    std::any handedOn);

    struct Placeholder : Screen {
        std::string name;
    };
    std::vector<std::unique_ptr<Placeholder>> placeholders_;
    std::vector<std::unique_ptr<Screen>> screens_;
    bool left_ = false;
    std::filesystem::path home_;
    std::string previousHome_;
    std::filesystem::path previousFolder_;
};
