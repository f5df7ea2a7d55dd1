/*
 * Maps names to rectangles of one texture and turns them into quads to draw. Each rectangle is
 * held in the hash table as an array of four floats, and is measured in fractions of the texture,
 * so pixel sizes need an attached texture that has received its image. A stored atlas carries only
 * the texture's name; the texture itself is attached with setTexture, which also settles who
 * deletes it. Callers usually settle a size through getEntryDimensions and pass it on to
 * getVertices or getVerticesWithColor.
 */
#include "graphics/GLTextureAtlas.h"

#include "framework/DataArray.h"
#include "framework/HashTable.h"
#include "graphics/GLTexture.h"
#include "graphics/QuadIndexes.h"
#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

namespace {

constexpr uint16_t formatVersion = 1;

// The order left, right, bottom, top has to match the positions entryFromValue reads.
DataValue entryValue(AtlasEntry entry) {
    return valueCreateArray(
        arrayCreateWithValues(valueCreateFloat(entry.left), valueCreateFloat(entry.right),
                              valueCreateFloat(entry.bottom), valueCreateFloat(entry.top)));
}

AtlasEntry entryFromValue(const DataValue* value) {
    const DataArray* bounds = valueGetArray(value);
    // A value that holds no array gives a default entry instead of an error, so hasKey is the way
    // to tell whether a key exists.
    if (bounds == nullptr) {
        return {};
    }
    return {valueGetFloat(arrayGet(bounds, 0)), valueGetFloat(arrayGet(bounds, 1)),
            valueGetFloat(arrayGet(bounds, 2)), valueGetFloat(arrayGet(bounds, 3))};
}

}  // namespace

GLTextureAtlas::GLTextureAtlas() : entries_(hashCreate()) {}

// Defined here, where GLTexture is a complete type, as deleting the owned texture requires.
GLTextureAtlas::~GLTextureAtlas() = default;

std::unique_ptr<GLTextureAtlas> GLTextureAtlas::create() {
    return std::make_unique<GLTextureAtlas>();
}

std::unique_ptr<GLTextureAtlas> GLTextureAtlas::deserialize(DeserializationContext& context) {
    context.beginStructure("gltextureatlas");
    uint16_t version = context.readUInt16("format_version");
    if (context.status == SERIALIZATION_ERROR_OK && version > formatVersion) {
        return nullptr;
    }
    const char* textureName = context.readString("texture_name");
    size_t count = context.beginDictionary("entries");
    // Checked before the loop so that a count from a failed read is not used.
    if (context.status != SERIALIZATION_ERROR_OK || textureName == nullptr) {
        return nullptr;
    }
    auto atlas = create();
    for (size_t index = 0; index < count; index++) {
        const char* key = context.readNextDictionaryKey();
        if (key == nullptr) {
            return nullptr;
        }
        context.beginStructure(key);
        AtlasEntry entry;
        entry.left = context.readFloat("left");
        entry.right = context.readFloat("right");
        entry.bottom = context.readFloat("bottom");
        entry.top = context.readFloat("top");
        context.endStructure();
        // An entry may be stored after a failed read, but the status check after the loop then
        // discards the whole atlas.
        atlas->setEntry(key, entry);
    }
    context.endDictionary();
    context.endStructure();
    if (context.status != SERIALIZATION_ERROR_OK) {
        return nullptr;
    }
    // The pointer from readString is used only now, so it has to stay valid while the dictionary
    // is read.
    atlas->textureName = textureName;
    return atlas;
}

void GLTextureAtlas::serialize(SerializationContext& context) const {
    context.beginStructure("gltextureatlas");
    context.writeUInt16("format_version", formatVersion);
    context.writeString("texture_name", textureName.c_str());
    context.beginDictionary("entries");
    for (const char* key : getKeys()) {
        AtlasEntry entry = lookup(key);
        context.beginStructure(key);
        context.writeFloat("left", entry.left);
        context.writeFloat("right", entry.right);
        context.writeFloat("bottom", entry.bottom);
        context.writeFloat("top", entry.top);
        context.endStructure();
    }
    context.endDictionary();
    context.endStructure();
}

// Replaces the texture and deletes the previous one if the atlas owned it. When the same texture
// is passed again, it is released instead of deleted, and takeOwnership decides anew: true takes
// it back, false leaves deleting it to the caller.
void GLTextureAtlas::setTexture(GLTexture* newTexture, bool takeOwnership) {
    if (ownedTexture_.get() != newTexture) {
        ownedTexture_.reset();
    } else {
        ownedTexture_.release();
    }
    texture = newTexture;
    if (newTexture != nullptr && takeOwnership) {
        ownedTexture_.reset(newTexture);
    }
}

std::vector<const char*> GLTextureAtlas::getKeys(size_t* outCount) const {
    return hashGetKeys(entries_.get(), outCount);
}

bool GLTextureAtlas::hasKey(std::string_view key) const {
    return hashHas(entries_.get(), key);
}

void GLTextureAtlas::setEntry(std::string_view key, AtlasEntry entry) {
    hashSet(entries_.get(), key, entryValue(entry));
}

bool GLTextureAtlas::removeEntry(std::string_view key) {
    return hashDelete(entries_.get(), key);
}

AtlasEntry GLTextureAtlas::lookup(std::string_view key) const {
    return entryFromValue(hashGet(entries_.get(), key));
}

