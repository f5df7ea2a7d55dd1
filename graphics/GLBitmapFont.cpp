/*
 * Lays out one line of text as glyph quads, and reads and writes the font's metrics. Measuring,
 * hit testing and quad building share kerningBefore and skip the same bytes, so their positions
 * agree. buildQuads does the layout for both vertex formats and can run without buffers just to
 * count; drawString_legacy shows the whole path of counting, allocating, filling and drawing. A
 * deserialized font knows its atlas only by name, so setTextureAtlas must be called before its
 * text can be drawn.
 */
#include "graphics/GLBitmapFont.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/GLGraphics.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/QuadIndexes.h"
#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

namespace {

// serialize writes this number and deserialize accepts no other, so changing it makes existing
// files unreadable.
constexpr uint16_t formatVersion = 2;

// Gives the bytes per index for sizing a raw index buffer, and 0 for a type that is not one of the
// three index types.
size_t indexWidth(GLenum indexType) {
    switch (indexType) {
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_UNSIGNED_INT:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

GLBitmapFont::GLBitmapFont(Characters characters) : characters(std::move(characters)) {}

GLBitmapFont::~GLBitmapFont() = default;

std::unique_ptr<GLBitmapFont> GLBitmapFont::create(Characters characters) {
    return std::make_unique<GLBitmapFont>(std::move(characters));
}

std::unique_ptr<GLBitmapFont> GLBitmapFont::deserialize(DeserializationContext& context) {
    context.beginStructure("glbitmapfont");
    if (context.readUInt16("format_version") != formatVersion) {
        return nullptr;
    }
    const char* atlasName = context.readString("atlas_name");
    if (context.beginDictionary("characters") != CHARACTER_COUNT) {
        return nullptr;
    }
    Characters characters;
    std::array<bool, CHARACTER_COUNT> seen = {};
    // Exactly 95 keys, each a single printable character and none repeated, must fill all 95
    // slots, so no separate test for gaps is needed.
    for (size_t count = 0; count < CHARACTER_COUNT; count++) {
        const char* key = context.readNextDictionaryKey();
        if (key == nullptr || std::strlen(key) != 1 || !isPrintable(key[0])) {
            return nullptr;
        }
        // Slots follow the character codes from the space, code 32: "A" is code 65 and lands in
        // slot 33.
        size_t slot = static_cast<size_t>(key[0] - FIRST_CHARACTER);
        // A character given twice means another one is missing.
        if (seen[slot]) {
            return nullptr;
        }
        seen[slot] = true;
        BitmapFontCharacter& character = characters[slot];
        context.beginStructure(key);
        character.advance = context.readFloat("advance");
        character.glyphOffset = context.readFloat("glyph_offset");
        character.glyphWidth = context.readFloat("glyph_width");
        const char* atlasKey = context.readString("atlas_key");
        // A std::string cannot be built from a null pointer, so an absent key becomes an empty
        // one.
        character.atlasKey = atlasKey != nullptr ? atlasKey : "";
        size_t kerningCount = context.beginDictionary("kerning_table");
        for (size_t index = 0; index < kerningCount; index++) {
            const char* previousKey = context.readNextDictionaryKey();
            if (previousKey == nullptr) {
                return nullptr;
            }
            BitmapFontKerningEntry entry;
            // Only the first byte of the key is kept, so two keys that start alike count as
            // duplicates below.
            entry.previous = previousKey[0];
            entry.offset = context.readFloat(previousKey);
            // kerningAfter stops at its first match, so a second entry for the same character
            // could not take effect; the font is refused instead.
            for (const BitmapFontKerningEntry& earlier : character.kerningTable) {
                if (earlier.previous == entry.previous) {
                    return nullptr;
                }
            }
            character.kerningTable.push_back(entry);
        }
        context.endDictionary();
        context.endStructure();
    }
    context.endDictionary();
    context.endStructure();
    // The field reads above are not checked one by one. The context's status is tested once here,
    // before a font is built from them.
    if (context.status != SERIALIZATION_ERROR_OK || atlasName == nullptr) {
        return nullptr;
    }
    auto font = create(std::move(characters));
    font->atlasName = atlasName;
    return font;
}

// Fields go out under the names and in the order deserialize reads them, and all 95 slots are
// written, because its count check accepts nothing less.
void GLBitmapFont::serialize(SerializationContext& context) const {
    context.beginStructure("glbitmapfont");
    context.writeUInt16("format_version", formatVersion);
    context.writeString("atlas_name", atlasName.c_str());
    context.beginDictionary("characters");
    for (size_t slot = 0; slot < CHARACTER_COUNT; slot++) {
        const BitmapFontCharacter& character = characters[slot];
        // The key has to be a terminated string, so the character is paired with a zero byte; slot
        // 33 gives "A".
        char key[2] = {static_cast<char>(FIRST_CHARACTER + slot), 0};
        context.beginStructure(key);
        context.writeFloat("advance", character.advance);
        context.writeFloat("glyph_offset", character.glyphOffset);
        context.writeFloat("glyph_width", character.glyphWidth);
        context.writeString("atlas_key", character.atlasKey.c_str());
        context.beginDictionary("kerning_table");
        for (const BitmapFontKerningEntry& entry : character.kerningTable) {
            char previous[2] = {entry.previous, 0};
            context.writeFloat(previous, entry.offset);
        }
        context.endDictionary();
        context.endStructure();
    }
    context.endDictionary();
    context.endStructure();
}

void GLBitmapFont::setTextureAtlas(GLTextureAtlas* newAtlas, bool takeOwnership) {
    // An owned atlas that is being replaced is destroyed here, but attaching the same one again
    // must not delete it.
    if (ownedAtlas_.get() != newAtlas) {
        ownedAtlas_.reset();
    } else {
        // Ownership is dropped without deleting and taken back below if asked for. Passing the
        // owned atlas with takeOwnership false therefore hands the duty of freeing it to the
        // caller.
        ownedAtlas_.release();
    }
    atlas = newAtlas;
    if (newAtlas != nullptr && takeOwnership) {
        ownedAtlas_.reset(newAtlas);
    }
}

namespace {

// The kerning offset before string[index]: only between two adjacent printable characters.
float kerningBefore(const GLBitmapFont& font, std::string_view string, size_t index) {
    // The upper bound lets indexAtWidth ask about index + 1 at the last character and get 0.
    if (index == 0 || index >= string.size() || !GLBitmapFont::isPrintable(string[index]) ||
        !GLBitmapFont::isPrintable(string[index - 1])) {
        return 0.0f;
    }
    return font.character(string[index]).kerningAfter(string[index - 1]);
}

}  // namespace

// Sums the same kerning and advances as the pen in buildQuads, so alignment based on this width
// matches the quads. Glyph picture widths play no part, so a picture may reach past the measured
// end.
float GLBitmapFont::measureString(std::string_view string) const {
    float width = 0.0f;
    for (size_t index = 0; index < string.size(); index++) {
        if (isPrintable(string[index])) {
            width += kerningBefore(*this, string, index) + character(string[index]).advance;
        }
    }
    return width;
}

size_t GLBitmapFont::indexAtWidth(std::string_view string, float emPosition,
                                  bool* outLeadingEdge) const {
    // Set up front so that both the empty string and a position past the end report the trailing
    // edge.
    if (outLeadingEdge != nullptr) {
        *outLeadingEdge = false;
    }
    if (string.empty()) {
        return NO_INDEX;
    }
    float cellEnd = 0.0f;
    for (size_t index = 0; index < string.size(); index++) {
        if (!isPrintable(string[index])) {
            // Kerning never crosses a skipped byte, so nothing is pending here.
            continue;
        }
        // Splitting each kerning between its two neighbours keeps the cells adding up to
        // measureString. With two advances of 0.5 and a kerning of -0.125 between them, each cell
        // is 0.4375 wide and the total is 0.875.
        float cellWidth = character(string[index]).advance +
                          kerningBefore(*this, string, index) * 0.5f +
                          kerningBefore(*this, string, index + 1) * 0.5f;
        cellEnd += cellWidth;
        // The strict comparison gives a boundary to the next cell: in that example 0.4375 falls in
        // the second character, and in its leading half, which ends at 0.65625.
        if (cellEnd > emPosition) {
            if (outLeadingEdge != nullptr) {
                *outLeadingEdge = emPosition < cellEnd - cellWidth * 0.5f;
            }
            return index;
        }
    }
    // This is also reached when nothing in the string is printable, so the result can be the index
    // of a skipped byte.
    return string.size() - 1;
}

// Counts quads rather than bytes, so skipped bytes leave no gaps: "A", a tab and "B" with
// baseIndex 8 give quads starting at 8 and 12, and a result of 12. With a null outIndexes it only
// counts.
size_t GLBitmapFont::getStringIndexes(std::string_view string, GLenum indexType, uint32_t baseIndex,
                                      void* outIndexes) const {
    size_t quads = 0;
    for (char byte : string) {
        if (isPrintable(byte)) {
            if (outIndexes != nullptr) {
                writeQuadIndexes(indexType, baseIndex + static_cast<uint32_t>(quads * 4),
                                 outIndexes, quads);
            }
            quads++;
        }
    }
    return quads * 6;
}

// Walks the string once with a pen in em and hands each corner to emit, which alone knows the
// vertex layout. Both instantiations are in this file, so the template needs no definition in the
// header.
template <class Vertex, class Emit>
void GLBitmapFont::buildQuads(std::string_view string, float emHeight, Vector2f offset,
                              Vector2f relativeOrigin, GLenum indexType, uint32_t baseIndex,
                              Vertex* outVertices, void* outIndexes, unsigned int* ioVertexCount,
                              unsigned int* ioIndexCount, Emit emit) const {
    // Horizontal sizes use the absolute height, so a negative em height flips only top and bottom.
    // For text 3 em wide at height 20, offset (100, 50) and relative origin (0.5, 0), left is 70,
    // bottom 50 and top 70; at height -20 left stays 70 and top becomes 30.
    float scale = std::fabs(emHeight);
    float left = offset.x - measureString(string) * scale * relativeOrigin.x;
    float bottom = offset.y - relativeOrigin.y * emHeight;
    float top = bottom + emHeight;
    float pen = 0.0f;
    size_t quads = 0;
    for (size_t index = 0; index < string.size(); index++) {
        if (!isPrintable(string[index])) {
            continue;
        }
        const BitmapFontCharacter& glyph = character(string[index]);
        // Kerning moves the pen before the glyph is placed, and the advance is added only after
        // both edges are computed, so it affects the next glyph alone.
        pen += kerningBefore(*this, string, index);
        // With the pen at 0.5, a glyph offset of 0.125, a width of 0.5 and a scale of 16, the
        // picture spans left + 10 to left + 18.
        float glyphLeft = left + (pen + glyph.glyphOffset) * scale;
        float glyphRight = left + (pen + glyph.glyphOffset + glyph.glyphWidth) * scale;
        pen += glyph.advance;
        if (outVertices != nullptr) {
            // The atlas is consulted only when vertices are wanted, so a counting pass does no
            // lookups.
            AtlasEntry entry = atlas != nullptr ? atlas->lookup(glyph.atlasKey) : AtlasEntry();
            Vertex* quad = outVertices + quads * 4;
            emit(quad[0], glyphLeft, top, entry.left, entry.top);
            emit(quad[1], glyphLeft, bottom, entry.left, entry.bottom);
            emit(quad[2], glyphRight, bottom, entry.right, entry.bottom);
            emit(quad[3], glyphRight, top, entry.right, entry.top);
        }
        if (outIndexes != nullptr) {
            // Indexes start from baseIndex and not from the counters. A caller that appends
            // several strings to one buffer must advance baseIndex and both output pointers
            // itself.
            writeQuadIndexes(indexType, baseIndex + static_cast<uint32_t>(quads * 4), outIndexes,
                             quads);
        }
        quads++;
    }
    // The counters are added to, not set, so one pair can total several strings.
    if (ioVertexCount != nullptr) {
        *ioVertexCount += static_cast<unsigned int>(quads * 4);
    }
    if (ioIndexCount != nullptr) {
        *ioIndexCount += static_cast<unsigned int>(quads * 6);
    }
}

void GLBitmapFont::getStringVertices(std::string_view string, float emHeight, Vector2f offset,
                                     Vector2f relativeOrigin, GLenum indexType, uint32_t baseIndex,
                                     TexturedVertex* outVertices, void* outIndexes,
                                     unsigned int* ioVertexCount,
                                     unsigned int* ioIndexCount) const {
    buildQuads(string, emHeight, offset, relativeOrigin, indexType, baseIndex, outVertices,
               outIndexes, ioVertexCount, ioIndexCount,
               [](TexturedVertex& vertex, float x, float y, float s, float t) {
                   vertex = {x, y, s, t};
               });
}

void GLBitmapFont::getStringVerticesWithColor(std::string_view string, float emHeight,
                                              Vector2f offset, Vector2f relativeOrigin,
                                              Color4f color, GLenum indexType, uint32_t baseIndex,
                                              TexturedColoredVertex* outVertices, void* outIndexes,
                                              unsigned int* ioVertexCount,
                                              unsigned int* ioIndexCount) const {
    // The colour is captured by reference, which holds because emit is used only until buildQuads
    // returns. All vertices of the string get the same colour.
    buildQuads(string, emHeight, offset, relativeOrigin, indexType, baseIndex, outVertices,
               outIndexes, ioVertexCount, ioIndexCount,
               [&color](TexturedColoredVertex& vertex, float x, float y, float s, float t) {
                   vertex = {x, y, s, t, color.r, color.g, color.b, color.a};
               });
}

void GLBitmapFont::drawString_legacy(std::string_view string, float emHeight, float offsetX,
                                     float offsetY) const {
    if (atlas == nullptr || atlas->texture == nullptr) {
        return;
    }
    unsigned int vertexCount = 0;
    unsigned int indexCount = 0;
    // This first pass has no buffers and only counts; the index type passed here has no effect on
    // the counts.
    getStringVertices(string, emHeight, {offsetX, offsetY}, {0.0f, 0.0f}, GL_UNSIGNED_SHORT, 0,
                      nullptr, nullptr, &vertexCount, &indexCount);
    // Text without printable characters stops here, which also ensures that vertices[0] exists
    // when its address is taken below.
    if (vertexCount == 0) {
        return;
    }
    // Sixteen-bit indexes reach 16384 characters; longer strings take 32-bit ones rather than
    // wrapping around onto the wrong vertices.
    GLenum indexType = vertexCount > 65536 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    std::vector<TexturedVertex> vertices(vertexCount);
    // The indexes are kept as raw bytes because their width is chosen at run time: 10 characters
    // have 60 indexes, which take 120 bytes at sixteen bits.
    std::vector<uint8_t> indexes(size_t{indexCount} * indexWidth(indexType));
    getStringVertices(string, emHeight, {offsetX, offsetY}, {0.0f, 0.0f}, indexType, 0,
                      vertices.data(), indexes.data(), nullptr, nullptr);

    // API version 4 feeds generic attributes, so the shader in use must read positions from
    // location 0 and texture coordinates from location 1. Other versions use the fixed-function
    // arrays.
    bool genericAttributes = GLGraphics::getOpenGLAPIVersion() == 4;
    const GLsizei stride = sizeof(TexturedVertex);
    if (genericAttributes) {
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // These are addresses in client memory, so no array buffer may be bound, or they would be
        // taken as offsets into it.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].s);
    } else {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, stride, &vertices[0].x);
        glTexCoordPointer(2, GL_FLOAT, stride, &vertices[0].s);
    }
    atlas->texture->activate();
    // OpenGL reads both vectors during this call, so they have to stay alive and unresized until
    // it returns.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), indexType, indexes.data());
    atlas->texture->deactivate();
    // The same arrays that were enabled are switched off again; left on, a later draw could read
    // vertices that are freed when this function returns.
    if (genericAttributes) {
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
    } else {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}
