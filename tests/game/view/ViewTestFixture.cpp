#include "ViewTestFixture.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <set>

#include "graphics/GLBitmapFont.h"
#include "graphics/GLGraphics.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/PNGImageIO.h"
#include "serialization/JSONDeserializationContext.h"

namespace {

const std::string RESOURCE_FOLDER = std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources/";

// Names that fail to load for the current test.
std::set<std::string>& brokenNames() {
    static std::set<std::string> names;
    return names;
}

void* loadTexture(const char* name, void*) {
    if (brokenNames().count(name) != 0) {
        return nullptr;
    }
    auto reader = JSONDeserializationContext::createWithFile(RESOURCE_FOLDER + name);
    if (reader == nullptr || reader->status != 0) {
        return nullptr;
    }
    auto texture = GLTexture::deserialize(*reader);
    if (texture == nullptr) {
        return nullptr;
    }
    auto image =
        PNGImageIO::loadPNGFile(RESOURCE_FOLDER + texture->imageName, PIXEL_FORMAT_NATIVE, true);
    if (image == nullptr) {
        return nullptr;
    }
    texture->setImage(0, image->width, image->height, image->bytesPerRow, image->pixels);
    return texture.release();
}

void unloadTexture(void* texture, void*) {
    delete static_cast<GLTexture*>(texture);
}

void* loadAtlas(const char* name, void* context) {
    auto reader = JSONDeserializationContext::createWithFile(RESOURCE_FOLDER + name);
    if (reader == nullptr || reader->status != 0) {
        return nullptr;
    }
    auto atlas = GLTextureAtlas::deserialize(*reader);
    if (atlas == nullptr) {
        return nullptr;
    }
    auto* manager = static_cast<ResourceManager*>(context);
    atlas->setTexture(manager->referenceResource<GLTexture>("texture", atlas->textureName), false);
    return atlas.release();
}

void unloadAtlas(void* resource, void* context) {
    auto* atlas = static_cast<GLTextureAtlas*>(resource);
    if (atlas->texture != nullptr) {
        static_cast<ResourceManager*>(context)->releaseResource("texture", atlas->textureName);
    }
    delete atlas;
}

void* loadFont(const char* name, void* context) {
    auto reader = JSONDeserializationContext::createWithFile(RESOURCE_FOLDER + name);
    if (reader == nullptr || reader->status != 0) {
        return nullptr;
    }
    auto font = GLBitmapFont::deserialize(*reader);
    if (font == nullptr) {
        return nullptr;
    }
    auto* manager = static_cast<ResourceManager*>(context);
    font->setTextureAtlas(
        manager->referenceResource<GLTextureAtlas>("texture_atlas", font->atlasName), false);
    return font.release();
}

void unloadFont(void* resource, void* context) {
    auto* font = static_cast<GLBitmapFont*>(resource);
    if (font->atlas != nullptr) {
        static_cast<ResourceManager*>(context)->releaseResource("texture_atlas", font->atlasName);
    }
    delete font;
}

}  // namespace

OffscreenSurface* OffscreenSurface::shared() {
    static OffscreenSurface* surface = []() -> OffscreenSurface* {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return nullptr;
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
            return nullptr;
        }
        Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes windowAttributes = {};
        windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        Window window = XCreateWindow(display, root, 0, 0, 16, 16, 0, visual->depth, InputOutput,
                                      visual->visual, CWColormap, &windowAttributes);
        GLXContext context = glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
        if (context == nullptr) {
            return nullptr;
        }
        glXMakeCurrent(display, window, context);
        GLGraphics::init(0);
        return new OffscreenSurface();
    }();
    return surface;
}

void OffscreenSurface::resize(int newWidth, int newHeight, Rgba background) {
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &renderbuffer_);
    }
    if (newWidth != width || newHeight != height) {
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, newWidth, newHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffer_);
        width = newWidth;
        height = newHeight;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);
    glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f,
                 background[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool OffscreenSurface::isBlank() const {
    std::vector<uint8_t> pixels = readPixels();
    for (size_t index = 0; index < pixels.size(); index += 4) {
        if (pixels[index] != 0 || pixels[index + 1] != 0 || pixels[index + 2] != 0) {
            return false;
        }
    }
    return true;
}

void ViewTest::SetUp() {
    surface = OffscreenSurface::shared();
    if (surface == nullptr) {
        GTEST_SKIP() << "no OpenGL context (no X display?)";
    }
    resources = ResourceManager::create();
    resources->addTypeHandler("texture", loadTexture, unloadTexture, nullptr);
    resources->addTypeHandler("texture_atlas", loadAtlas, unloadAtlas, resources.get());
    resources->addTypeHandler("bitmapfont", loadFont, unloadFont, resources.get());
    glDisable(GL_BLEND);
    showWorld(64, 64, 8, 8);
}

void ViewTest::TearDown() {
    brokenNames().clear();
    if (surface != nullptr) {
        for (const auto& [type, name] : added_) {
            resources->releaseResource(type, name);
        }
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        // Every view released what it referenced.
        EXPECT_EQ(resources->resourceCount(), 0u);
    }
}

void ViewTest::showWorld(int pixelWidth, int pixelHeight, float worldWidth, float worldHeight) {
    surface->resize(pixelWidth, pixelHeight);
    worldWidth_ = worldWidth;
    worldHeight_ = worldHeight;
    Matrix projection;
    projection.applyOrtho(0, worldWidth, 0, worldHeight, -1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

Rgba ViewTest::worldPixel(float x, float y) const {
    return surface->pixel(static_cast<int>(x / worldWidth_ * static_cast<float>(surface->width)),
                          static_cast<int>(y / worldHeight_ * static_cast<float>(surface->height)));
}

void ViewTest::addTexture(const std::string& name, uint32_t width, uint32_t height,
                          const uint8_t* rgbaPixels) {
    auto texture =
        GLTexture::create(GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT,
                          AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED, false, false);
    texture->setImage(0, width, height, width * 4, rgbaPixels);
    addResource("texture", name, texture.release());
}

void ViewTest::addResource(const std::string& type, const std::string& name, void* resource) {
    resources->addResource(type, name, resource);
    added_.emplace_back(type, name);
}

void ViewTest::breakTexture(const std::string& name) {
    brokenNames().insert(name);
}
