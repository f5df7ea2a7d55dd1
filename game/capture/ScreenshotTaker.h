#pragma once

#include <cstdint>
#include <string>

#include "framework/Atom.h"

class GLBitmapFont;
class ResourceManager;
class ScreenManager;

// F12 on every screen, at any time: the current screen drawn off screen at 1920 × 1080 and
// written as "Screenshot N.png" into the user's folder "driftmoor", N the first number whose file
// does not exist yet. A line at the bottom of the window says "Screenshot N saved" for two
// seconds, or why the screenshot could not be written (said on standard error too).
//
// It listens for "key_down" on the screen manager's dispatcher for the whole run, beside the
// current screen's handlers. The key only asks for a screenshot; the window's next frame, drawn
// through drawFrame, takes it before it draws itself, so the screen is drawn as it is drawn in
// the window and never from inside another event.
class ScreenshotTaker {
  public:
    static constexpr uint32_t KEY_F12 = 69;
    static constexpr int32_t WIDTH = 1920;
    static constexpr int32_t HEIGHT = 1080;
    static constexpr double MESSAGE_SECONDS = 2.0;
    static constexpr double NOTICE_SECONDS = 6.0;

    ScreenshotTaker(ScreenManager* screenManager, ResourceManager* resourceManager);
    ~ScreenshotTaker();
    ScreenshotTaker(const ScreenshotTaker&) = delete;
    ScreenshotTaker& operator=(const ScreenshotTaker&) = delete;

    // The window's frame: a screenshot asked for since the last frame, then the current screen
    // ("draw" through the target), then the message while it lasts.
    void drawFrame();
    // Takes a screenshot now and puts up its message; whether the file was written.
    bool take();

    // Puts up another message of the game's at the same place, for `seconds`.
    void showNotice(std::string text, double seconds = NOTICE_SECONDS);

    // The message on the window now; empty when there is none.
    std::string message() const;
    // "<folder>/Screenshot N.png".
    static std::string path(const std::string& folder, unsigned number);
    // The first N from 1 whose screenshot file does not exist in `folder`.
    static unsigned nextNumber(const std::string& folder);

  private:
    bool keyDown(Atom eventID, void* eventData);
    void showMessage(std::string text, double seconds = MESSAGE_SECONDS);
    void drawMessage() const;

    ScreenManager* screenManager_;
    ResourceManager* resourceManager_;
    GLBitmapFont* font_;
    bool requested_ = false;
    std::string message_;
    double messageEnd_ = 0.0;
    unsigned messageTimer_ = 0;
    bool messageTimerSet_ = false;
};
