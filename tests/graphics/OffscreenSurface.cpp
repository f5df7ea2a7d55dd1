#include "OffscreenSurface.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "graphics/GLFramebufferImage.h"
#include "graphics/GLGraphics.h"

namespace {

std::string& failure() {
    static std::string reason;
    return reason;
}

OffscreenSurface* fail(const std::string& reason) {
    failure() = "no OpenGL context: " + reason;
    return nullptr;
}

}  // namespace

const std::string& OffscreenSurface::unavailableReason() {
    shared();
    return failure();
}

OffscreenSurface* OffscreenSurface::shared() {
    static OffscreenSurface* surface = []() -> OffscreenSurface* {
        // The software GL driver (llvmpipe) otherwise starts a drawing thread and a compute
        // thread per core and a shader cache thread, which it ends only at exit, while
        // LeakSanitizer's exit scan stops and reads every thread: with some thirty of them, one
        // of them ending meanwhile, the scan now and then crashed ("Tracer caught signal 11")
        // after every test had passed. Drawn on the calling thread, the pictures are the same.
        // The test runs set the same (cmake/Driftmoor.cmake); a setting of the caller's wins.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') {
            return fail("DISPLAY is not set (run under scripts/with-xvfb.sh)");
        }
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return fail(std::string("cannot open the X display ") + name);
        }
        int attributes[] = {GLX_RGBA,
                            GLX_DOUBLEBUFFER,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_ALPHA_SIZE,
                            8,
                            None};
        XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
        if (visual == nullptr) {
            return fail(std::string("the X display ") + name +
                        " has no double-buffered RGBA visual with GLX");
        }
        Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes windowAttributes = {};
        windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        Window window =
            XCreateWindow(display, root, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, visual->depth,
                          InputOutput, visual->visual, CWColormap, &windowAttributes);
        GLXContext context = glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
        if (context == nullptr) {
            return fail(std::string("glXCreateContext failed on the X display ") + name);
        }
        if (!glXMakeCurrent(display, window, context)) {
            return fail(std::string("glXMakeCurrent failed on the X display ") + name);
        }
        GLGraphics::init(0);
        // The GL driver stays loaded to the end of the process, as it does in the game: a driver
        // unloaded before LeakSanitizer's exit scan crashes the scan.
        GLGraphics::keepDriversLoaded();
        return new OffscreenSurface();
    }();
    return surface;
}

namespace {

// The viewport limits drawing but not glClear, which fills the whole bound buffer.
void clearTo(int width, int height, Rgba background) {
    glViewport(0, 0, width, height);
    glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f,
                 background[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

void OffscreenSurface::resize(int newWidth, int newHeight, Rgba background) {
    // A picture of the right size is reused. It is still bound and cleared below, so nothing of
    // the previous drawing remains.
    if (image_ == nullptr || newWidth != image_->width || newHeight != image_->height) {
        // Releasing the old picture first keeps two of them from existing at once.
        image_.reset();
        image_ = GLFramebufferImage::create(newWidth, newHeight);
    }
    if (image_ != nullptr) {
        image_->bind();
    }
    width = newWidth;
    height = newHeight;
    clearTo(width, height, background);
}

void OffscreenSurface::showWindow(int newWidth, int newHeight, Rgba background) {
    // Framebuffer 0 is the window itself. The off-screen picture is kept, and a later resize binds
    // it again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width = newWidth;
    height = newHeight;
    clearTo(width, height, background);
}

Rgba OffscreenSurface::pixel(int x, int y) const {
    Rgba rgba{};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::vector<uint8_t> OffscreenSurface::readPixels() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glFinish();
    // With alignment 1 the rows are written without padding, which is what the buffer size of
    // width * height * 4 assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool OffscreenSurface::isBlank() const {
    std::vector<uint8_t> pixels = readPixels();
    for (size_t index = 0; index < pixels.size(); index += 4) {
        // Alpha is left out of the test, since the default background is opaque black with alpha
        // 255.
        if (pixels[index] != 0 || pixels[index + 1] != 0 || pixels[index + 2] != 0) {
            return false;
        }
    }
    return true;
}
