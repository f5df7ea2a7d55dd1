#include "game/view/DungeonRoomView.h"

#include <vector>

#include "framework/ResourceManager.h"
#include "game/model/DungeonRoomStateModel.h"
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

void DungeonRoomView::draw(const Matrix& viewMatrix) {
    if (atlas == nullptr || atlas->texture == nullptr || indexCount == 0) {
        return;
    }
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
