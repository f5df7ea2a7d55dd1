/*
 * Turns resource names into files below the root folder and remembers whether any write failed.
 * The texture and atlas methods build JSON metadata and pass it to writeText; the text, PNG and
 * Ogg writers each create the parent folder, write, and hand the result to `check`. A failure is
 * reported and work continues, so callers can write everything and ask ok() once at the end.
 */
#include "tools/content/ResourceWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "framework/IOUtilities.h"
#include "tools/content/JsonWriter.h"
#include "tools/content/OggVorbisWriter.h"

std::string ResourceWriter::pathOf(const std::string& name) const {
    return root_ + "/" + name;
}

// The error_code overload doesn't throw, and the error is dropped here: if the folder is missing,
// opening the file fails next and `check` reports that.
void ResourceWriter::makeFolderFor(const std::string& name) const {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(pathOf(name)).parent_path(), error);
}

// ok_ is only ever set to false here, so a later success can't hide an earlier failure.
void ResourceWriter::check(bool success, const std::string& name) {
    if (!success) {
        std::fprintf(stderr, "Error: Couldn't write %s: %s\n", pathOf(name).c_str(),
                     std::strerror(errno));
        ok_ = false;
    }
}

void ResourceWriter::writeTexture(const std::string& textureName, const std::string& imageName,
                                  const RgbaCanvas& picture, const TextureSettings& settings) {
    // Any format other than GL_RGB is saved with four channels, so a new format needs a matching
    // channel count here as well as its name in the metadata.
    writePng(imageName, picture, settings.format == "GL_RGB" ? 3 : 4);
    JsonWriter json;
    json.beginObject()
        .number("format_version", 1)
        .string("image_name", imageName)
        .string("bitmap_data_format", settings.format)
        .string("bitmap_data_type", "GL_UNSIGNED_BYTE")
        .string("min_filter", settings.minFilter)
        .string("mag_filter", settings.magFilter)
        .string("wrap_s", settings.wrapS)
        .string("wrap_t", settings.wrapT)
        .string("auto_blend_mode", settings.blendMode)
        .boolean("auto_mipmap", settings.autoMipmap)
        .boolean("anisotropic_filter", false)
        .endObject();
    // The metadata is written even when the PNG failed; the failure remains visible through ok().
    writeText(textureName, json.text());
}

void ResourceWriter::writeAtlas(const std::string& atlasName, const std::string& textureName,
                                const std::vector<AtlasRegion>& regions) {
    JsonWriter json;
    json.beginObject()
        .number("format_version", 1)
        .string("texture_name", textureName)
        .beginObject("entries");
    for (const AtlasRegion& region : regions) {
        json.beginObject(region.name)
            .number("left", region.left)
            .number("right", region.right)
            .number("bottom", region.bottom)
            .number("top", region.top)
            .endObject();
    }
    // The first call closes "entries", the second the outer object. With no regions, "entries" is
    // still present but empty.
    json.endObject().endObject();
    writeText(atlasName, json.text());
}

void ResourceWriter::writePng(const std::string& name, const RgbaCanvas& picture, int channels) {
    makeFolderFor(name);
    check(picture.writePng(pathOf(name), channels), name);
}

void ResourceWriter::writeText(const std::string& name, const std::string& text) {
    makeFolderFor(name);
    check(writeFileSimple(pathOf(name), text.data(), text.size()), name);
}

void ResourceWriter::writeOgg(const std::string& name, int channels,
                              const std::vector<float>& samples, float quality) {
    makeFolderFor(name);
    check(writeOggVorbis(pathOf(name), channels, samples, quality), name);
}
