/*
 * Draws one character's figure from the shared figure atlas as two tinted quads, the body and the
 * gear over it. The constructor takes a reference on the atlas, looks up both entries of each
 * frame and works out their size in tiles, so that `draw` only has to fill in vertexes. If
 * something is lacking, `ready_` stays false and `draw` does nothing. `appendEntry` and
 * `drawVertices` serve callers that collect many atlas entries and draw them in one call.
 */
#include "game/view/FigureDrawer.h"

#include <GL/glew.h>

#include <utility>
#include <vector>

#include "framework/ResourceManager.h"
#include "game/model/EnemyCatalog.h"
#include "game/view/GameObjectView.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"

FigureDrawer::FigureDrawer(ResourceManager* resourceManager, std::string figure, bool boss)
    : resourceManager_(resourceManager), figure_(std::move(figure)), boss_(boss) {
    if (resourceManager_ == nullptr) {
        return;
    }
    // Paired with the release in the destructor, which also runs when the atlas came without a
    // texture and the constructor stops below.
    atlas_ =
        resourceManager_->referenceResource<GLTextureAtlas>("texture_atlas", FigureSheet::ATLAS);
    if (atlas_ == nullptr || atlas_->texture == nullptr) {
        return;
    }
    ready_ = !figure_.empty();
    // Stops after the first frame that lacks an entry, as one gap makes the whole figure unusable.
    for (int32_t frame = 0; frame < FigureSheet::FRAME_COUNT && ready_; frame++) {
        for (bool gear : {false, true}) {
            const std::string name =
                FigureSheet::entryName(figure_, static_cast<FigureSheet::Frame>(frame), gear);
            ready_ = ready_ && atlas_->hasKey(name);
            // Body and gear of a frame sit side by side: frame 3 has its body at 6 and its gear at
            // 7.
            entries_[static_cast<size_t>(2 * frame + (gear ? 1 : 0))] = atlas_->lookup(name);
        }
        const AtlasEntry& body = entries_[static_cast<size_t>(2 * frame)];
        const auto pixels = static_cast<float>(FigureSheet::PIXELS_PER_TILE);
        // The entry's share of the texture times the texture's width gives pixels, then tiles,
        // then half of that. An eighth of a 1024-pixel atlas is 128 pixels; at 64 pixels per tile
        // that would be 2 tiles, so a half width of 1. Only the body is measured, and the gear is
        // drawn at the same size.
        halfWidths_[static_cast<size_t>(frame)] =
            (body.right - body.left) * static_cast<float>(atlas_->texture->pixelWidth) / pixels / 2;
        halfHeights_[static_cast<size_t>(frame)] =
            (body.top - body.bottom) * static_cast<float>(atlas_->texture->pixelHeight) / pixels /
            2;
    }
}

FigureDrawer::~FigureDrawer() {
    // An atlas can only have come from a resource manager, so that pointer needs no check of its
    // own.
    if (atlas_ != nullptr) {
        resourceManager_->releaseResource("texture_atlas", FigureSheet::ATLAS);
    }
}

std::string FigureDrawer::playerFigure(int32_t playerClass) {
    // Negative classes are turned away before the cast to an unsigned type.
    if (playerClass < 0 ||
        static_cast<size_t>(playerClass) >= std::size(FigureSheet::PLAYER_FIGURES)) {
        return "";
    }
    return FigureSheet::PLAYER_FIGURES[playerClass];
}

std::string FigureDrawer::enemyFigure(int32_t enemyType) {
    const EnemyKind* kind = EnemyCatalog::kind(enemyType);
    return kind != nullptr ? kind->fileName : "";
}

float FigureDrawer::span() const {
    // The nominal side that `drawAt` scales from; `draw` itself uses the measured half sizes.
    return boss_ ? FigureSheet::BOSS_SPAN : FigureSheet::FIGURE_SPAN;
}

