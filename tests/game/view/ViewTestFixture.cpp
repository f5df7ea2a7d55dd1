/*
 * Runs view tests on the shared OpenGL surface with a new resource manager for each test. Loading
 * is layered: the font handler asks the manager for its atlas and the atlas handler for its
 * texture, and the unload handlers give those nested references back in turn. Resources made by a
 * test go through addResource, which notes them in added_ so that TearDown can release them before
 * it counts what is left. Names that must fail sit in a static set that loadTexture consults and
 * TearDown empties.
 */
#include "ViewTestFixture.h"

#include <set>

#include "graphics/GLBitmapFont.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/PNGImageIO.h"
#include "serialization/JSONDeserializationContext.h"

namespace {

const std::string RESOURCE_FOLDER = std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources/";

// Names that fail to load for the current test.
std::set<std::string>& brokenNames() {
    // Function-local, so the plain handler functions can reach it without a fixture pointer; it
    // outlives a test and has to be emptied between tests.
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
    // The last argument flips the rows, so the bottom row of the picture comes first, which is the
    // order OpenGL takes them in.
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

// The texture is released before the delete because its name is read from the atlas. An atlas
// without a texture holds no reference, so there is nothing to give back.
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

// Releasing the atlas here can in turn run unloadAtlas, which releases the texture.
void unloadFont(void* resource, void* context) {
    auto* font = static_cast<GLBitmapFont*>(resource);
    if (font->atlas != nullptr) {
        static_cast<ResourceManager*>(context)->releaseResource("texture_atlas", font->atlasName);
    }
    delete font;
}

}  // namespace

void ViewTest::SetUp() {
    REQUIRE_GL_SURFACE(surface);
    resources = ResourceManager::create();
    resources->addTypeHandler("texture", loadTexture, unloadTexture, nullptr);
    // Atlases and fonts get the manager as their context, since their handlers reference and
    // release further resources through it.
    resources->addTypeHandler("texture_atlas", loadAtlas, unloadAtlas, resources.get());
    resources->addTypeHandler("bitmapfont", loadFont, unloadFont, resources.get());
    // The context is shared by the whole program, so blending may still be on from an earlier
    // test.
    glDisable(GL_BLEND);
    // Eight pixels to a world unit by default. It comes before SetUpView so that a derived fixture
    // can choose another size.
    showWorld(64, 64, 8, 8);
    SetUpView();
}

void ViewTest::TearDown() {
    // googletest calls TearDown even after a skipped SetUp, when surface and resources are still
    // null; only the set is cleared then.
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
    // With 64 pixels over 8 world units, x = 2.5 gives column 20. Fractions are cut off, and x
    // equal to the world width gives column 64, one past the last.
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
