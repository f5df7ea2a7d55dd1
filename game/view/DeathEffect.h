#pragma once

#include <memory>

#include "framework/math/Vector2f.h"
#include "game/view/GLBufferObject.h"
#include "game/view/VisualEffect.h"

class GLTexture;
class ResourceManager;

// A puff of cloud where a creature died: it turns, grows to three times its size and thins
// away as a rising alpha threshold cuts off its fainter parts.
class DeathEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 0.375;

    ResourceManager* resourceManager;
    // Null when the texture failed to load; nothing is drawn then.
    GLTexture* texture = nullptr;
    Vector2f position;
    GLBufferObject vertexBuffer;
    GLBufferObject indexBuffer;

    DeathEffect(ResourceManager* resourceManager, Vector2f position);
    static std::unique_ptr<DeathEffect> create(ResourceManager* resourceManager,
                                               Vector2f position) {
        return std::make_unique<DeathEffect>(resourceManager, position);
    }
    ~DeathEffect() override;

    void draw(double interval, const Matrix& viewMatrix) override;
};
