#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenSurface.h"
#include "RequireGL.h"
#include "framework/ResourceManager.h"
#include "framework/math/Matrix.h"
#include "graphics/GLTexture.h"

// A fixture for drawing views: a surface of `surfaceWidth` × `surfaceHeight` pixels showing
// the world from (0, 0) to (worldWidth, worldHeight) through an identity view matrix, and a
// resource manager that loads textures, atlases and the font from the game's Resources folder.
//
// Without a GL context the test ends in SetUp (skipped, or failed under CI: see RequireGL.h)
// before anything that needs one is made. A derived fixture sets up its own part in SetUpView,
// which runs only once the surface and the resource manager are there.
class ViewTest : public testing::Test {
  protected:
    void SetUp() final;
    virtual void SetUpView() {}
    void TearDown() override;

    // Sets the surface and a projection of the world rectangle onto it.
    void showWorld(int pixelWidth, int pixelHeight, float worldWidth, float worldHeight);
    // The pixel at world point (x, y).
    Rgba worldPixel(float x, float y) const;
    // Registers a nearest-filtered, repeating RGBA texture of `width` × `height` under
    // ("texture", name), drawn with source-alpha blending; the fixture gives its first
    // reference back at the end of the test.
    void addTexture(const std::string& name, uint32_t width, uint32_t height,
                    const uint8_t* rgbaPixels);
    // Makes every later reference of ("texture", name) fail, as a missing file would.
    void breakTexture(const std::string& name);
    // Registers a resource made by the test under (type, name), released at the end of the test.
    void addResource(const std::string& type, const std::string& name, void* resource);

    OffscreenSurface* surface = nullptr;
    std::unique_ptr<ResourceManager> resources;
    Matrix identity;
    float worldWidth_ = 1.0f;
    float worldHeight_ = 1.0f;
    std::vector<std::pair<std::string, std::string>> added_;
};
