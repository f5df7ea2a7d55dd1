/*
 * Opens an X window with a double-buffered GLX context, makes it current and reads pixels from its
 * back buffer. shared() builds the context on first use and hands out the same one afterwards;
 * readPixels() and pixel() rely on it still being current.
 */
#include "GLTestContext.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "graphics/GLGraphics.h"

GLTestContext* GLTestContext::shared() {
    // The static is initialised once, so a failed attempt is remembered as null and not tried
    // again.
    static std::unique_ptr<GLTestContext> context = create(64, 64);
    return context.get();
}

std::unique_ptr<GLTestContext> GLTestContext::create(int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    std::unique_ptr<GLTestContext> result(new GLTestContext());
    result->width = width;
    result->height = height;

    // Eight bits per channel, double-buffered.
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
        return nullptr;
    }
    Window root = RootWindow(display, visual->screen);
    Colormap colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes windowAttributes = {};
    windowAttributes.colormap = colormap;
    Window window = XCreateWindow(display, root, 0, 0, static_cast<unsigned int>(width),
                                  static_cast<unsigned int>(height), 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap, &windowAttributes);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    // The visual is needed for both the window and the context, so it is freed only after both
    // calls.
    XFree(visual);
    if (context == nullptr) {
        return nullptr;
    }
    XMapWindow(display, window);
    // Waits until the server has handled the window requests before the context is attached.
    XSync(display, False);
    glXMakeCurrent(display, window, context);
    // OpenGL calls need a current context, so the layer is initialised after glXMakeCurrent.
    GLGraphics::init(0);
    glViewport(0, 0, width, height);
    // Drawing and reading both use the back buffer, so pixels can be read without a swap.
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    return result;
}

std::vector<uint8_t> GLTestContext::readPixels() const {
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glFinish();
    // Alignment 1 packs the rows without padding, matching the vector's size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<uint8_t> GLTestContext::pixel(int x, int y) const {
    std::vector<uint8_t> rgba(4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
