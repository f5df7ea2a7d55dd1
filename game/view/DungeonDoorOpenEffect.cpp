/*
 * Covers the door with two overlapping sets of shards and moves them apart as the progress grows.
 * The constructor fixes the direction of the door, the number of shards and the index list; draw()
 * then asks shardVertices() for fresh corners each frame and color() for the tint. Both sets share
 * one vertex list and go out in a single draw call, so the vertex count and the index list must
 * both follow from pieceCount. An empty vertex list means there is nothing to draw.
 */
#include "game/view/DungeonDoorOpenEffect.h"

#include <algorithm>
#include <cmath>

#include "framework/ResourceManager.h"
#include "graphics/GLTexture.h"
#include "graphics/QuadIndexes.h"

namespace {

constexpr const char* TEXTURE_NAME = "textures/door_crystal.json";
// Flight distance of each set, in tiles.
constexpr float SET_DISTANCES[2] = {0.75f, 2.0f};

}  // namespace

DungeonDoorOpenEffect::DungeonDoorOpenEffect(int32_t keyId, ResourceManager* resourceManager,
                                             Rect4f bounds)
    : VisualEffect(DURATION, -1), resourceManager(resourceManager), bounds(bounds), keyId(keyId) {
    texture = resourceManager->referenceResource<GLTexture>("texture", TEXTURE_NAME);
    const float width = bounds.right - bounds.left;
    const float height = bounds.top - bounds.bottom;
    // A square door counts as upright, the same choice as in DungeonDoorView::doorQuad().
    upright = !(width > height);
    const float longer = std::max(width, height);
    const float shorter = std::min(width, height);
    if (shorter > 0.0f) {
        // Shards sit a quarter of the door's thickness apart, and one more covers the end: a 3 × 1
        // door gets 4 × 3 + 1 = 13 per set.
        float pieces = std::ceil(4.0f * longer / shorter) + 1.0f;
        // Compared as a float because converting one too large for uint32_t is undefined. The
        // limit keeps the indexes within 16 bits: 8191 × 8 = 65528 vertexes, the last numbered
        // 65527.
        pieceCount =
            pieces <= static_cast<float>(MAX_PIECE_COUNT) ? static_cast<uint32_t>(pieces) : 0;
    }
    if (pieceCount == 0) {
        return;
    }
    indexes.resize(size_t{pieceCount} * 2 * 6);
    // Quad n owns the vertexes 4n to 4n + 3, in the order shardVertices() appends them.
    for (size_t quad = 0; quad < size_t{pieceCount} * 2; quad++) {
        writeQuadIndexes(GL_UNSIGNED_SHORT, static_cast<uint32_t>(4 * quad), indexes.data(), quad);
    }
}

DungeonDoorOpenEffect::~DungeonDoorOpenEffect() {
    if (texture != nullptr) {
        resourceManager->releaseResource("texture", TEXTURE_NAME);
    }
}