// Fills in whichever sides are ATLAS_SIZE_AUTOMATIC. For an entry 0.25 wide and 0.5 high in a 256
// × 128 texture, both automatic gives 64 × 64 pixels.
Vector2f GLTextureAtlas::getEntryDimensions(std::string_view key, float width, float height) const {
    bool automaticWidth = width == ATLAS_SIZE_AUTOMATIC;
    bool automaticHeight = height == ATLAS_SIZE_AUTOMATIC;
    // Without a texture size the arguments come back unchanged, so a side may still be
    // ATLAS_SIZE_AUTOMATIC.
    if (texture == nullptr || texture->pixelWidth == 0 || texture->pixelHeight == 0) {
        return {width, height};
    }
    AtlasEntry entry = lookup(key);
    float pixelWidth = static_cast<float>(texture->pixelWidth);
    float pixelHeight = static_cast<float>(texture->pixelHeight);
    float entryWidth = entry.right - entry.left;
    float entryHeight = entry.top - entry.bottom;
    if (automaticWidth && automaticHeight) {
        return {entryWidth * pixelWidth, entryHeight * pixelHeight};
    }
    // Keeps the entry's proportions in pixels. With the entry above and a width of 32, the height
    // is 0.5 * 32 / 0.25 * 128 / 256 = 32. The entry's width is a divisor and must not be 0.
    if (automaticHeight) {
        return {width, entryHeight * width / entryWidth * pixelHeight / pixelWidth};
    }
    if (automaticWidth) {
        return {entryWidth * height / entryHeight * pixelWidth / pixelHeight, height};
    }
    return {width, height};
}

// relativeOrigin is the point of the quad, as a fraction of its size, that lands on offset. With
// offset.x 100 and size.x 40, an origin of 0.5 spans 80 to 120 and an origin of 0 spans 100 to
// 140. The size is used as given, so automatic sides must be resolved beforehand.
GLTextureAtlas::Quad GLTextureAtlas::quad(std::string_view key, Vector2f offset,
                                          Vector2f relativeOrigin, Vector2f size) const {
    return {offset.x - size.x * relativeOrigin.x, offset.x + size.x * (1.0f - relativeOrigin.x),
            offset.y - size.y * relativeOrigin.y, offset.y + size.y * (1.0f - relativeOrigin.y),
            lookup(key)};
}

// Each output pointer may be null, and the counts grow even when nothing is written, so a first
// pass with null arrays can measure the space needed. Vertices go to the start of outVertices
// whatever the counts say; the caller moves the pointers on between quads.
void GLTextureAtlas::getVertices(std::string_view key, Vector2f offset, Vector2f relativeOrigin,
                                 Vector2f size, GLenum indexType, uint32_t baseIndex,
                                 TexturedVertex* outVertices, void* outIndexes,
                                 unsigned int* ioVertexCount, unsigned int* ioIndexCount) const {
    if (outVertices != nullptr) {
        Quad q = quad(key, offset, relativeOrigin, size);
        // The corners go round the quad from (x0, y0), with y0 taking the entry's bottom and y1
        // its top.
        outVertices[0] = {q.x0, q.y0, q.entry.left, q.entry.bottom};
        outVertices[1] = {q.x1, q.y0, q.entry.right, q.entry.bottom};
        outVertices[2] = {q.x1, q.y1, q.entry.right, q.entry.top};
        outVertices[3] = {q.x0, q.y1, q.entry.left, q.entry.top};
    }
    if (outIndexes != nullptr) {
        writeQuadIndexes(indexType, baseIndex, outIndexes, 0);
    }
    // The counts are added to, not set, so they must be initialised before the first quad.
    if (ioVertexCount != nullptr) {
        *ioVertexCount += 4;
    }
    if (ioIndexCount != nullptr) {
        *ioIndexCount += 6;
    }
}

// Works as getVertices does, with the same colour repeated at all four corners so that it is even
// across the quad. The colour is passed on unchanged, so it has to suit the texture's blend mode
// already.
void GLTextureAtlas::getVerticesWithColor(std::string_view key, Vector2f offset,
                                          Vector2f relativeOrigin, Vector2f size, Color4f color,
                                          GLenum indexType, uint32_t baseIndex,
                                          TexturedColoredVertex* outVertices, void* outIndexes,
                                          unsigned int* ioVertexCount,
                                          unsigned int* ioIndexCount) const {
    if (outVertices != nullptr) {
        Quad q = quad(key, offset, relativeOrigin, size);
        const Color4f& c = color;
        outVertices[0] = {q.x0, q.y0, q.entry.left, q.entry.bottom, c.r, c.g, c.b, c.a};
        outVertices[1] = {q.x1, q.y0, q.entry.right, q.entry.bottom, c.r, c.g, c.b, c.a};
        outVertices[2] = {q.x1, q.y1, q.entry.right, q.entry.top, c.r, c.g, c.b, c.a};
        outVertices[3] = {q.x0, q.y1, q.entry.left, q.entry.top, c.r, c.g, c.b, c.a};
    }
    if (outIndexes != nullptr) {
        writeQuadIndexes(indexType, baseIndex, outIndexes, 0);
    }
    if (ioVertexCount != nullptr) {
        *ioVertexCount += 4;
    }
    if (ioIndexCount != nullptr) {
        *ioIndexCount += 6;
    }
}
