#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "game/view/PlayerFollower.h"
#include "game/view/VisualEffect.h"

class PlayerModel;

// Two four-pointed stars in the key's colour over the player who took it, a dim large one and a
// bright smaller one on top, each turning from the axes to the diagonals.
class KeyPickupEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 0.375;
    static constexpr int VERTEX_COUNT = 18;
    static constexpr int INDEX_COUNT = 48;
    // (x, y, r, g, b, a) per vertex.
    using Vertices = std::array<float, VERTEX_COUNT * 6>;

    int32_t keyId;
    PlayerFollower follower;
    // The eight triangles of each star; the vertexes are rebuilt every frame and, like the
    // indexes, drawn straight from memory (see HealthBar).
    std::array<uint8_t, INDEX_COUNT> indexes;

    KeyPickupEffect(int32_t keyId, PlayerModel* player, Vector2f position);
    static std::unique_ptr<KeyPickupEffect> create(int32_t keyId, PlayerModel* player,
                                                   Vector2f position) {
        return std::make_unique<KeyPickupEffect>(keyId, player, position);
    }

    // The two stars at progress p, relative to the centre.
    Vertices starVertices(float p) const;

    void draw(double interval, const Matrix& viewMatrix) override;
};
