#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/math/Vector2f.h"
#include "game/view/GLBufferObject.h"
#include "game/view/GameObjectView.h"
#include "graphics/TexturedVertex.h"

class GLTexture;
class ResourceManager;

// A room object drawn as one textured quad in one colour: doors, keys, apples, rank-up gems and
// staircases. The texture is referenced through the resource manager for the view's lifetime;
// when it fails to load the view draws nothing.
class TexturedQuadView : public GameObjectView {
  public:
    ResourceManager* resourceManager;
    GLBufferObject vertexBuffer;
    GLBufferObject indexBuffer;
    GLTexture* texture = nullptr;
    uint32_t color = 0xFFFFFFFF;

    // `corners` in the order lower-left, lower-right, upper-right, upper-left, relative to
    // anchor().
    TexturedQuadView(GameObjectModel* model, ResourceManager* resourceManager,
                     std::string textureName, const std::array<TexturedVertex, 4>& corners,
                     uint32_t color);
    ~TexturedQuadView() override;

    void draw(double interval, const Matrix& viewMatrix) override;

    // The corners of a quad centred on the anchor, with texture coordinates s0 to s1 from left
    // to right and t0 to t1 from bottom to top.
    static std::array<TexturedVertex, 4> centredQuad(float halfWidth, float halfHeight, float s0,
                                                     float s1, float t0, float t1);

  protected:
    // The point the quad's corners are relative to.
    virtual Vector2f anchor() const = 0;

  private:
    std::string textureName_;
};
