/*
 * Uploads a quad's corners and indexes once, then draws it at whatever point anchor() returns for
 * that frame. The constructor takes a texture reference that the destructor gives back, so the
 * resource manager must outlive the view. Drawing binds both buffers, points the vertex arrays
 * into them and undoes that state afterwards.
 */
#include "game/view/TexturedQuadView.h"

#include <utility>

#include "framework/ResourceManager.h"
#include "graphics/GLTexture.h"

TexturedQuadView::TexturedQuadView(GameObjectModel* model, ResourceManager* resourceManager,
                                   std::string textureName,
                                   const std::array<TexturedVertex, 4>& corners, uint32_t color)
    : GameObjectView(model),
      resourceManager(resourceManager),
      color(color),
      textureName_(std::move(textureName)) {
    // The name is read from textureName_ because the parameter has already been moved from.
    texture = resourceManager->referenceResource<GLTexture>("texture", textureName_);
    const uint16_t indexes[6] = {0, 1, 2, 2, 3, 0};
    vertexBuffer = GLBufferObject(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
    indexBuffer = GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, sizeof(indexes), indexes, GL_STATIC_DRAW);
}

TexturedQuadView::~TexturedQuadView() {
    // Only a reference that was obtained is given back, under the same type and name.
    if (texture != nullptr) {
        resourceManager->releaseResource("texture", textureName_);
    }
}

std::array<TexturedVertex, 4> TexturedQuadView::centredQuad(float halfWidth, float halfHeight,
                                                            float s0, float s1, float t0,
                                                            float t1) {
    return {{
        {-halfWidth, -halfHeight, s0, t0},
        {halfWidth, -halfHeight, s1, t0},
        {halfWidth, halfHeight, s1, t1},
        {-halfWidth, halfHeight, s0, t1},
    }};
}

void TexturedQuadView::draw(double, const Matrix& viewMatrix) {
    if (model == nullptr || texture == nullptr) {
        return;
    }
    Vector2f origin = anchor();
    Matrix matrix = viewMatrix.translated(origin.x, origin.y, 0.0f);
    // Binding comes before the pointer calls, which take their offsets relative to the bound array
    // buffer: x and y at byte 0, s and t at byte 8.
    vertexBuffer.bind();
    indexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(TexturedVertex), bufferOffset(0));
    glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedVertex), bufferOffset(8));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    texture->activate();
    drawElementsInColor(color, 4, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, bufferOffset(0));
    texture->deactivate();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Views that draw straight from memory, such as SwordSwingView, need no array buffer bound, or
    // OpenGL would read their pointers as offsets.
    indexBuffer.unbind();
    vertexBuffer.unbind();
}
