#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BurlObject.h"
#include "framework/math/Vector2f.h"
#include "graphics/AtlasEntry.h"
#include "graphics/Color4f.h"
#include "graphics/TexturedColoredVertex.h"
#include "graphics/TexturedVertex.h"

class DeserializationContext;
class GLTexture;
class HashTable;
class SerializationContext;

// A size passed to getEntryDimensions to have it computed from the entry and the texture.
constexpr float ATLAS_SIZE_AUTOMATIC = std::numeric_limits<float>::infinity();

// Named rectangular regions of one texture, turned into ready-to-draw quads. Stored in a
// "gltextureatlas" file that names the texture; the loader attaches that texture afterwards.
//
// Entries live in a hash table of four-float arrays (left, right, bottom, top), whose key order
// is the order of getKeys and of the saved file.
class GLTextureAtlas : public BurlObject {
  public:
    GLTextureAtlas();
    static std::unique_ptr<GLTextureAtlas> create();
    // Reads a "gltextureatlas" structure; nullptr when the context reports an error or the
    // format version is newer than 1 (the caller reports the context's status).
    static std::unique_ptr<GLTextureAtlas> deserialize(DeserializationContext& context);
    void serialize(SerializationContext& context) const;
    ~GLTextureAtlas() override;

    // Attaches `texture` (which may be null), releasing the current one first when the atlas
    // owns it. The atlas owns the new one only when it is present and `takeOwnership` is set.
    void setTexture(GLTexture* texture, bool takeOwnership);
    bool textureOwned() const { return ownedTexture_ != nullptr; }

    // The entry names in table order, valid until the entries change.
    std::vector<const char*> getKeys(size_t* outCount = nullptr) const;
    bool hasKey(std::string_view key) const;
    void setEntry(std::string_view key, AtlasEntry entry);
    bool removeEntry(std::string_view key);
    // All four bounds 0 for a key the atlas lacks.
    AtlasEntry lookup(std::string_view key) const;

    // The size (width, height) with any dimension passed as ATLAS_SIZE_AUTOMATIC computed from
    // the entry and the attached texture's pixel size: both automatic give the entry's size in
    // texels, one automatic keeps the entry's aspect. Without a texture (or with one of size 0)
    // the two values come back unchanged.
    Vector2f getEntryDimensions(std::string_view key, float width, float height) const;

    // One quad of `size` whose point `relativeOrigin` (a fraction of the size: (0, 0) the
    // lower-left corner, (0.5, 0.5) the centre) lands on `offset`. With outVertices, writes the
    // four vertices lower-left, lower-right, upper-right, upper-left; with outIndexes, the six
    // indexes baseIndex + 0, 1, 2, 2, 3, 0 in the width of `indexType`. Adds 4 and 6 to the
    // counters when they are given: callers count with no buffers, allocate, then fill.
    void getVertices(std::string_view key, Vector2f offset, Vector2f relativeOrigin, Vector2f size,
                     GLenum indexType, uint32_t baseIndex, TexturedVertex* outVertices,
                     void* outIndexes, unsigned int* ioVertexCount,
                     unsigned int* ioIndexCount) const;
    void getVerticesWithColor(std::string_view key, Vector2f offset, Vector2f relativeOrigin,
                              Vector2f size, Color4f color, GLenum indexType, uint32_t baseIndex,
                              TexturedColoredVertex* outVertices, void* outIndexes,
                              unsigned int* ioVertexCount, unsigned int* ioIndexCount) const;

    // Resource name of the texture metadata file; empty for atlases made in code.
    std::string textureName;
    GLTexture* texture = nullptr;

  private:
    struct Quad {
        float x0, x1, y0, y1;
        AtlasEntry entry;
    };
    Quad quad(std::string_view key, Vector2f offset, Vector2f relativeOrigin, Vector2f size) const;

    std::unique_ptr<HashTable> entries_;
    std::unique_ptr<GLTexture> ownedTexture_;
};
