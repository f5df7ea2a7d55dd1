/*
 * Takes screenshots on request and shows short messages over the window. keyDown() sets requested_
 * and asks for a redraw; drawFrame() then calls take(), draws the current screen and puts the
 * message on top. take() draws through Target::draw() instead of drawFrame(), so a message on the
 * window does not get into the picture. Screenshot results and notices share one message, one end
 * time and one timer, so a new text replaces the old one.
 */
#include "game/capture/ScreenshotTaker.h"

#include <GL/glew.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/ResourceManager.h"
#include "framework/ScreenManager.h"
#include "framework/math/Matrix.h"
#include "game/capture/OffscreenFrame.h"
#include "game/view/MenuText.h"
#include "graphics/BitmapImage.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/PNGImageIO.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

const Atom KEY_DOWN = Atom::fromString("key_down");
// Sizes are in the units of drawMessage(), where the window is 2 high: 0.0625 is 1/32 of its
// height, and the baseline lies 0.08 above the bottom edge.
constexpr float MESSAGE_SIZE = 0.0625f;
constexpr float MESSAGE_BASELINE = -0.92f;
constexpr Color4f MESSAGE_COLOR = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// Registers `this` with the dispatcher and takes a reference on the font, both of which the
// destructor gives back, so the two managers have to outlive this object.
ScreenshotTaker::ScreenshotTaker(ScreenManager* screenManager, ResourceManager* resourceManager)
    : screenManager_(screenManager),
      resourceManager_(resourceManager),
      font_(resourceManager->referenceResource<GLBitmapFont>("bitmapfont", "font.json")) {
    screenManager_->eventDispatcher.registerForEvent<&ScreenshotTaker::keyDown>(KEY_DOWN, this);
}

ScreenshotTaker::~ScreenshotTaker() {
    screenManager_->eventDispatcher.unregisterForEvent<&ScreenshotTaker::keyDown>(KEY_DOWN, this);
    if (messageTimerSet_) {
        // The timer's callback holds `this`, so a pending one must not outlive the object.
        Shell::cancelTimer(messageTimer_);
    }
    if (font_ != nullptr) {
        resourceManager_->releaseResource("bitmapfont", "font.json");
    }
}

bool ScreenshotTaker::keyDown(Atom, void* eventData) {
    const auto& key = *static_cast<const KeyEventData*>(eventData);
    // Holding the key down takes one screenshot, not one per repeat.
    if (key.keyCode != KEY_F12 || key.isRepeat) {
        return false;
    }
    // A flag, not a count: two presses before the next frame give one screenshot.
    requested_ = true;
    Shell::redisplay();
    return true;
}

void ScreenshotTaker::drawFrame() {
    if (requested_) {
        // Cleared before take(), so that a request arriving while it runs is kept for the next
        // frame.
        requested_ = false;
        take();
    }
    Target::draw();
    if (!message().empty()) {
        drawMessage();
    }
}

std::string ScreenshotTaker::path(const std::string& folder, unsigned number) {
    return folder + "/Screenshot " + std::to_string(number) + ".png";
}

// Gaps are filled: with files 1, 2 and 4 present the result is 3. Whatever makes access() fail
// counts as free, so a folder that does not exist gives 1. If the number wraps round, the loop
// stops and 0 is returned.
unsigned ScreenshotTaker::nextNumber(const std::string& folder) {
    unsigned number = 1;
    while (number != 0 && access(path(folder, number).c_str(), F_OK) == 0) {
        number++;
    }
    return number;
}