std::vector<TexturedVertex> DungeonDoorOpenEffect::shardVertices(float p) const {
    std::vector<TexturedVertex> vertices;
    // Besides a missing texture this rules out a zero picture size, which is divided by below. A
    // nonzero pieceCount also means both sides of the door are positive, so a0 < a1 as std::clamp
    // requires.
    if (pieceCount == 0 || texture == nullptr || texture->pixelWidth == 0 ||
        texture->pixelHeight == 0) {
        return vertices;
    }
    vertices.reserve(size_t{pieceCount} * 8);
    // Runs ahead of p, so the burst starts fast and slows down: p = 0.0625 already gives q =
    // 0.125.
    const float q = std::pow(p, 0.75f);
    // Along the door from a0 to a1; across it from c0, `thickness` deep.
    const float a0 = upright ? bounds.bottom : bounds.left;
    const float a1 = upright ? bounds.top : bounds.right;
    const float c0 = upright ? bounds.left : bounds.bottom;
    const float thickness = upright ? bounds.right - bounds.left : bounds.top - bounds.bottom;
    const float texWidth = static_cast<float>(texture->pixelWidth);
    const float texHeight = static_cast<float>(texture->pixelHeight);
    const float sSpan = SHARD_TEXELS_ALONG / texWidth;
    // The picture's top edge is at t = 1, so its lower edge is found by going down from there.
    const float tLowest = 1.0f - SHARD_TEXELS_ACROSS / texHeight;
    // The whole texture is scaled to the door's thickness. With a 64 × 64 texture and a door 1
    // thick, a shard is 33 / 64 ≈ 0.52 long, about twice the spacing of 0.25, so neighbours
    // overlap.
    const float halfLength = thickness * SHARD_TEXELS_ALONG / texWidth / 2.0f;
    const float halfWidth = thickness * SHARD_TEXELS_ACROSS / texHeight / 2.0f;
    const float shrunkLength = (1.0f - q) * halfLength;
    const float shrunkWidth = (1.0f - q) * halfWidth;

    for (int order = 0; order < 2; order++) {
        // The set added first is drawn first, and the order is reversed for upright doors.
        const int set = upright ? 1 - order : order;
        const float distance = SET_DISTANCES[set];
        for (uint32_t k = 0; k < pieceCount; k++) {
            // At the start the first shard begins a quarter of the thickness before the door's
            // end; the part that sticks out is clipped below.
            const float centreAlong =
                a0 - thickness / 4.0f + halfLength + static_cast<float>(k) * thickness / 4.0f;
            // Sides alternate along the door, and the two sets alternate oppositely: at each k one
            // shard flies to the low side and its partner to the high side.
            const bool lowSide = (k % 2 == 0) == (set == 0);
            // Shards start flush with the side they leave by.
            const float base = lowSide ? c0 : c0 + thickness - 2.0f * halfWidth;
            const float move = lowSide ? -distance * q : distance * q;
            const float centreAcross = base + halfWidth + move;
            // The picture is mirrored between the sides so that its top edge faces outwards on
            // both.
            const float tLowEdge = lowSide ? 1.0f : tLowest;
            const float tHighEdge = lowSide ? tLowest : 1.0f;

            // Clip to the door's length, cutting the picture in proportion.
            const float unclippedLow = centreAlong - shrunkLength;
            // A shard wholly outside collapses to zero length instead of being dropped, which
            // keeps the vertex count at 8 × pieceCount.
            const float lowAlong = std::clamp(unclippedLow, a0, a1);
            const float highAlong = std::clamp(centreAlong + shrunkLength, a0, a1);
            float sLow = 0.0f;
            float sHigh = sSpan;
            // At q = 1 the shard has no length left, and the division would be by zero.
            if (shrunkLength > 0.0f) {
                // A shard 0.5 long that begins 0.25 before the door loses the first half of its
                // picture: sLow = sSpan × 0.25 / 0.5.
                sLow = sSpan * (lowAlong - unclippedLow) / (2.0f * shrunkLength);
                sHigh = sSpan * (highAlong - unclippedLow) / (2.0f * shrunkLength);
            }
            const float lowAcross = centreAcross - shrunkWidth;
            const float highAcross = centreAcross + shrunkWidth;

            const TexturedVertex corners[4] = {
                {lowAlong, lowAcross, sLow, tLowEdge},
                {highAlong, lowAcross, sHigh, tLowEdge},
                {highAlong, highAcross, sHigh, tHighEdge},
                {lowAlong, highAcross, sLow, tHighEdge},
            };
            for (TexturedVertex corner : corners) {
                if (upright) {
                    // Corners are computed as (along, across); for an upright door, along is y.
                    std::swap(corner.x, corner.y);
                }
                vertices.push_back(corner);
            }
        }
    }
    return vertices;
}

uint32_t DungeonDoorOpenEffect::color(float p) const {
    const uint32_t key = keyColor(keyId);
    // The lowest byte, alpha, is kept as it is; the loop pales the three colour bytes above it. A
    // channel of 64 at p = 0.5 becomes 32 + 127.5, cut to 159.
    uint32_t result = key & 0xFF;
    for (int shift = 8; shift <= 24; shift += 8) {
        float channel = static_cast<float>((key >> shift) & 0xFF);
        float paled = channel * (1.0f - p) + 255.0f * p;
        result |= static_cast<uint32_t>(paled) << shift;
    }
    return result;
}

void DungeonDoorOpenEffect::draw(double interval, const Matrix& viewMatrix) {
    float p = advance(interval);
    std::vector<TexturedVertex> vertices = shardVertices(p);
    if (vertices.empty()) {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // These point into the local vector, which must stay alive and unchanged until the draw call
    // has read it.
    glVertexPointer(2, GL_FLOAT, sizeof(TexturedVertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedVertex), &vertices[0].s);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix.m);
    texture->activate();
    // Two sets of six indexes make 12 per piece.
    drawElementsInColor(color(p), static_cast<GLsizei>(vertices.size()), GL_TRIANGLES,
                        static_cast<GLsizei>(12 * pieceCount), GL_UNSIGNED_SHORT, indexes.data());
    texture->deactivate();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