namespace {

// x, y, s, t, r, g, b, a.
constexpr int FLOATS_PER_VERTEX = 8;

// Six vertexes of two triangles: the entry as a rectangle of half sides (w, h) about (x, y), in
// `color`.
void appendQuad(float* out, const AtlasEntry& entry, float x, float y, float w, float h,
                uint32_t color) {
    // Red is in the highest byte and alpha in the lowest: 0x3FE0FFFF gives about 0.25, 0.88, 1 and
    // 1.
    const float r = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
    const float g = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    const float b = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    const float a = static_cast<float>(color & 0xFF) / 255.0f;
    const float corners[6][4] = {
        {x - w, y - h, entry.left, entry.bottom}, {x + w, y - h, entry.right, entry.bottom},
        {x + w, y + h, entry.right, entry.top},   {x + w, y + h, entry.right, entry.top},
        {x - w, y + h, entry.left, entry.top},    {x - w, y - h, entry.left, entry.bottom},
    };
    // Writes 48 floats, six vertexes of eight, without checking for room; the caller provides it.
    for (const auto& corner : corners) {
        for (float value : {corner[0], corner[1], corner[2], corner[3], r, g, b, a}) {
            *out++ = value;
        }
    }
}

}  // namespace

void FigureDrawer::appendEntry(std::vector<float>& vertices, const AtlasEntry& entry, float x,
                               float y, float size, uint32_t color) {
    // An index is kept rather than a pointer, because resize may move the storage.
    const size_t at = vertices.size();
    vertices.resize(at + 6 * FLOATS_PER_VERTEX);
    appendQuad(vertices.data() + at, entry, x, y, size / 2, size / 2, color);
}

void FigureDrawer::drawVertices(const std::vector<float>& vertices, const Matrix& matrix) {
    // The caller activates the texture and sets up blending; neither is done here.
    if (vertices.empty()) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    constexpr GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // These pointers are into the vector's own memory, so no vertex buffer may be bound now, and
    // the vector must stay unchanged until glDrawArrays returns.
    glVertexPointer(2, GL_FLOAT, stride, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, stride, vertices.data() + 2);
    glColorPointer(4, GL_FLOAT, stride, vertices.data() + 4);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / FLOATS_PER_VERTEX));
    // Arrays left enabled would be read by later draws that set only a vertex pointer, such as an
    // enemy's marker.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void FigureDrawer::draw(const Matrix& matrix, FigureSheet::Frame frame, uint32_t bodyColor,
                        uint32_t gearColor, float scale) const {
    if (!ready_ || frame < 0 || frame >= FigureSheet::FRAME_COUNT) {
        return;
    }
    const float w = halfWidths_[static_cast<size_t>(frame)] * scale;
    const float h = halfHeights_[static_cast<size_t>(frame)] * scale;
    // Body and gear in one call.
    float vertices[12 * FLOATS_PER_VERTEX];
    // The body goes first so that the gear blends over it.
    appendQuad(vertices, entries_[static_cast<size_t>(2 * frame)], 0, 0, w, h, bodyColor);
    appendQuad(vertices + 6 * FLOATS_PER_VERTEX, entries_[static_cast<size_t>(2 * frame + 1)], 0, 0,
               w, h, gearColor);
    atlas_->texture->activate();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    constexpr GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, stride, vertices);
    glTexCoordPointer(2, GL_FLOAT, stride, vertices + 2);
    glColorPointer(4, GL_FLOAT, stride, vertices + 4);
    // Most of a figure's square is clear: a software renderer skips blending those pixels.
    glEnable(GL_ALPHA_TEST);
    // Pixels of zero alpha would leave the frame unchanged under this blending, so dropping them
    // does not alter the picture.
    glAlphaFunc(GL_GREATER, 0.0f);
    glDrawArrays(GL_TRIANGLES, 0, 12);
    glDisable(GL_ALPHA_TEST);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    atlas_->texture->deactivate();
    // Blending is off afterwards even if the caller had it on; a caller with more to blend must
    // enable it again.
    glDisable(GL_BLEND);
}

void FigureDrawer::drawAt(float x, float y, float size, FigureSheet::Frame frame,
                          uint32_t bodyColor) const {
    const float scale = size / span();
    // `draw` loads this as the whole modelview matrix, so x, y and size are in the units of the
    // projection in force, with no camera applied.
    draw(Matrix().translated(x, y, 0.0f).scaled(scale, scale, 1.0f), frame, bodyColor);
}