bool ScreenshotTaker::take() {
    const char* supportFolder = Shell::getSupportPath("driftmoor");
    if (supportFolder == nullptr) {
        std::fprintf(stderr, "Error: Couldn't save a screenshot: HOME is not set\n");
        showMessage("Screenshot not saved: HOME is not set");
        return false;
    }
    const std::string folder = supportFolder;
    const unsigned number = nextNumber(folder);
    const std::string file = path(folder, number);
    // Rows of WIDTH * 3 = 5760 bytes have no padding, which is the layout OffscreenFrame::read()
    // writes.
    auto image = BitmapImage::create(PIXEL_FORMAT_RGB, WIDTH, HEIGHT, WIDTH * 3);
    const char* reason = "not enough memory";
    bool written = false;
    if (image != nullptr) {
        {
            // The inner block ends the frame's life before the file is written. The window's size,
            // viewport and framebuffer are therefore back when drawFrame() goes on to draw the
            // window.
            const auto frame = OffscreenFrame::create(WIDTH, HEIGHT);
            frame->bind();
            Target::draw();
            frame->read(image.get());
        }
        // Cleared so that an errno left by earlier calls is not taken for the cause. If it is
        // still 0 after a failure, the encoder is named instead of the system.
        errno = 0;
        // The frame's rows run from the bottom up; the file's from the top down.
        written = PNGImageIO::writePNGFile(*image, file, PIXEL_FORMAT_NATIVE, true);
        reason = errno != 0 ? std::strerror(errno) : "the picture could not be encoded";
    }
    if (written) {
        std::printf("Screenshot %u saved as \"%s\"\n", number, file.c_str());
        std::fflush(stdout);
        showMessage("Screenshot " + std::to_string(number) + " saved");
    } else {
        std::fprintf(stderr, "Error: Couldn't save the screenshot %s: %s\n", file.c_str(), reason);
        showMessage("Screenshot " + std::to_string(number) + " not saved: " + reason);
    }
    return written;
}

// An expired text stays in message_ and is hidden by the clock alone, so callers should ask here
// rather than read the member.
std::string ScreenshotTaker::message() const {
    return Shell::getCurrentTime() < messageEnd_ ? message_ : std::string();
}

void ScreenshotTaker::showNotice(std::string text, double seconds) {
    showMessage(std::move(text), seconds);
}

void ScreenshotTaker::showMessage(std::string text, double seconds) {
    message_ = std::move(text);
    messageEnd_ = Shell::getCurrentTime() + seconds;
    // Screens that draw only when something changes are asked for one more frame when the
    // message has gone.
    if (messageTimerSet_) {
        // An old timer left running would clear messageTimerSet_ while the new one is pending, and
        // the destructor would then not cancel that one. For example, a two-second message at 10 s
        // replaced at 11 s lasts until 13 s, but the first timer would fire at 12 s.
        Shell::cancelTimer(messageTimer_);
    }
    messageTimer_ = Shell::setTimer(
        seconds, false,
        [](unsigned, void* context) {
            // This timer has fired, so there is nothing left to cancel.
            static_cast<ScreenshotTaker*>(context)->messageTimerSet_ = false;
            Shell::redisplay();
        },
        this);
    messageTimerSet_ = true;
    Shell::redisplay();
}

void ScreenshotTaker::drawMessage() const {
    if (font_ == nullptr) {
        return;
    }
    // Widening x by the aspect ratio keeps letters undistorted: at 1920 × 1080, x runs from about
    // -1.78 to 1.78 while y runs from -1 to 1.
    const float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    Matrix projection;
    projection.applyOrtho(-aspect, aspect, -1.0f, 1.0f, -1.0f, 1.0f);
    // Both matrices are replaced and not put back, so whatever draws next has to load its own.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // A dark band behind the line keeps it readable over a bright room.
    const float halfWidth = font_->measureString(message_) * MESSAGE_SIZE / 2.0f + MESSAGE_SIZE;
    // The corners go round the rectangle, as the triangle fan needs. The band reaches one
    // MESSAGE_SIZE past the text on either side and runs from about -0.951 to -0.842 in height.
    const GLfloat band[] = {-halfWidth, MESSAGE_BASELINE - MESSAGE_SIZE * 0.5f,
                            halfWidth,  MESSAGE_BASELINE - MESSAGE_SIZE * 0.5f,
                            halfWidth,  MESSAGE_BASELINE + MESSAGE_SIZE * 1.25f,
                            -halfWidth, MESSAGE_BASELINE + MESSAGE_SIZE * 1.25f};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // At an alpha of 0.6 the band lets 40% of the picture behind it through.
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL reads `band` from memory during glDrawArrays, which requires that no buffer is bound to
    // GL_ARRAY_BUFFER.
    glVertexPointer(2, GL_FLOAT, 0, band);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);

    // Drawn after the band, which would otherwise darken the letters.
    MenuText::drawCentered(font_, message_, MESSAGE_SIZE, MESSAGE_BASELINE, MESSAGE_COLOR);
}
