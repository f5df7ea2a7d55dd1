#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/BurlObject.h"

class DeserializationContext;
class SerializationContext;

// What activating a texture does to blending (and deactivating it undoes).
enum AutoBlendMode : int32_t {
    AUTO_BLEND_MODE_NONE = 0,                          // blending left as it is
    AUTO_BLEND_MODE_OPAQUE = 1,                        // blending off
    AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED = 2,  // source alpha, one minus source alpha
    AUTO_BLEND_MODE_TRANSPARENT_PREMULTIPLIED = 3,     // one, one minus source alpha
};

// A two-dimensional OpenGL texture and the metadata that says how to build and use it. The
// metadata is stored in a small "gltexture" file that names the PNG image; the loader decodes
// that image separately and hands its pixels to setImage.
//
// Only setImage, updateImage, updateTexParams, activate, deactivate and the destructor touch
// OpenGL; a texture that never received an image makes no OpenGL call at all.
class GLTexture : public BurlObject {
  public:
    GLTexture(GLenum bitmapDataFormat, GLenum bitmapDataType, GLenum minFilter, GLenum magFilter,
              GLenum wrapS, GLenum wrapT, AutoBlendMode autoBlendMode, bool autoMipmap,
              bool anisotropicFilter);
    static std::unique_ptr<GLTexture> create(GLenum bitmapDataFormat, GLenum bitmapDataType,
                                             GLenum minFilter, GLenum magFilter, GLenum wrapS,
                                             GLenum wrapT, AutoBlendMode autoBlendMode,
                                             bool autoMipmap, bool anisotropicFilter);
    // Reads a "gltexture" structure; nullptr when the context reports an error or the format
    // version is newer than 1 (the caller reports the context's status).
    static std::unique_ptr<GLTexture> deserialize(DeserializationContext& context);
    void serialize(SerializationContext& context) const;

    // Deletes the OpenGL texture when one was created.
    ~GLTexture() override;

    // Uploads an image at `mipLevel`, creating the OpenGL texture on first use; the unpack
    // alignment follows `bytesPerRow` (4, 2 or 1).
    virtual void setImage(GLint mipLevel, uint32_t width, uint32_t height, uint32_t bytesPerRow,
                          const void* pixels);
    // Replaces a region of an uploaded image; does nothing before the first setImage.
    virtual void updateImage(GLint mipLevel, uint32_t x, uint32_t y, uint32_t width,
                             uint32_t height, uint32_t bytesPerRow, const void* pixels);
    // Reapplies wrapping, filters and anisotropy after they were changed; leaves the texture
    // bound. Does nothing before the first setImage.
    virtual void updateTexParams();
    // Applies the blend mode, enables texturing and binds the texture.
    virtual void activate();
    // Unbinds, disables texturing and undoes the blend mode.
    virtual void deactivate();

    // The unpack alignment for rows `bytesPerRow` apart.
    static GLint unpackAlignment(uint32_t bytesPerRow);

    // Resource name of the texture's PNG image; empty for textures made in code.
    std::string imageName;
    GLuint textureName = 0;
    uint32_t pixelWidth = 0;
    uint32_t pixelHeight = 0;
    GLenum bitmapDataFormat;
    GLenum bitmapDataType;
    GLenum minFilter;
    GLenum magFilter;
    GLenum wrapS;
    GLenum wrapT;
    AutoBlendMode autoBlendMode;
    bool autoMipmap;
    bool anisotropicFilter;

  private:
    void applyAnisotropy(bool maximum);
};
