/*
 * Draws real textures, atlases and text into a 64 × 64 off-screen picture and checks the pixels
 * and the OpenGL state left behind. The fixture maps one world unit to one pixel, so coordinates
 * in the drawing calls are also the coordinates read back. The context is shared with other tests,
 * so colour, blending and similar state carry over unless a test puts them back. Textures get
 * their OpenGL name only once an image is set, which is why the tests upload before they draw.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RequireGL.h"
#include "framework/math/Matrix.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/PNGImageIO.h"
#include "serialization/JSONDeserializationContext.h"

namespace {

// Gives each test a cleared surface and a projection without scaling. The surface belongs to the
// whole program, so the fixture only borrows it.
class GLRendering : public testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_SURFACE(context);
        // Cleared to transparent black instead of the default opaque black, so an untouched pixel
        // reads {0, 0, 0, 0} and differs even from one drawn in black.
        context->resize(64, 64, {0, 0, 0, 0});
        Matrix projection;
        projection.applyOrtho(0, 64, 0, 64, -1, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Nearest filtering, clamped edges and no mipmaps make a drawn pixel take the value of exactly
    // one texel, so colours can be compared without tolerance. The texture has no image yet.
    std::unique_ptr<GLTexture> nearestTexture(GLenum format, AutoBlendMode blendMode) {
        return GLTexture::create(format, GL_UNSIGNED_BYTE, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                 GL_CLAMP_TO_EDGE, blendMode, false, false);
    }

    OffscreenSurface* context = nullptr;
};

// Maps texture coordinate (0, 0) to the lower-left corner, so the first uploaded row appears at
// the bottom.
void drawTexturedSquare(GLTexture& texture, float size) {
    texture.activate();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(size, 0);
    glTexCoord2f(1, 1);
    glVertex2f(size, size);
    glTexCoord2f(0, 1);
    glVertex2f(0, size);
    glEnd();
    texture.deactivate();
}

// Follows the path a game texture takes: metadata and picture are written to disk, read back,
// uploaded and drawn.
TEST_F(GLRendering, TextureFromMetadataAndPNGUploadsItsRows) {
    // A 2 x 2 RGB picture (rows of 6 bytes): red, green on top; blue, white below.
    // Of this process alone: another run of the suite may be at the same test.
    std::string folder = testing::TempDir() + "gl_texture_upload_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> picture = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    auto image = BitmapImage::createWithPixels(PIXEL_FORMAT_RGB, 2, 2, 6, picture.data());
    ASSERT_TRUE(
        PNGImageIO::writePNGFile(*image, folder + "picture.png", PIXEL_FORMAT_NATIVE, false));
    std::ofstream(folder + "picture.json")
        << R"({"format_version": 1, "image_name": "picture.png", "bitmap_data_format": "GL_RGB",
              "bitmap_data_type": "GL_UNSIGNED_BYTE", "min_filter": "GL_NEAREST",
              "mag_filter": "GL_NEAREST", "wrap_s": "GL_CLAMP_TO_EDGE",
              "wrap_t": "GL_CLAMP_TO_EDGE", "auto_blend_mode": "AUTO_BLEND_MODE_OPAQUE",
              "auto_mipmap": false, "anisotropic_filter": false})";

    auto reader = JSONDeserializationContext::createWithFile(folder + "picture.json");
    ASSERT_EQ(reader->status, 0);
    auto texture = GLTexture::deserialize(*reader);
    ASSERT_NE(texture, nullptr);
    // Loaded flipped because the upload starts with the bottom row; blue and white therefore come
    // first in memory.
    auto flipped = PNGImageIO::loadPNGFile(folder + texture->imageName, PIXEL_FORMAT_NATIVE, true);
    ASSERT_NE(flipped, nullptr);
    texture->setImage(0, flipped->width, flipped->height, flipped->bytesPerRow, flipped->pixels);
    // The pixels are already in memory and uploaded, so the files can go before the first check
    // that might fail.
    std::filesystem::remove_all(folder);

    EXPECT_NE(texture->textureName, 0u);
    EXPECT_EQ(texture->pixelWidth, 2u);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows of 6 bytes are not a multiple of OpenGL's default alignment of 4. With that default the
    // second row would be read from byte 8 instead of byte 6.
    EXPECT_EQ(alignment, 2);

    // Drawn over the whole viewport, the bottom of the picture lands at the bottom.
    drawTexturedSquare(*texture, 64);
    // Each texel covers 32 × 32 pixels, so the four points are the centres of the four quadrants;
    // (16, 48) is the upper left one.
    EXPECT_EQ(context->pixel(16, 48), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(context->pixel(48, 48), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(context->pixel(16, 16), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(context->pixel(48, 16), (Rgba{255, 255, 255, 255}));

    // Replacing a region changes just those texels.
    uint8_t black[3] = {0, 0, 0};
    // One texel at column 1, row 1 counted from the bottom: the upper right one, green until now.
    // Its row of 3 bytes also brings the alignment down to 1.
    texture->updateImage(0, 1, 1, 1, 1, 3, black);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
    drawTexturedSquare(*texture, 64);
    EXPECT_EQ(context->pixel(48, 48), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(context->pixel(16, 48), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

// The alignment is global OpenGL state, so each upload has to set its own value and cannot rely on
// what the previous one left. The cases go from 2 to 1 to 4 so that a value left over from the
// case before would show.
TEST_F(GLRendering, UnpackAlignmentFollowsEachUpload) {
    struct Case {
        GLenum format;
        uint32_t width;
        uint32_t bytesPerRow;
        GLint alignment;
    };
    const Case cases[] = {{GL_RGB, 2, 6, 2}, {GL_RGB, 1, 3, 1}, {GL_RGBA, 2, 8, 4}};
    for (const Case& test : cases) {
        auto texture = nearestTexture(test.format, AUTO_BLEND_MODE_NONE);
        // Two rows, to match the height of 2 passed to setImage.
        std::vector<uint8_t> pixels(test.bytesPerRow * 2, 200);
        texture->setImage(0, test.width, 2, test.bytesPerRow, pixels.data());
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, test.alignment) << test.bytesPerRow;
    }
    // Anisotropic filtering, where the implementation has it, is set to its maximum.
    if (GLEW_EXT_texture_filter_anisotropic) {
        auto texture = GLTexture::create(GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR, GL_LINEAR, GL_REPEAT,
                                         GL_REPEAT, AUTO_BLEND_MODE_NONE, false, true);
        uint8_t pixel[4] = {};
        texture->setImage(0, 1, 1, 4, pixel);
        GLfloat maximum = 0;
        GLfloat amount = 0;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        texture->updateTexParams();
        // This reads the texture bound to GL_TEXTURE_2D at the moment, so it counts on the calls
        // above leaving this texture bound.
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &amount);
        EXPECT_EQ(amount, maximum);
        // Turning the flag off has to write 1, the value for no anisotropy, over the maximum
        // stored before; just skipping the parameter would leave the old amount in place.
        texture->anisotropicFilter = false;
        texture->updateTexParams();
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &amount);
        EXPECT_EQ(amount, 1.0f);
    }

    // Textures without an image make no OpenGL calls.
    auto empty = nearestTexture(GL_RGBA, AUTO_BLEND_MODE_NONE);
    empty->updateTexParams();
    // A null pixel pointer is harmless here because the call returns without an upload while there
    // is no OpenGL texture.
    empty->updateImage(0, 0, 0, 1, 1, 4, nullptr);
    EXPECT_EQ(empty->textureName, 0u);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

// The steps build on each other: what one texture leaves enabled is the starting point for the
// next, so their order matters.
TEST_F(GLRendering, BlendModesSwitchOnActivation) {
    auto opaque = nearestTexture(GL_RGBA, AUTO_BLEND_MODE_OPAQUE);
    auto plain = nearestTexture(GL_RGBA, AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED);
    auto premultiplied = nearestTexture(GL_RGBA, AUTO_BLEND_MODE_TRANSPARENT_PREMULTIPLIED);
    auto none = nearestTexture(GL_RGBA, AUTO_BLEND_MODE_NONE);
    // Reads the state back from OpenGL itself, as a tuple of blending enabled, source factor and
    // destination factor.
    auto blendState = [] {
        GLint source = 0;
        GLint destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        return std::tuple<bool, GLint, GLint>(glIsEnabled(GL_BLEND) == GL_TRUE, source,
                                              destination);
    };
    using State = std::tuple<bool, GLint, GLint>;

    plain->activate();
    EXPECT_EQ(blendState(), (State{true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    plain->deactivate();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // A texture without a blend mode keeps the premultiplied function in force.
    premultiplied->activate();
    // The premultiplied texture is deliberately still active, so there is a blend function in
    // force that this one could disturb. Blending stays on afterwards too, which gives the opaque
    // texture something to switch off.
    none->activate();
    EXPECT_EQ(blendState(), (State{true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    none->deactivate();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // Opaque switches blending off, and deactivating it does not touch blending.
    opaque->activate();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Switched on by hand, since activating the opaque texture turned it off; only then can the
    // check tell whether deactivating leaves it alone.
    glEnable(GL_BLEND);
    opaque->deactivate();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Puts the shared context back to no blending for whatever test runs next.
    glDisable(GL_BLEND);
}

TEST_F(GLRendering, AtlasDimensionsFollowTheUploadedTexture) {
    auto texture = nearestTexture(GL_RGBA, AUTO_BLEND_MODE_NONE);
    // Null pixels reserve storage without filling it; only the size matters here. A row is 256 × 4
    // = 1024 bytes.
    texture->setImage(0, 256, 128, 1024, nullptr);
    auto atlas = GLTextureAtlas::create();
    // The first two numbers span the width and the last two the height: 0.25 of 256 and 0.5 of 128
    // pixels both come to 64.
    atlas->setEntry("gem", {0, 0.25f, 0.5f, 1});
    atlas->setTexture(texture.get(), false);
    Vector2f size = atlas->getEntryDimensions("gem", ATLAS_SIZE_AUTOMATIC, ATLAS_SIZE_AUTOMATIC);
    EXPECT_FLOAT_EQ(size.x, 64);
    EXPECT_FLOAT_EQ(size.y, 64);
}

TEST_F(GLRendering, FontDrawsTintedGlyphsAtThePen) {
    // One white texel serves every glyph: each glyph is a solid block.
    auto texture = nearestTexture(GL_RGBA, AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED);
    uint8_t white[4] = {255, 255, 255, 255};
    texture->setImage(0, 1, 1, 4, white);
    auto atlas = GLTextureAtlas::create();
    atlas->setEntry("block", {0, 1, 0, 1});
    atlas->setTexture(texture.get(), false);

    GLBitmapFont::Characters characters;
    // Widths are in units of the em height. At 16 pixels a glyph is 4 wide and moves the pen by 8,
    // so the three characters start at x 8, 16 and 24.
    for (BitmapFontCharacter& character : characters) {
        character.advance = 0.5f;
        character.glyphWidth = 0.25f;
        character.atlasKey = "block";
    }
    // Its advance stays at 0.5, so the space still moves the pen.
    characters[0].glyphWidth = 0;  // the space draws nothing
    GLBitmapFont font(characters);
    font.setTextureAtlas(atlas.get(), false);

    // Em height 16 at (8, 8): "I" covers x 8..12, " " nothing, "I" x 24..28, y 8..24.
    glColor4f(1, 0.5f, 0, 1);
    font.drawString_legacy("I I", 16, 8, 8);
    // The current colour is context state and would tint later drawing.
    glColor4f(1, 1, 1, 1);
    // The tint multiplies the white texel: 0.5 × 255 = 127.5, stored as 128.
    EXPECT_EQ(context->pixel(10, 16), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(context->pixel(26, 16), (Rgba{255, 128, 0, 255}));
    // The next three points lie in the gap left by the space, above the text and below it, so they
    // still show the cleared background.
    EXPECT_EQ(context->pixel(18, 16), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(context->pixel(10, 26), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(context->pixel(10, 6), (Rgba{0, 0, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

}  // namespace
