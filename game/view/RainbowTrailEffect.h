#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/math/Vector2f.h"
#include "game/view/PlayerFollower.h"
#include "game/view/VisualEffect.h"
#include "graphics/TexturedColoredVertex.h"

class GLTexture;
class PlayerModel;
class ResourceManager;

// One cross-section of the rainbow ribbon.
struct RainbowTrailPoint {
    // The two sides of the ribbon.
    Vector2f edgeA;
    Vector2f edgeB;
    // The effect's elapsed time when the point was laid.
    double time = 0.0;
    // The rainbow's colours run the other way across the ribbon from this point on.
    bool flipped = false;
};

// A rainbow ribbon laid behind a dashing player, each part fading shortly after it was laid.
// When the dash turns back on itself the colours swap sides, so the ribbon never twists.
class RainbowTrailEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 0.3125;
    static constexpr double POINT_LIFETIME = 0.1875;
    static constexpr size_t MAX_POINTS = 40;
    static constexpr float HALF_WIDTH = 0.4375f;

    ResourceManager* resourceManager;
    PlayerFollower follower;
    // Null when the texture failed to load; nothing is drawn then.
    GLTexture* texture = nullptr;
    uint32_t pointCount = 1;
    std::array<RainbowTrailPoint, MAX_POINTS> points;
    Vector2f lastPosition;
    Vector2f lastDirection;
    bool flipped = false;
    // Two triangles per segment; the vertexes are rebuilt every frame and, like the indexes,
    // drawn straight from memory (see HealthBar).
    std::array<uint16_t, (MAX_POINTS - 1) * 6> indexes;

    RainbowTrailEffect(PlayerModel* player, ResourceManager* resourceManager);
    static std::unique_ptr<RainbowTrailEffect> create(PlayerModel* player,
                                                      ResourceManager* resourceManager) {
        return std::make_unique<RainbowTrailEffect>(player, resourceManager);
    }
    ~RainbowTrailEffect() override;

    // Lays a new point when the followed player has moved; called once per frame after the
    // elapsed time has advanced.
    void extend();
    // Two vertexes per point, in the colours of the current elapsed time.
    std::vector<TexturedColoredVertex> ribbonVertices() const;

    void draw(double interval, const Matrix& viewMatrix) override;

  private:
    Vector2f startPosition_;
};
