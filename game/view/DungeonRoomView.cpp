#include "game/view/DungeonRoomView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/ResourceManager.h"
#include "game/model/DungeonRoomStateModel.h"
#include "graphics/GLFramebufferImage.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/QuadIndexes.h"
#include "graphics/TexturedVertex.h"

namespace {

constexpr uint32_t LARGEST_SHORT_INDEXED_VERTEX_COUNT = 65536;

}  // namespace

DungeonRoomView::DungeonRoomView(DungeonRoomStateModel* roomState, ResourceManager* resourceManager)
    : roomState(roomState), resourceManager(resourceManager) {
    atlas = resourceManager->referenceResource<GLTextureAtlas>("texture_atlas", roomState->canvas);
    if (atlas == nullptr) {
        return;
    }
    const size_t tileCount = size_t{roomState->width} * roomState->height;
    vertexCount = static_cast<uint32_t>(tileCount * 4);
    indexCount = static_cast<uint32_t>(tileCount * 6);
    indexType =
        vertexCount > LARGEST_SHORT_INDEXED_VERTEX_COUNT ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const size_t indexWidth = indexType == GL_UNSIGNED_INT ? 4 : 2;

    // Each sprite's rectangle is pulled in by an eighth of a texel so that filtering never
    // reaches into the neighbouring sprite.
    float insetS = 0.0f;
    float insetT = 0.0f;
    if (atlas->texture != nullptr && atlas->texture->pixelWidth > 0 &&
        atlas->texture->pixelHeight > 0) {
        insetS = 0.125f / static_cast<float>(atlas->texture->pixelWidth);
        insetT = 0.125f / static_cast<float>(atlas->texture->pixelHeight);
    }
    std::vector<TexturedVertex> vertices(vertexCount);
    std::vector<uint8_t> indexes(indexCount * indexWidth);
    for (size_t k = 0; k < tileCount; k++) {
        const float x = static_cast<float>(k % roomState->width);
        const float y = static_cast<float>(k / roomState->width);
        AtlasEntry entry = atlas->lookup(roomState->tiles[k].name.view());
        const float left = entry.left + insetS;
        const float right = entry.right - insetS;
        const float bottom = entry.bottom + insetT;
        const float top = entry.top - insetT;
        vertices[4 * k] = {x, y, left, bottom};
        vertices[4 * k + 1] = {x + 1.0f, y, right, bottom};
        vertices[4 * k + 2] = {x + 1.0f, y + 1.0f, right, top};
        vertices[4 * k + 3] = {x, y + 1.0f, left, top};
        writeQuadIndexes(indexType, static_cast<uint32_t>(4 * k), indexes.data(), k);
    }
    vertexBuffer = GLBufferObject(GL_ARRAY_BUFFER, vertices.size() * sizeof(TexturedVertex),
                                  vertices.data(), GL_STATIC_DRAW);
    indexBuffer =
        GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, indexes.size(), indexes.data(), GL_STATIC_DRAW);
}

DungeonRoomView::~DungeonRoomView() {
    if (atlas != nullptr) {
        resourceManager->releaseResource("texture_atlas", roomState->canvas);
    }
}

void DungeonRoomView::draw(const Matrix& viewMatrix, bool clearFirst, bool covered) {
    if (atlas == nullptr || atlas->texture == nullptr || indexCount == 0) {
        if (clearFirst) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return;
    }
    if (!drawFromPicture(viewMatrix, clearFirst, covered)) {
        if (clearFirst) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        drawTiles(viewMatrix);
    }
}

