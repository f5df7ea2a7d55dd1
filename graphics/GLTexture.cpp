/*
 * Stores a texture's metadata, uploads its pixels and sets the OpenGL state for drawing with it.
 * deserialize yields only metadata and an image name; the OpenGL texture appears at the first
 * setImage, and textureName stays 0 until then, which is how the other methods tell that there is
 * nothing to update or delete. Drawing goes between activate and deactivate. Uploads change the
 * global unpack alignment and leave no texture bound, whatever was bound before.
 */
#include "graphics/GLTexture.h"

#include <vector>

#include "graphics/GLGraphics.h"
#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

namespace {

// Written by serialize, and the highest version that deserialize accepts.
constexpr uint16_t formatVersion = 1;

// Each of these tables serves both reading and writing, so a renamed entry would no longer match
// files that were already written.
constexpr EnumerationPair dataFormatNames[] = {
    {"GL_ALPHA", GL_ALPHA},
    {"GL_LUMINANCE", GL_LUMINANCE},
    {"GL_LUMINANCE_ALPHA", GL_LUMINANCE_ALPHA},
    {"GL_RGB", GL_RGB},
    {"GL_RGBA", GL_RGBA},
};
constexpr EnumerationPair dataTypeNames[] = {
    {"GL_UNSIGNED_BYTE", GL_UNSIGNED_BYTE},
    {"GL_UNSIGNED_SHORT_5_6_5", GL_UNSIGNED_SHORT_5_6_5},
    {"GL_UNSIGNED_SHORT_4_4_4_4", GL_UNSIGNED_SHORT_4_4_4_4},
    {"GL_UNSIGNED_SHORT_5_5_5_1", GL_UNSIGNED_SHORT_5_5_5_1},
};
constexpr EnumerationPair minFilterNames[] = {
    {"GL_NEAREST", GL_NEAREST},
    {"GL_LINEAR", GL_LINEAR},
    {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
    {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
    {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
    {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
};
constexpr EnumerationPair magFilterNames[] = {
    {"GL_NEAREST", GL_NEAREST},
    {"GL_LINEAR", GL_LINEAR},
};
constexpr EnumerationPair wrapNames[] = {
    {"GL_CLAMP_TO_EDGE", GL_CLAMP_TO_EDGE},
    {"GL_REPEAT", GL_REPEAT},
};
constexpr EnumerationPair blendModeNames[] = {
    {"AUTO_BLEND_MODE_NONE", AUTO_BLEND_MODE_NONE},
    {"AUTO_BLEND_MODE_OPAQUE", AUTO_BLEND_MODE_OPAQUE},
    {"AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED", AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED},
    {"AUTO_BLEND_MODE_TRANSPARENT_PREMULTIPLIED", AUTO_BLEND_MODE_TRANSPARENT_PREMULTIPLIED},
};

// Bytes a pixel takes in the formats whose components are one byte each; 0 for the packed ones.
uint32_t bytesPerPixel(GLenum format, GLenum type) {
    // A result of 0 makes setImage leave the smaller levels to the driver, since halveImage can
    // only average whole bytes.
    if (type != GL_UNSIGNED_BYTE) {
        return 0;
    }
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
            return 1;
        case GL_LUMINANCE_ALPHA:
            return 2;
        case GL_RGB:
            return 3;
        case GL_RGBA:
            return 4;
        default:
            return 0;
    }
}

bool isPowerOfTwo(uint32_t value) {
    // Subtracting 1 and masking clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4. Zero would
    // pass that test too, so it is excluded first.
    return value != 0 && (value & (value - 1)) == 0;
}

// The next mipmap level of an image whose sides are powers of two, rows packed: every component
// the rounded average of the 2 × 2 it covers (2 × 1 or 1 × 2 once a side is down to one pixel).
std::vector<uint8_t> halveImage(const uint8_t* pixels, uint32_t width, uint32_t height,
                                uint32_t bytesPerRow, uint32_t pixelBytes) {
    const uint32_t halfWidth = width > 1 ? width / 2 : 1;
    const uint32_t halfHeight = height > 1 ? height / 2 : 1;
    // A step of 0 makes the second sample the same as the first when a side is one pixel, so the
    // sum still has four terms. For a column one pixel wide with 10 above 20, (10 + 10 + 20 + 20 +
    // 2) / 4 gives 15, and nothing is read outside the image.
    const uint32_t stepX = width > 1 ? pixelBytes : 0;
    const uint32_t stepY = height > 1 ? bytesPerRow : 0;
    std::vector<uint8_t> half(static_cast<size_t>(halfWidth) * halfHeight * pixelBytes);
    uint8_t* out = half.data();
    for (uint32_t y = 0; y < halfHeight; y++) {
        const uint8_t* top = pixels + static_cast<size_t>(y) * 2 * bytesPerRow;
        const uint8_t* bottom = top + stepY;
        for (uint32_t x = 0; x < halfWidth; x++) {
            for (uint32_t component = 0; component < pixelBytes; component++) {
                // Adding 2 before dividing by 4 rounds to the nearest value: 1, 2, 2, 2 gives 9 /
                // 4 = 2, where 7 / 4 would give 1. The sum is an int, and four times 255 still
                // comes out as 255, so the cast loses nothing.
                const size_t left = static_cast<size_t>(x) * 2 * pixelBytes + component;
                *out++ = static_cast<uint8_t>(
                    (top[left] + top[left + stepX] + bottom[left] + bottom[left + stepX] + 2) / 4);
            }
        }
    }
    return half;
}

// Either extension will do, as both use the same token values. The flags are filled in by
// glewInit, so they read false before it has run.
bool anisotropySupported() {
    return GLEW_EXT_texture_filter_anisotropic || GLEW_ARB_texture_filter_anisotropic;
}

}  // namespace

GLTexture::GLTexture(GLenum bitmapDataFormat, GLenum bitmapDataType, GLenum minFilter,
                     GLenum magFilter, GLenum wrapS, GLenum wrapT, AutoBlendMode autoBlendMode,
                     bool autoMipmap, bool anisotropicFilter)
    : bitmapDataFormat(bitmapDataFormat),
      bitmapDataType(bitmapDataType),
      minFilter(minFilter),
      magFilter(magFilter),
      wrapS(wrapS),
      wrapT(wrapT),
      autoBlendMode(autoBlendMode),
      autoMipmap(autoMipmap),
      anisotropicFilter(anisotropicFilter) {}

std::unique_ptr<GLTexture> GLTexture::create(GLenum bitmapDataFormat, GLenum bitmapDataType,
                                             GLenum minFilter, GLenum magFilter, GLenum wrapS,
                                             GLenum wrapT, AutoBlendMode autoBlendMode,
                                             bool autoMipmap, bool anisotropicFilter) {
    return std::make_unique<GLTexture>(bitmapDataFormat, bitmapDataType, minFilter, magFilter,
                                       wrapS, wrapT, autoBlendMode, autoMipmap, anisotropicFilter);
}

// Reads the fields in the order serialize writes them. The status is checked after the last read,
// and no texture is made unless it is still OK.
std::unique_ptr<GLTexture> GLTexture::deserialize(DeserializationContext& context) {
    context.beginStructure("gltexture");
    uint16_t version = context.readUInt16("format_version");
    // This nullptr comes with a status that is still OK, so a caller cannot tell a too new version
    // from the status alone. A failed read of the version goes on to the check at the end.
    if (context.status == SERIALIZATION_ERROR_OK && version > formatVersion) {
        return nullptr;
    }
    const char* imageName = context.readString("image_name");
    GLenum dataFormat = context.readEnumeration("bitmap_data_format", dataFormatNames);
    GLenum dataType = context.readEnumeration("bitmap_data_type", dataTypeNames);
    GLenum minFilter = context.readEnumeration("min_filter", minFilterNames);
    GLenum magFilter = context.readEnumeration("mag_filter", magFilterNames);
    GLenum wrapS = context.readEnumeration("wrap_s", wrapNames);
    GLenum wrapT = context.readEnumeration("wrap_t", wrapNames);
    auto blendMode =
        static_cast<AutoBlendMode>(context.readEnumeration("auto_blend_mode", blendModeNames));
    bool autoMipmap = context.readBoolean("auto_mipmap");
    bool anisotropicFilter = context.readBoolean("anisotropic_filter");
    context.endStructure();
    if (context.status != SERIALIZATION_ERROR_OK || imageName == nullptr) {
        return nullptr;
    }
    auto texture = create(dataFormat, dataType, minFilter, magFilter, wrapS, wrapT, blendMode,
                          autoMipmap, anisotropicFilter);
    // The characters are copied only here, so the pointer from readString has to stay valid
    // through all the reads after it.
    texture->imageName = imageName;
    return texture;
}

// Writes the metadata only; the pixels, their size and the OpenGL name are not stored, so a
// texture read back needs setImage again.
void GLTexture::serialize(SerializationContext& context) const {
    context.beginStructure("gltexture");
    context.writeUInt16("format_version", formatVersion);
    context.writeString("image_name", imageName.c_str());
    context.writeEnumeration("bitmap_data_format", static_cast<int32_t>(bitmapDataFormat),
                             dataFormatNames);
    context.writeEnumeration("bitmap_data_type", static_cast<int32_t>(bitmapDataType),
                             dataTypeNames);
    context.writeEnumeration("min_filter", static_cast<int32_t>(minFilter), minFilterNames);
    context.writeEnumeration("mag_filter", static_cast<int32_t>(magFilter), magFilterNames);
    context.writeEnumeration("wrap_s", static_cast<int32_t>(wrapS), wrapNames);
    context.writeEnumeration("wrap_t", static_cast<int32_t>(wrapT), wrapNames);
    context.writeEnumeration("auto_blend_mode", autoBlendMode, blendModeNames);
    context.writeBoolean("auto_mipmap", autoMipmap);
    context.writeBoolean("anisotropic_filter", anisotropicFilter);
    context.endStructure();
}

GLTexture::~GLTexture() {
    if (textureName != 0) {
        glDeleteTextures(1, &textureName);
    }
}

// OpenGL works out the distance between rows by rounding the packed row up to this alignment, so
// the largest of 4, 2 and 1 that divides bytesPerRow is chosen: 12 gives 4, 6 gives 2, 9 gives 1.
// Three RGB pixels in rows 12 bytes apart work, as 9 rounds up to 12. Rows padded further than
// that rounding cannot be described this way.
GLint GLTexture::unpackAlignment(uint32_t bytesPerRow) {
    if (bytesPerRow % 4 == 0) {
        return 4;
    }
    return bytesPerRow % 2 == 1 ? 1 : 2;
}

// Anisotropic filtering is an extension: where the implementation lacks it, the texture is
// simply filtered without it.
void GLTexture::applyAnisotropy(bool maximum) {
    if (!anisotropySupported()) {
        return;
    }
    // An amount of 1 means no anisotropy, so passing false resets a texture that had it. The
    // texture must already be bound.
    GLfloat amount = 1.0f;
    if (maximum) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &amount);
    }
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
}

// Sets the parameters, uploads the given level and, where it can, computes the smaller ones on the
// CPU. The pixels must be in bitmapDataFormat and bitmapDataType. A null pointer reserves storage
// without filling it.
void GLTexture::setImage(GLint mipLevel, uint32_t width, uint32_t height, uint32_t bytesPerRow,
                         const void* pixels) {
    if (textureName == 0) {
        glGenTextures(1, &textureName);
    }
    pixelWidth = width;
    pixelHeight = height;
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    if (anisotropicFilter) {
        applyAnisotropy(true);
    }
    // The alignment is global state left over from whichever upload came last, so it is set before
    // each one.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(bytesPerRow));
    const bool mipmaps = autoMipmap && GLGraphics::getOpenGLAPIVersion() <= 2;
    // The smaller levels of a whole image of one-byte components with sides that are powers of
    // two are made here: far quicker than the driver's own generation, which draws each level.
    const uint32_t pixelBytes = bytesPerPixel(bitmapDataFormat, bitmapDataType);
    // Sides that are powers of two halve exactly down to 1, which halveImage relies on. With null
    // pixels there is nothing to average.
    const bool levelsMadeHere = mipmaps && mipLevel == 0 && pixelBytes != 0 &&
                                isPowerOfTwo(width) && isPowerOfTwo(height) && pixels != nullptr;
    // This has to come before the upload, because the driver generates the smaller levels when
    // level 0 changes.
    if (mipmaps && !levelsMadeHere) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    }
    glTexImage2D(GL_TEXTURE_2D, mipLevel, static_cast<GLint>(bitmapDataFormat),
                 static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, bitmapDataFormat,
                 bitmapDataType, pixels);
    if (levelsMadeHere) {
        std::vector<uint8_t> level;
        const uint8_t* above = static_cast<const uint8_t*>(pixels);
        uint32_t aboveRow = bytesPerRow;
        GLint levelIndex = 0;
        // Each round halves the level above until both sides are 1: 8 × 2 gives 4 × 1, 2 × 1 and 1
        // × 1 as levels 1 to 3. A 1 × 1 image skips the loop.
        while (width > 1 || height > 1) {
            // From the second round on, above points into level's own buffer. That works because
            // halveImage fills a new vector before the assignment replaces the old one; above must
            // then be set again.
            level = halveImage(above, width, height, aboveRow, pixelBytes);
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
            aboveRow = width * pixelBytes;
            above = level.data();
            // The alignment can change from level to level: RGB rows of 4 pixels take 12 bytes and
            // allow 4, the next rows of 2 pixels take 6 and allow only 2.
            glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(aboveRow));
            glTexImage2D(GL_TEXTURE_2D, ++levelIndex, static_cast<GLint>(bitmapDataFormat),
                         static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                         bitmapDataFormat, bitmapDataType, above);
        }
        // Later changes to the image still bring the smaller levels along.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The region is in pixels of the given level and must lie inside it, in the same format and type
// as the first upload. When setImage turned on GL_GENERATE_MIPMAP, a change to level 0 also renews
// the smaller levels.
void GLTexture::updateImage(GLint mipLevel, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                            uint32_t bytesPerRow, const void* pixels) {
    if (textureName == 0) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(bytesPerRow));
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, static_cast<GLint>(x), static_cast<GLint>(y),
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), bitmapDataFormat,
                    bitmapDataType, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLTexture::updateTexParams() {
    if (textureName == 0) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    // Called for false as well, unlike in setImage, so that switching anisotropicFilter off takes
    // effect on an existing texture.
    applyAnisotropy(anisotropicFilter);
}

