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

void DungeonRoomView::draw(const Matrix& viewMatrix, bool clearFirst) {
    if (atlas == nullptr || atlas->texture == nullptr || indexCount == 0) {
        if (clearFirst) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return;
    }
    if (!drawFromPicture(viewMatrix, clearFirst)) {
        if (clearFirst) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        drawTiles(viewMatrix);
    }
}

void DungeonRoomView::drawTiles(const Matrix& viewMatrix) const {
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
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), indexType, bufferOffset(0));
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
bool DungeonRoomView::drawFromPicture(const Matrix& viewMatrix, bool clearFirst) {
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
    if (!(columns >= 1.0 && rows >= 1.0 && columns * rows * 4.0 <= LARGEST_PICTURE_BYTES &&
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
    if (!preparePicture(layout)) {
        return false;
    }

    // The visible part: the picture placed on whole pixels, cut to the viewport.
    const GLint left = static_cast<GLint>(firstColumn);
    const GLint bottom = static_cast<GLint>(firstRow);
    const GLint targetLeft = std::max(left, viewport[0]);
    const GLint targetRight = std::min(left + layout.width, viewport[0] + viewport[2]);
    const GLint targetBottom = std::max(bottom, viewport[1]);
    const GLint targetTop = std::min(bottom + layout.height, viewport[1] + viewport[3]);
    if (targetLeft >= targetRight || targetBottom >= targetTop) {
        if (clearFirst) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return true;
    }
    GLint sourceBottom = targetBottom - bottom;
    GLint sourceTop = targetTop - bottom;
    if (layout.upsideDown) {
        // Read from the far edge back, which turns the rows over again.
        sourceBottom = layout.height - sourceBottom;
        sourceTop = layout.height - sourceTop;
    }
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_->framebuffer);
    glBlitFramebuffer(targetLeft - left, sourceBottom, targetRight - left, sourceTop, targetLeft,
                      targetBottom, targetRight, targetTop, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The bands around the copy come after it: a copy into a frame that nothing has touched yet
    // is plain memory, while one after drawing first waits for the renderer to finish that.
    if (clearFirst) {
        clearAround(viewport, targetLeft, targetBottom, targetRight, targetTop);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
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

// Draws the whole room into a picture of the layout's size and scale, over the clear colour.
bool DungeonRoomView::preparePicture(const PictureLayout& layout) {
    if (picture_ != nullptr && layout == pictureLayout_) {
        return true;
    }
    if (layout == failedLayout_) {
        return false;
    }
    picture_.reset();
    picture_ = GLFramebufferImage::create(layout.width, layout.height,
                                          layout.upsideDown ? GL_BGRA : GL_RGBA);
    if (picture_ == nullptr) {
        failedLayout_ = layout;
        return false;
    }
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);

    picture_->bind();
    glViewport(0, 0, layout.width, layout.height);
    glClear(GL_COLOR_BUFFER_BIT);
    const float right = static_cast<float>(layout.width) / layout.pixelsPerTileX;
    const float top = static_cast<float>(layout.height) / layout.pixelsPerTileY;
    Matrix projection;
    projection.applyOrtho(0.0f, right, layout.upsideDown ? top : 0.0f,
                          layout.upsideDown ? 0.0f : top, -1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(projection.m);
    drawTiles(Matrix());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    pictureLayout_ = layout;
    return true;
}
