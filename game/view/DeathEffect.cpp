/*
 * Draws a short puff as one textured quad. The constructor takes a reference on the cloud texture
 * and fills the vertex and index buffers once; from then on each frame changes just the matrix and
 * the alpha threshold, both derived from the progress that advance() returns. The destructor gives
 * the texture reference back.
 */
#include "game/view/DeathEffect.h"

#include <cmath>
#include <cstdint>

#include "framework/ResourceManager.h"
#include "graphics/GLTexture.h"
#include "graphics/TexturedVertex.h"

namespace {

constexpr const char* TEXTURE_NAME = "textures/cloud.json";

}  // namespace

DeathEffect::DeathEffect(ResourceManager* resourceManager, Vector2f position, float size)
    : VisualEffect(DURATION, 1), resourceManager(resourceManager), position(position), size(size) {
    texture = resourceManager->referenceResource<GLTexture>("texture", TEXTURE_NAME);
    const TexturedVertex vertices[4] = {
        {-0.5f, -0.5f, 0.0f, 0.0f},
        {0.5f, -0.5f, 1.0f, 0.0f},
        {0.5f, 0.5f, 1.0f, 1.0f},
        {-0.5f, 0.5f, 0.0f, 1.0f},
    };
    const uint16_t indexes[6] = {0, 1, 2, 2, 3, 0};
    vertexBuffer = GLBufferObject(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    indexBuffer = GLBufferObject(GL_ELEMENT_ARRAY_BUFFER, sizeof(indexes), indexes, GL_STATIC_DRAW);
}

DeathEffect::~DeathEffect() {
    // A failed load left no reference to give back.
    if (texture != nullptr) {
        resourceManager->releaseResource("texture", TEXTURE_NAME);
    }
}

void DeathEffect::draw(double interval, const Matrix& viewMatrix) {
    // Comes before the texture check, so the progress moves on even when nothing can be drawn.
    float p = advance(interval);
    if (texture == nullptr) {
        return;
    }
    // Starts slowly: at p = 0.25 the threshold is 0.125 and the quad 1.25 times its size; at p = 1
    // they are 1 and 3, and no alpha exceeds 1, so nothing is left.
    float threshold = std::pow(p, 1.5f);
    float scale = size * (1.0f + 2.0f * threshold);
    Matrix matrix = viewMatrix.translated(position.x, position.y, 0.0f)
                        .rotated(0.0f, 0.0f, 1.0f, p * 0.5f)
                        .scaled(scale, scale, 1.0f);
    vertexBuffer.bind();
    indexBuffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(TexturedVertex), bufferOffset(0));
    glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedVertex), bufferOffset(8));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix.m);
    texture->activate();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, threshold);
    drawElementsInColor(0xDFDFDFFF, 4, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, bufferOffset(0));
    // Left on, the test would cut into later drawing and make DungeonRoomView::drawFromPicture
    // refuse its picture.
    glDisable(GL_ALPHA_TEST);
    texture->deactivate();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    indexBuffer.unbind();
    vertexBuffer.unbind();
}