// Before the first setImage this binds texture 0, which is the same as having none bound.
void GLTexture::activate() {
    switch (autoBlendMode) {
        case AUTO_BLEND_MODE_OPAQUE:
            glDisable(GL_BLEND);
            break;
        case AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        // The colour was already multiplied by alpha, so it is added as it is: white at alpha 0.5
        // is held as 0.5 and adds 0.5. Multiplying by source alpha again would add only 0.25.
        case AUTO_BLEND_MODE_TRANSPARENT_PREMULTIPLIED:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case AUTO_BLEND_MODE_NONE:
            break;
    }
    if (GLGraphics::getOpenGLAPIVersion() != 4) {
        glEnable(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, textureName);
}

void GLTexture::deactivate() {
    glBindTexture(GL_TEXTURE_2D, 0);
    if (GLGraphics::getOpenGLAPIVersion() != 4) {
        glDisable(GL_TEXTURE_2D);
    }
    // Blending ends up off after either transparent mode, even if it was on before activate, and
    // the blend factors stay as they were set. The other two modes leave GL_BLEND alone here.
    if (autoBlendMode == AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED ||
        autoBlendMode == AUTO_BLEND_MODE_TRANSPARENT_PREMULTIPLIED) {
        glDisable(GL_BLEND);
    }
}
