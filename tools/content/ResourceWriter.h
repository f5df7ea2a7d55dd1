#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "tools/content/RgbaCanvas.h"

// How a texture is sampled and blended; written into its metadata file.
struct TextureSettings {
    std::string format = "GL_RGBA";  // matches the PNG's channels: GL_RGBA 4, GL_RGB 3
    std::string minFilter = "GL_LINEAR_MIPMAP_LINEAR";
    std::string magFilter = "GL_LINEAR";
    std::string wrapS = "GL_CLAMP_TO_EDGE";
    std::string wrapT = "GL_CLAMP_TO_EDGE";
    std::string blendMode = "AUTO_BLEND_MODE_TRANSPARENT_NONPREMULTIPLIED";
    bool autoMipmap = true;
};

// One named region of an atlas texture, in texture coordinates (t = 0 at the bottom).
struct AtlasRegion {
    std::string name;
    float left, right, bottom, top;
};

// Writes the files of the resource folder below `root`, creating folders as needed. Every name
// is a resource name: a path relative to the resource folder.
class ResourceWriter {
  public:
    explicit ResourceWriter(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }
    std::string pathOf(const std::string& name) const;

    // The PNG `imageName` and its texture metadata file `textureName`.
    void writeTexture(const std::string& textureName, const std::string& imageName,
                      const RgbaCanvas& picture, const TextureSettings& settings);
    void writeAtlas(const std::string& atlasName, const std::string& textureName,
                    const std::vector<AtlasRegion>& regions);
    void writePng(const std::string& name, const RgbaCanvas& picture, int channels);
    void writeText(const std::string& name, const std::string& text);
    // Safe to call from several threads at once (the music is written that way).
    void writeOgg(const std::string& name, int channels, const std::vector<float>& samples,
                  float quality);

    // False once any file failed to be written.
    bool ok() const { return ok_; }

  private:
    void makeFolderFor(const std::string& name) const;
    void check(bool success, const std::string& name);

    std::string root_;
    std::atomic<bool> ok_{true};
};
