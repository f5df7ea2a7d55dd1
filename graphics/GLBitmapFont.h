#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/BurlObject.h"
#include "framework/math/Vector2f.h"
#include "graphics/BitmapFontCharacter.h"
#include "graphics/Color4f.h"
#include "graphics/TexturedColoredVertex.h"
#include "graphics/TexturedVertex.h"

class DeserializationContext;
class GLTextureAtlas;
class SerializationContext;

// Single-line text in the 95 printable ASCII characters (codes 32 to 126), drawn from glyph
// pictures kept in a texture atlas. Every other byte of a string is skipped: it has no width,
// no vertices and breaks kerning between its neighbours. Metrics are in em; drawing operations
// take the em height in drawing units. Stored in a "glbitmapfont" file that names the atlas;
// the loader attaches the atlas afterwards.
//
// Without an atlas the font still measures and builds vertices (with texture coordinates 0) and
// drawString_legacy draws nothing.
class GLBitmapFont : public BurlObject {
  public:
    static constexpr char FIRST_CHARACTER = ' ';
    static constexpr char LAST_CHARACTER = '~';
    static constexpr size_t CHARACTER_COUNT = 95;
    // The result of indexAtWidth for an empty string.
    static constexpr size_t NO_INDEX = SIZE_MAX;

    using Characters = std::array<BitmapFontCharacter, CHARACTER_COUNT>;

    explicit GLBitmapFont(Characters characters);
    static std::unique_ptr<GLBitmapFont> create(Characters characters);
    // Reads a "glbitmapfont" structure; nullptr when the context reports an error, the format
    // version is not 2, "characters" does not hold each printable character exactly once, or a
    // kerning table names a previous character twice.
    static std::unique_ptr<GLBitmapFont> deserialize(DeserializationContext& context);
    void serialize(SerializationContext& context) const;
    ~GLBitmapFont() override;

    // Attaches `atlas` (which may be null), releasing the current one first when the font owns
    // it. The font owns the new one only when it is present and `takeOwnership` is set.
    void setTextureAtlas(GLTextureAtlas* atlas, bool takeOwnership);
    bool atlasOwned() const { return ownedAtlas_ != nullptr; }

    static bool isPrintable(char byte) { return byte >= FIRST_CHARACTER && byte <= LAST_CHARACTER; }
    // The metrics of a printable character (isPrintable must hold).
    const BitmapFontCharacter& character(char byte) const {
        return characters[static_cast<size_t>(byte - FIRST_CHARACTER)];
    }

    // Width in em: the advances plus the kerning between adjacent printable characters.
    float measureString(std::string_view string) const;
    // The index of the character under `emPosition` (em from the string's start) and, through
    // outLeadingEdge, whether the position lies in its leading half. Each character's cell is
    // its advance plus half of the kerning on either side; a position on a boundary belongs to
    // the following character. Past the end: the last index, trailing edge. Empty: NO_INDEX.
    size_t indexAtWidth(std::string_view string, float emPosition, bool* outLeadingEdge) const;
    // Six indexes per printable character (baseIndex + 4k + 0, 1, 2, 2, 3, 0 for the k-th), in
    // the width of `indexType`; returns how many that is.
    size_t getStringIndexes(std::string_view string, GLenum indexType, uint32_t baseIndex,
                            void* outIndexes) const;
    // One quad per printable character: vertices upper-left, lower-left, lower-right,
    // upper-right; indexes v + 0, 1, 2, 2, 3, 0 from baseIndex (v the vertices written so far).
    // `relativeOrigin` is the point of the text's box, as a fraction of its width and em height,
    // that lands on `offset`. A negative em height mirrors the glyphs vertically; the text still
    // runs left to right. Adds 4 and 6 per printable character to the counters when given:
    // callers count with no buffers, allocate, reset the counters, then fill.
    void getStringVertices(std::string_view string, float emHeight, Vector2f offset,
                           Vector2f relativeOrigin, GLenum indexType, uint32_t baseIndex,
                           TexturedVertex* outVertices, void* outIndexes,
                           unsigned int* ioVertexCount, unsigned int* ioIndexCount) const;
    void getStringVerticesWithColor(std::string_view string, float emHeight, Vector2f offset,
                                    Vector2f relativeOrigin, Color4f color, GLenum indexType,
                                    uint32_t baseIndex, TexturedColoredVertex* outVertices,
                                    void* outIndexes, unsigned int* ioVertexCount,
                                    unsigned int* ioIndexCount) const;
    // Draws at once with client-side arrays, the baseline's left end at (offsetX, offsetY), in
    // the current OpenGL colour, with the atlas's texture and its blend mode.
    void drawString_legacy(std::string_view string, float emHeight, float offsetX,
                           float offsetY) const;

    // Resource name of the texture atlas file; empty for fonts made in code.
    std::string atlasName;
    GLTextureAtlas* atlas = nullptr;
    Characters characters;

  private:
    template <class Vertex, class Emit>
    void buildQuads(std::string_view string, float emHeight, Vector2f offset,
                    Vector2f relativeOrigin, GLenum indexType, uint32_t baseIndex,
                    Vertex* outVertices, void* outIndexes, unsigned int* ioVertexCount,
                    unsigned int* ioIndexCount, Emit emit) const;

    std::unique_ptr<GLTextureAtlas> ownedAtlas_;
};
