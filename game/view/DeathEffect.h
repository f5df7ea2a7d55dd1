#pragma once

#include <memory>

#include "framework/math/Vector2f.h"
#include "game/view/GLBufferObject.h"
#include "game/view/VisualEffect.h"

class GLTexture;
class ResourceManager;

// A puff of cloud where a creature died, or a small one (SHOT_SIZE) where a shot ended its
// flight: it turns, grows to three times its size and thins away as a rising alpha threshold
// cuts off its fainter parts.
class DeathEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 0.375;
    // The size of a shot's puff, in tiles at the start (a creature's is 1).
    static constexpr float SHOT_SIZE = 0.3f;

    ResourceManager* resourceManager;
    // Null when the texture failed to load; nothing is drawn then.
    GLTexture* texture = nullptr;
    Vector2f position;
    float size;
    GLBufferObject vertexBuffer;
    GLBufferObject indexBuffer;

    DeathEffect(ResourceManager* resourceManager, Vector2f position, float size = 1.0f);
    static std::unique_ptr<DeathEffect> create(ResourceManager* resourceManager, Vector2f position,
                                               float size = 1.0f) {
        return std::make_unique<DeathEffect>(resourceManager, position, size);
    }
    ~DeathEffect() override;

    void draw(double interval, const Matrix& viewMatrix) override;
};
