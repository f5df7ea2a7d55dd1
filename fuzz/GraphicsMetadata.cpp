// Reads arbitrary text as a texture metadata, texture atlas and bitmap font file, and exercises
// whatever loads: saving it again, and measuring, hit testing and building vertices for a font.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

// Gives null both when the context reports a nonzero status and when T rejects the content, so
// callers need one test.
template <class T>
std::unique_ptr<T> load(std::string_view text) {
    auto context = JSONDeserializationContext::createWithString(text);
    if (context->status != 0) {
        return nullptr;
    }
    return T::deserialize(*context);
}

template <class T>
void save(const T& object) {
    auto writer = JSONSerializationContext::create();
    object.serialize(*writer);
    writer->writeToString(JSON_EMITTER_FORMAT_COMPACT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto texture = load<GLTexture>(text)) {
        save(*texture);
    }
    // Declared outside the font's block because the font is given a raw pointer to it; the font is
    // destroyed first. The pointer is null when the text is no atlas, so fonts are also exercised
    // without one.
    auto atlas = load<GLTextureAtlas>(text);
    if (atlas) {
        save(*atlas);
        for (const char* key : atlas->getKeys()) {
            atlas->getEntryDimensions(key, ATLAS_SIZE_AUTOMATIC, 1);
        }
    }
    if (auto font = load<GLBitmapFont>(text)) {
        save(*font);
        font->setTextureAtlas(atlas.get(), false);
        std::string_view sample = "AVa\tb Wo~";
        font->measureString(sample);
        font->indexAtWidth(sample, 1.5f, nullptr);
        unsigned int vertexCount = 0;
        unsigned int indexCount = 0;
        // The first call passes null buffers to obtain the counts. The second repeats the same
        // text and layout arguments, because the buffers are sized to exactly those counts and
        // different arguments could need more room.
        font->getStringVertices(sample, 1, {}, {0.5f, 0.5f}, GL_UNSIGNED_SHORT, 0, nullptr, nullptr,
                                &vertexCount, &indexCount);
        std::vector<TexturedVertex> vertices(vertexCount);
        std::vector<uint16_t> indexes(indexCount);
        font->getStringVertices(sample, 1, {}, {0.5f, 0.5f}, GL_UNSIGNED_SHORT, 0, vertices.data(),
                                indexes.data(), nullptr, nullptr);
    }
    return 0;
}
