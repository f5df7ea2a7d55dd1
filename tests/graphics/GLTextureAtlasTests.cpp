/*
 * Checks GLTextureAtlas: its JSON form and the errors it reports, editing of entries, the quads
 * and indexes it produces, automatic sizes and texture ownership. load() parses a string and can
 * pass on the reader's status. sizedTexture() and TrackedTexture stand in for uploaded textures:
 * one only carries a pixel size, the other records its destruction. No image is uploaded, so the
 * tests set up no OpenGL context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

// The status is copied after deserializing, so it includes errors met while reading the fields.
// Callers that only need the atlas leave the pointer out.
std::unique_ptr<GLTextureAtlas> load(const std::string& json, int32_t* outStatus = nullptr) {
    auto context = JSONDeserializationContext::createWithString(json);
    auto atlas = GLTextureAtlas::deserialize(*context);
    if (outStatus != nullptr) {
        *outStatus = context->status;
    }
    return atlas;
}

// A texture that reports its destruction, for the ownership rules.
struct TrackedTexture : GLTexture {
    // The flag belongs to the test and must outlive the texture, whose destructor writes to it.
    // That destructor overrides a virtual one, so it also runs when the atlas deletes the texture
    // through a GLTexture pointer.
    explicit TrackedTexture(bool* destroyed)
        : GLTexture(GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT,
                    AUTO_BLEND_MODE_NONE, false, false),
          destroyed(destroyed) {}
    ~TrackedTexture() override { *destroyed = true; }
    bool* destroyed;
};

// The size fields are written directly, which gives the atlas something to compute with and leaves
// the texture without an image.
std::unique_ptr<GLTexture> sizedTexture(uint32_t width, uint32_t height) {
    auto texture = GLTexture::create(GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR, GL_LINEAR, GL_REPEAT,
                                     GL_REPEAT, AUTO_BLEND_MODE_NONE, false, false);
    texture->pixelWidth = width;
    texture->pixelHeight = height;
    return texture;
}

TEST(GLTextureAtlas, LoadsAndSavesEntries) {
    auto atlas = load(R"({"format_version": 1, "texture_name": "textures/tiles.json",
        "entries": {"wall": {"left": 0, "right": 0.5, "bottom": 0.25, "top": 1},
                    "floor": {"left": 0.5, "right": 1, "bottom": 0, "top": 0.25}}})");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->textureName, "textures/tiles.json");
    // Loading stores only the texture's name; the pointer stays null until setTexture is called.
    EXPECT_EQ(atlas->texture, nullptr);
    AtlasEntry wall = atlas->lookup("wall");
    EXPECT_EQ(wall.left, 0.0f);
    EXPECT_EQ(wall.right, 0.5f);
    EXPECT_EQ(wall.bottom, 0.25f);
    EXPECT_EQ(wall.top, 1.0f);
    EXPECT_TRUE(atlas->hasKey("floor"));
    size_t count = 0;
    // The test takes the order from getKeys instead of assuming whether "wall" or "floor" comes
    // first.
    std::vector<const char*> keys = atlas->getKeys(&count);
    EXPECT_EQ(count, 2u);

    auto writer = JSONSerializationContext::create();
    atlas->serialize(*writer);
    auto text = writer->writeToString(JSON_EMITTER_FORMAT_COMPACT);
    ASSERT_TRUE(text);
    // Entries are written in the table's key order.
    EXPECT_LT(text->find(std::string("\"") + keys[0] + "\""),
              text->find(std::string("\"") + keys[1] + "\""));
    auto reread = load(*text);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->lookup("floor").right, 1.0f);
    EXPECT_EQ(reread->textureName, "textures/tiles.json");

    // An atlas without entries is valid and gives an object, not null.
    auto empty = load(R"({"format_version": 1, "texture_name": "", "entries": {}})");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getKeys().empty());
}

TEST(GLTextureAtlas, RejectsBadFilesWithTheReadersStatus) {
    struct Case {
        const char* json;
        int32_t status;
    };
    // An unknown version is refused by the atlas and is no reading error, so the status stays 0
    // although the result is null. The other cases keep the reader's code: a missing texture name,
    // an array in place of an object, an entry without its top, and a string in place of a number.
    const Case cases[] = {
        {R"({"format_version": 2, "texture_name": "t", "entries": {}})", 0},
        {R"({"format_version": 1, "entries": {}})", SERIALIZATION_ERROR_KEY_NOT_FOUND},
        {R"({"format_version": 1, "texture_name": "t", "entries": []})",
         SERIALIZATION_ERROR_INCORRECT_TYPE},
        {R"({"format_version": 1, "texture_name": "t",
             "entries": {"a": {"left": 0, "right": 1, "bottom": 0}}})",
         SERIALIZATION_ERROR_KEY_NOT_FOUND},
        {R"({"format_version": 1, "texture_name": "t",
             "entries": {"a": {"left": "0", "right": 1, "bottom": 0, "top": 1}}})",
         SERIALIZATION_ERROR_INCORRECT_TYPE},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.json);
        // A start value of -1 differs from the expected codes, 0 included, so a status that was
        // not written shows up.
        int32_t status = -1;
        EXPECT_EQ(load(test.json, &status), nullptr);
        EXPECT_EQ(status, test.status);
    }
}

TEST(GLTextureAtlas, EntriesCanBeChangedInCode) {
    auto atlas = GLTextureAtlas::create();
    atlas->setEntry("gem", {0, 0.5f, 0, 1});
    // Setting an existing key replaces its entry, so a single removal is enough and the second one
    // finds nothing.
    atlas->setEntry("gem", {0.5f, 1, 0, 1});
    EXPECT_EQ(atlas->lookup("gem").left, 0.5f);
    EXPECT_TRUE(atlas->removeEntry("gem"));
    EXPECT_FALSE(atlas->removeEntry("gem"));
    EXPECT_FALSE(atlas->hasKey("gem"));
    // Looking up an absent key gives an entry of zeros and no error.
    AtlasEntry missing = atlas->lookup("gem");
    EXPECT_EQ(missing.left + missing.right + missing.bottom + missing.top, 0.0f);
}

TEST(GLTextureAtlas, QuadsLandTheirRelativeOriginOnTheOffset) {
    auto atlas = GLTextureAtlas::create();
    atlas->setEntry("door", {0.25f, 0.5f, 0.125f, 0.75f});

    TexturedVertex vertices[4];
    uint16_t indexes[6];
    unsigned int vertexCount = 0;
    unsigned int indexCount = 0;
    // The left edge is 10 - 0.5 * 4 = 8 and the bottom 10 - 0.5 * 2 = 9. Corners run
    // counter-clockwise from the lower left, unlike the glyph quads of GLBitmapFont, which start
    // at the upper left. The indexes begin at the given 8 and form two triangles that share the
    // corners 8 and 10.
    atlas->getVertices("door", {10, 10}, {0.5f, 0.5f}, {4, 2}, GL_UNSIGNED_SHORT, 8, vertices,
                       indexes, &vertexCount, &indexCount);
    const TexturedVertex expected[4] = {
        {8, 9, 0.25f, 0.125f}, {12, 9, 0.5f, 0.125f}, {12, 11, 0.5f, 0.75f}, {8, 11, 0.25f, 0.75f}};
    for (int index = 0; index < 4; index++) {
        EXPECT_EQ(vertices[index].x, expected[index].x);
        EXPECT_EQ(vertices[index].y, expected[index].y);
        EXPECT_EQ(vertices[index].s, expected[index].s);
        EXPECT_EQ(vertices[index].t, expected[index].t);
    }
    EXPECT_EQ(std::vector<uint16_t>(indexes, indexes + 6),
              (std::vector<uint16_t>{8, 9, 10, 10, 11, 8}));
    EXPECT_EQ(vertexCount, 4u);
    EXPECT_EQ(indexCount, 6u);

    // A missing entry still gives the quad, with texture coordinates 0; the colour form writes
    // the colour into every vertex; (0, 0) puts the lower-left corner on the offset.
    TexturedColoredVertex colored[4];
    // The index buffer and both counters may be null when only vertices are wanted.
    atlas->getVerticesWithColor("missing", {1, 2}, {0, 0}, {3, 3}, {0.5f, 0.25f, 1, 0.75f},
                                GL_UNSIGNED_SHORT, 0, colored, nullptr, nullptr, nullptr);
    EXPECT_EQ(colored[0].x, 1);
    EXPECT_EQ(colored[0].y, 2);
    EXPECT_EQ(colored[2].x, 4);
    EXPECT_EQ(colored[2].y, 5);
    for (const TexturedColoredVertex& vertex : colored) {
        EXPECT_EQ(vertex.s + vertex.t, 0.0f);
        EXPECT_EQ(vertex.r, 0.5f);
        EXPECT_EQ(vertex.g, 0.25f);
        EXPECT_EQ(vertex.b, 1.0f);
        EXPECT_EQ(vertex.a, 0.75f);
    }

    // Counting only.
    atlas->getVertices("door", {0, 0}, {0, 0}, {1, 1}, GL_UNSIGNED_SHORT, 0, nullptr, nullptr,
                       &vertexCount, &indexCount);
    // The counters still held 4 and 6 from the first quad, and counting adds to them.
    EXPECT_EQ(vertexCount, 8u);
    EXPECT_EQ(indexCount, 12u);
}

TEST(GLTextureAtlas, IndexesTakeTheWidthOfTheirType) {
    auto atlas = GLTextureAtlas::create();
    uint8_t bytes[6] = {};
    // The key "a" has no entry and no vertex buffer is given; the indexes depend on neither.
    // Starting at 250, the highest index is 253, which still fits a byte.
    atlas->getVertices("a", {}, {}, {1, 1}, GL_UNSIGNED_BYTE, 250, nullptr, bytes, nullptr,
                       nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6),
              (std::vector<uint8_t>{250, 251, 252, 252, 253, 250}));
    uint32_t ints[6] = {};
    // 70000 is above 65535, so writing it through 16 bits would change the values.
    atlas->getVertices("a", {}, {}, {1, 1}, GL_UNSIGNED_INT, 70000, nullptr, ints, nullptr,
                       nullptr);
    EXPECT_EQ(std::vector<uint32_t>(ints, ints + 6),
              (std::vector<uint32_t>{70000, 70001, 70002, 70002, 70003, 70000}));
    uint32_t untouched[6] = {7, 7, 7, 7, 7, 7};
    // GL_FLOAT is not an index type, so nothing is written and the sevens remain.
    atlas->getVertices("a", {}, {}, {1, 1}, GL_FLOAT, 0, nullptr, untouched, nullptr, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(untouched, untouched + 6), std::vector<uint32_t>(6, 7));
}

TEST(GLTextureAtlas, AutomaticDimensionsComeFromTheTexture) {
    auto atlas = GLTextureAtlas::create();
    atlas->setEntry("gem", {0, 0.25f, 0.5f, 1});
    // The automatic marker is an infinity, as the check below shows, so it cannot be confused with
    // a finite size.
    constexpr float automatic = ATLAS_SIZE_AUTOMATIC;

    // No texture yet: the values come back as given.
    Vector2f unchanged = atlas->getEntryDimensions("gem", automatic, 3);
    EXPECT_TRUE(std::isinf(unchanged.x));
    EXPECT_EQ(unchanged.y, 3);

    auto texture = sizedTexture(256, 128);
    atlas->setTexture(texture.get(), false);
    struct Case {
        float width, height, expectedWidth, expectedHeight;
    };
    // The entry measures 0.25 * 256 by 0.5 * 128 texels, a 64 x 64 square. Two automatic values
    // give that size, one is derived from the other by the aspect ratio, and two given values pass
    // through unchanged.
    const Case cases[] = {
        {automatic, automatic, 64, 64},
        {32, automatic, 32, 32},
        {automatic, 16, 16, 16},
        {5, 7, 5, 7},
    };
    for (const Case& test : cases) {
        Vector2f size = atlas->getEntryDimensions("gem", test.width, test.height);
        EXPECT_FLOAT_EQ(size.x, test.expectedWidth);
        EXPECT_FLOAT_EQ(size.y, test.expectedHeight);
    }
    // This entry is 128 x 32 texels, so a width of 10 gives a height of 2.5. The ratio of the
    // texture coordinates alone would give 5, so the texture's own shape must be counted in.
    atlas->setEntry("wide", {0, 0.5f, 0, 0.25f});
    Vector2f keepsAspect = atlas->getEntryDimensions("wide", 10, automatic);
    EXPECT_FLOAT_EQ(keepsAspect.y, 10 * (0.25f * 128) / (0.5f * 256));
}

TEST(GLTextureAtlas, OwnsOnlyTexturesHandedOver) {
    // The flags are declared before the texture because its destructor still writes to one when
    // the test ends.
    bool borrowedDestroyed = false;
    bool ownedDestroyed = false;
    // This texture lives on the stack, so an atlas that deleted it would break the program.
    TrackedTexture borrowed(&borrowedDestroyed);
    {
        // The inner block ends the atlas's life before the last checks, so they see what its
        // destructor did.
        auto atlas = GLTextureAtlas::create();
        atlas->setTexture(&borrowed, false);
        EXPECT_FALSE(atlas->textureOwned());
        atlas->setTexture(new TrackedTexture(&ownedDestroyed), true);
        EXPECT_TRUE(atlas->textureOwned());
        EXPECT_FALSE(borrowedDestroyed);

        // Replacing an owned texture releases it.
        atlas->setTexture(&borrowed, false);
        EXPECT_TRUE(ownedDestroyed);
        EXPECT_EQ(atlas->texture, &borrowed);

        ownedDestroyed = false;
        atlas->setTexture(new TrackedTexture(&ownedDestroyed), true);
        // With a null texture the ownership argument has no effect: the old texture is released
        // and the atlas then owns nothing.
        atlas->setTexture(nullptr, true);
        EXPECT_TRUE(ownedDestroyed);
        EXPECT_FALSE(atlas->textureOwned());

        // The flag is cleared again so that the check after the block can only be met by the
        // atlas's destructor.
        ownedDestroyed = false;
        atlas->setTexture(new TrackedTexture(&ownedDestroyed), true);
    }
    EXPECT_TRUE(ownedDestroyed);
    EXPECT_FALSE(borrowedDestroyed);
}

}  // namespace
