#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "game/view/PlayerFollower.h"
#include "game/view/VisualEffect.h"

class PlayerModel;

// A burst of six-pointed stars: a pink one under a white one in the centre and five small white
// ones flying outwards, starting as hexagons and growing long thin points.
class SparkleEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 1.0;
    static constexpr int STAR_COUNT = 7;
    static constexpr int VERTICES_PER_STAR = 12;
    static constexpr int INDEX_COUNT = STAR_COUNT * 30;
    // (x, y, r, g, b, a) per vertex.
    using Vertices = std::array<float, STAR_COUNT * VERTICES_PER_STAR * 6>;

    float size;
    PlayerFollower follower;
    // Points, then inner hexagon, star after star; the vertexes are rebuilt every frame and,
    // like the indexes, drawn straight from memory (see HealthBar).
    std::array<uint16_t, INDEX_COUNT> indexes;

    // `player` may be null: the burst then stays at `position`.
    SparkleEffect(PlayerModel* player, Vector2f position, float size);
    static std::unique_ptr<SparkleEffect> create(PlayerModel* player, Vector2f position,
                                                 float size) {
        return std::make_unique<SparkleEffect>(player, position, size);
    }

    Vector2f position() const { return follower.position(); }
    // The seven stars at the current elapsed time, relative to the centre.
    Vertices starVertices() const;

    void draw(double interval, const Matrix& viewMatrix) override;
};