void DungeonRoomView::drawTiles(const Matrix& viewMatrix, uint32_t firstRow,
                                uint32_t endRow) const {
    endRow = std::min(endRow, roomState->height);
    if (firstRow >= endRow) {
        return;
    }
    // The quads lie row by row, six indexes each.
    const size_t indexWidth = indexType == GL_UNSIGNED_INT ? 4 : 2;
    const size_t firstIndex = size_t{firstRow} * roomState->width * 6;
    const size_t count = size_t{endRow - firstRow} * roomState->width * 6;
    vertexBuffer.bind();
    indexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(TexturedVertex), bufferOffset(0));
    glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedVertex), bufferOffset(8));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix.m);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    atlas->texture->activate();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), indexType,
                   bufferOffset(firstIndex * indexWidth));
    atlas->texture->deactivate();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    indexBuffer.unbind();
    vertexBuffer.unbind();
}

// The picture stands in for the quads only where copying pixels gives what drawing them would:
// opaque tiles that simply replace what is under them, no per-fragment test that could keep
// some of them out, a target with one sample per pixel (copies into multisampled targets are
// not allowed) and a view that only scales and moves the room, without turning or mirroring it.
bool DungeonRoomView::drawFromPicture(const Matrix& viewMatrix, bool clearFirst, bool covered) {
    if (!keepsPicture || atlas->texture->autoBlendMode != AUTO_BLEND_MODE_OPAQUE) {
        return false;
    }
    for (GLenum test : {GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST}) {
        if (glIsEnabled(test)) {
            return false;
        }
    }
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers != 0) {
        return false;
    }

    // Where the room's corner and one tile land in the window.
    Matrix projection;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
    const Matrix toClip = projection.multiplied(viewMatrix);
    const float* m = toClip.m;
    const bool scalesAndMoves = m[1] == 0.0f && m[2] == 0.0f && m[3] == 0.0f && m[4] == 0.0f &&
                                m[6] == 0.0f && m[7] == 0.0f && m[15] == 1.0f &&
                                std::abs(m[14]) <= 1.0f && m[0] > 0.0f && m[5] > 0.0f;
    if (!scalesAndMoves) {
        return false;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    PictureLayout layout;
    layout.pixelsPerTileX = m[0] * static_cast<float>(viewport[2]) / 2.0f;
    layout.pixelsPerTileY = m[5] * static_cast<float>(viewport[3]) / 2.0f;
    const double originX = viewport[0] + (double{m[12]} + 1.0) * viewport[2] / 2.0;
    const double originY = viewport[1] + (double{m[13]} + 1.0) * viewport[3] / 2.0;
    // The pixels whose centres the room covers.
    const double columns = std::ceil(roomState->width * double{layout.pixelsPerTileX} - 0.5);
    const double rows = std::ceil(roomState->height * double{layout.pixelsPerTileY} - 0.5);
    const double firstColumn = std::ceil(originX - 0.5);
    const double firstRow = std::ceil(originY - 0.5);
    constexpr double reach = 1 << 30;
    if (!(columns >= 1.0 && rows >= 1.0 && columns < reach && rows < reach &&
          std::abs(firstColumn) < reach && std::abs(firstRow) < reach)) {
        return false;
    }
    layout.width = static_cast<GLsizei>(columns);
    layout.height = static_cast<GLsizei>(rows);
    // The software renderer keeps a window's rows top first and its pixels blue first; a
    // picture kept the same way is copied into the window as plain memory, any other way pixel
    // by pixel. Off-screen targets keep rows bottom first, red first.
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    layout.upsideDown = drawFramebuffer == 0;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, layout.clearColor.data());
    if (layout == failedLayout_) {
        return false;
    }
    if (layout != pictureLayout_) {
        pieces_.clear();
        pictureLayout_ = layout;
    }
    frame_++;

    // The visible part: the picture placed on whole pixels, cut to the viewport.
    const GLint left = static_cast<GLint>(firstColumn);
    const GLint bottom = static_cast<GLint>(firstRow);
    const GLint targetLeft = std::max(left, viewport[0]);
    const GLint targetRight = static_cast<GLint>(
        std::min<int64_t>(int64_t{left} + layout.width, viewport[0] + viewport[2]));
    const GLint targetBottom = std::max(bottom, viewport[1]);
    const GLint targetTop = static_cast<GLint>(
        std::min<int64_t>(int64_t{bottom} + layout.height, viewport[1] + viewport[3]));
    if (targetLeft >= targetRight || targetBottom >= targetTop) {
        if (clearFirst) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return true;
    }
    // The pieces under it, each drawn first if it is not kept, then copied.
    const GLint firstPieceColumn = (targetLeft - left) / PIECE_PIXELS;
    const GLint endPieceColumn = (targetRight - left - 1) / PIECE_PIXELS + 1;
    const GLint firstPieceRow = (targetBottom - bottom) / PIECE_PIXELS;
    const GLint endPieceRow = (targetTop - bottom - 1) / PIECE_PIXELS + 1;
    const size_t visible =
        static_cast<size_t>((endPieceColumn - firstPieceColumn) * (endPieceRow - firstPieceRow));
    std::vector<const GLFramebufferImage*> shown;
    shown.reserve(visible);
    size_t lacking = 0;
    for (GLint row = firstPieceRow; row < endPieceRow; row++) {
        for (GLint column = firstPieceColumn; column < endPieceColumn; column++) {
            Piece* kept = keptPiece(column, row);
            if (kept != nullptr) {
                kept->shownIn = frame_;
            }
            lacking += kept == nullptr;
            shown.push_back(kept != nullptr ? kept->image.get() : nullptr);
        }
    }
    // Under a cover, a fifth of the pieces in view at most are made in this frame.
    size_t toMake = covered ? std::min(lacking, (visible + 4) / 5) : lacking;
    const bool leavesGaps = toMake < lacking;
    size_t next = 0;
    for (GLint row = firstPieceRow; row < endPieceRow; row++) {
        for (GLint column = firstPieceColumn; column < endPieceColumn; column++, next++) {
            if (shown[next] != nullptr || toMake == 0) {
                continue;
            }
            toMake--;
            shown[next] = makePiece(column, row);
            if (shown[next] == nullptr) {
                pieces_.clear();
                failedLayout_ = layout;
                return false;
            }
        }
    }
    if (leavesGaps && clearFirst) {
        glClear(GL_COLOR_BUFFER_BIT);
        clearFirst = false;
    }
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    next = 0;
    for (GLint row = firstPieceRow; row < endPieceRow; row++) {
        for (GLint column = firstPieceColumn; column < endPieceColumn; column++) {
            const GLFramebufferImage* image = shown[next++];
            if (image == nullptr) {
                continue;
            }
            // The piece's place in the frame, cut to the visible part.
            const GLint pieceLeft = left + column * PIECE_PIXELS;
            const GLint pieceBottom = bottom + row * PIECE_PIXELS;
            const GLint copyLeft = std::max(targetLeft, pieceLeft);
            const GLint copyRight = std::min(targetRight, pieceLeft + image->width);
            const GLint copyBottom = std::max(targetBottom, pieceBottom);
            const GLint copyTop = std::min(targetTop, pieceBottom + image->height);
            GLint sourceBottom = copyBottom - pieceBottom;
            GLint sourceTop = copyTop - pieceBottom;
            if (layout.upsideDown) {
                // Read from the far edge back, which turns the rows over again.
                sourceBottom = image->height - sourceBottom;
                sourceTop = image->height - sourceTop;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, image->framebuffer);
            glBlitFramebuffer(copyLeft - pieceLeft, sourceBottom, copyRight - pieceLeft, sourceTop,
                              copyLeft, copyBottom, copyRight, copyTop, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        }
    }
    // The bands around the copy come after it: a copy into a frame that nothing has touched yet
    // is plain memory, while one after drawing first waits for the renderer to finish that.
    if (clearFirst) {
        clearAround(viewport, targetLeft, targetBottom, targetRight, targetTop);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    letGoOfPieces(visible, viewport);
    return true;
}

// Clears the viewport (the whole target) except the rectangle the picture is copied into: the
// bands above and below it and those beside it, each cut out by the scissor box.
void DungeonRoomView::clearAround(const GLint viewport[4], GLint left, GLint bottom, GLint right,
                                  GLint top) {
    const GLint viewportRight = viewport[0] + viewport[2];
    const GLint viewportTop = viewport[1] + viewport[3];
    const GLint bands[4][4] = {
        {viewport[0], top, viewportRight, viewportTop},
        {viewport[0], viewport[1], viewportRight, bottom},
        {viewport[0], bottom, left, top},
        {right, bottom, viewportRight, top},
    };
    GLint scissorBox[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glEnable(GL_SCISSOR_TEST);
    for (const auto& band : bands) {
        if (band[2] > band[0] && band[3] > band[1]) {
            glScissor(band[0], band[1], band[2] - band[0], band[3] - band[1]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
}

size_t DungeonRoomView::keptPictureBytes() const {
    size_t bytes = 0;
    for (const Piece& kept : pieces_) {
        bytes += size_t{4} * static_cast<size_t>(kept.image->width) *
                 static_cast<size_t>(kept.image->height);
    }
    return bytes;
}

// Draws the part of the room that the piece covers into a picture of the piece's size, over the
// clear colour, with the projection that the whole picture would have been drawn with moved to
// the piece.
DungeonRoomView::Piece* DungeonRoomView::keptPiece(GLint column, GLint row) {
    for (Piece& kept : pieces_) {
        if (kept.column == column && kept.row == row) {
            return &kept;
        }
    }
    return nullptr;
}

const GLFramebufferImage* DungeonRoomView::makePiece(GLint column, GLint row) {
    const PictureLayout& layout = pictureLayout_;
    const GLint pieceLeft = column * PIECE_PIXELS;
    const GLint pieceBottom = row * PIECE_PIXELS;
    const GLsizei width = std::min(PIECE_PIXELS, layout.width - pieceLeft);
    const GLsizei height = std::min(PIECE_PIXELS, layout.height - pieceBottom);
    Piece made{column, row,
               GLFramebufferImage::create(width, height, layout.upsideDown ? GL_BGRA : GL_RGBA),
               frame_};
    if (made.image == nullptr) {
        return nullptr;
    }
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);

    made.image->bind();
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
    const float pieceLeftTiles = static_cast<float>(pieceLeft) / layout.pixelsPerTileX;
    const float pieceRight = static_cast<float>(pieceLeft + width) / layout.pixelsPerTileX;
    const float pieceBottomTiles = static_cast<float>(pieceBottom) / layout.pixelsPerTileY;
    const float pieceTop = static_cast<float>(pieceBottom + height) / layout.pixelsPerTileY;
    Matrix projection;
    projection.applyOrtho(pieceLeftTiles, pieceRight,
                          layout.upsideDown ? pieceTop : pieceBottomTiles,
                          layout.upsideDown ? pieceBottomTiles : pieceTop, -1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(projection.m);
    // Only the rows of tiles that reach into the piece.
    const auto firstRow = static_cast<uint32_t>(std::max(0.0f, std::floor(pieceBottomTiles)));
    const auto endRow = static_cast<uint32_t>(
        std::clamp(std::ceil(pieceTop), 0.0f, static_cast<float>(roomState->height)));
    drawTiles(Matrix(), firstRow, endRow);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    pieces_.push_back(std::move(made));
    return pieces_.back().image.get();
}

void DungeonRoomView::letGoOfPieces(size_t shownNow, const GLint viewport[4]) {
    const size_t pieceBytes = size_t{4} * PIECE_PIXELS * PIECE_PIXELS;
    const size_t viewportBytes =
        size_t{4} * static_cast<size_t>(viewport[2]) * static_cast<size_t>(viewport[3]);
    const size_t allowed = std::max(shownNow, 2 * viewportBytes / pieceBytes);
    if (pieces_.size() <= allowed) {
        return;
    }
    // The most recently shown first; ties keep their order, so the outcome is the same on
    // every run.
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const Piece& a, const Piece& b) { return a.shownIn > b.shownIn; });
    pieces_.resize(allowed);
}
