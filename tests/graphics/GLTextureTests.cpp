/*
 * Checks how texture metadata is read from JSON, written back and refused when it is wrong, and
 * how the unpack alignment is derived. No OpenGL context is made, so these tests stay with what a
 * texture does before it has an image. The metadata helper builds a complete valid file and swaps
 * or drops a single field, so a refusal can be traced to that field alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "graphics/GLTexture.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

// The json text is pasted in as it stands, so a string value brings its own quotes.
struct Field {
    const char* key;
    const char* json;
};

// A metadata file with every field valid, except the one `replaced` overrides (a json of null
// leaves the key out).
std::string metadata(Field replaced = {"", ""}) {
    const Field fields[] = {
        {"format_version", "1"},
        {"image_name", "\"textures/gem.png\""},
        {"bitmap_data_format", "\"GL_RGBA\""},
        {"bitmap_data_type", "\"GL_UNSIGNED_BYTE\""},
        {"min_filter", "\"GL_LINEAR_MIPMAP_LINEAR\""},
        {"mag_filter", "\"GL_NEAREST\""},
        {"wrap_s", "\"GL_REPEAT\""},
        {"wrap_t", "\"GL_CLAMP_TO_EDGE\""},
        {"auto_blend_mode", "\"AUTO_BLEND_MODE_TRANSPARENT_PREMULTIPLIED\""},
        {"auto_mipmap", "true"},
        {"anisotropic_filter", "false"},
    };
    std::string text = "{";
    for (const Field& field : fields) {
        bool isReplaced = std::string(field.key) == replaced.key;
        const char* json = isReplaced ? replaced.json : field.json;
        if (json == nullptr) {
            continue;
        }
        // A comma is added only once something follows the opening brace, so leaving out the first
        // field still gives valid JSON.
        if (text.size() > 1) {
            text += ", ";
        }
        text += '"';
        text += field.key;
        text += "\": ";
        text += json;
    }
    return text + "}";
}

TEST(GLTexture, LoadsEveryFieldOfTheMetadataFile) {
    auto context = JSONDeserializationContext::createWithString(metadata());
    ASSERT_EQ(context->status, 0);
    auto texture = GLTexture::deserialize(*context);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->imageName, "textures/gem.png");
    EXPECT_EQ(texture->bitmapDataFormat, GLenum{GL_RGBA});
    EXPECT_EQ(texture->bitmapDataType, GLenum{GL_UNSIGNED_BYTE});
    EXPECT_EQ(texture->minFilter, GLenum{GL_LINEAR_MIPMAP_LINEAR});
    EXPECT_EQ(texture->magFilter, GLenum{GL_NEAREST});
    EXPECT_EQ(texture->wrapS, GLenum{GL_REPEAT});
    EXPECT_EQ(texture->wrapT, GLenum{GL_CLAMP_TO_EDGE});
    EXPECT_EQ(texture->autoBlendMode, AUTO_BLEND_MODE_TRANSPARENT_PREMULTIPLIED);
    EXPECT_TRUE(texture->autoMipmap);
    EXPECT_FALSE(texture->anisotropicFilter);
    // Reading metadata creates nothing in OpenGL; the name and the size stay 0 until an image is
    // set.
    EXPECT_EQ(texture->textureName, 0u);
    EXPECT_EQ(texture->pixelWidth, 0u);

    // What it writes reads back the same.
    auto writer = JSONSerializationContext::create();
    texture->serialize(*writer);
    auto text = writer->writeToString(JSON_EMITTER_FORMAT_MULTI_LINE);
    ASSERT_TRUE(text);
    auto reread = JSONDeserializationContext::createWithString(*text);
    auto copy = GLTexture::deserialize(*reread);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->imageName, texture->imageName);
    EXPECT_EQ(copy->minFilter, texture->minFilter);
    EXPECT_EQ(copy->autoBlendMode, texture->autoBlendMode);
    EXPECT_EQ(copy->autoMipmap, texture->autoMipmap);
    // The first quote in the whole text opens this key, so the version is written ahead of every
    // other field.
    EXPECT_EQ(text->find("\"format_version\""), text->find('"'));
}

// Acceptance and reader status are checked apart because they can differ: version 2 is well-formed
// JSON, so the status stays 0 while the texture is still refused. Version 0 is accepted.
TEST(GLTexture, RejectsBadMetadataWithTheReadersStatus) {
    struct Case {
        Field field;
        bool accepted;
        int32_t status;
    };
    // The mipmap filter refused for mag_filter is valid for min_filter in the same file, as OpenGL
    // uses mipmaps only when shrinking. The number 1 is not taken as a boolean.
    const Case cases[] = {
        {{"format_version", "0"}, true, 0},
        {{"format_version", "2"}, false, 0},
        {{"mag_filter", "\"GL_LINEAR_MIPMAP_LINEAR\""}, false, SERIALIZATION_ERROR_ENUM_NOT_NAMED},
        {{"wrap_t", "\"GL_CLAMP\""}, false, SERIALIZATION_ERROR_ENUM_NOT_NAMED},
        {{"image_name", nullptr}, false, SERIALIZATION_ERROR_KEY_NOT_FOUND},
        {{"anisotropic_filter", nullptr}, false, SERIALIZATION_ERROR_KEY_NOT_FOUND},
        {{"auto_mipmap", "1"}, false, SERIALIZATION_ERROR_INCORRECT_TYPE},
        {{"bitmap_data_type", "\"GL_FLOAT\""}, false, SERIALIZATION_ERROR_ENUM_NOT_NAMED},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.field.key);
        auto context = JSONDeserializationContext::createWithString(metadata(test.field));
        auto texture = GLTexture::deserialize(*context);
        EXPECT_EQ(texture != nullptr, test.accepted);
        EXPECT_EQ(context->status, test.status);
    }
}

// The result is the largest of 1, 2 and 4 that divides the row length: 6 gives 2, 3 gives 1, and
// 12 gives 4.
TEST(GLTexture, UnpackAlignmentFollowsTheRowLength) {
    const std::pair<uint32_t, GLint> cases[] = {{6, 2}, {3, 1}, {8, 4}, {1, 1}, {2, 2}, {12, 4}};
    for (auto [bytesPerRow, alignment] : cases) {
        EXPECT_EQ(GLTexture::unpackAlignment(bytesPerRow), alignment) << bytesPerRow;
    }
}

}  // namespace
