#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/model/Rect4f.h"
#include "game/view/VisualEffect.h"
#include "graphics/TexturedVertex.h"

class GLTexture;
class ResourceManager;

// An unlocked crystal door bursting into two sets of shards that fly off both sides of it,
// shrinking and paling to white.
class DungeonDoorOpenEffect : public VisualEffect {
  public:
    static constexpr double DURATION = 0.375;
    // The shard picture in the texture's top-left corner, in texels.
    static constexpr float SHARD_TEXELS_ALONG = 33.0f;
    static constexpr float SHARD_TEXELS_ACROSS = 49.0f;
    // Doors longer than this many shards per set (far beyond any room) draw nothing.
    static constexpr uint32_t MAX_PIECE_COUNT = 8191;

    ResourceManager* resourceManager;
    // Null when the texture failed to load; nothing is drawn then.
    GLTexture* texture = nullptr;
    Rect4f bounds;
    int32_t keyId;
    // The door runs along y rather than x.
    bool upright;
    // Shards per set; 0 for a door without area.
    uint32_t pieceCount = 0;
    // Two triangles per shard; the vertexes are rebuilt every frame and, like the indexes,
    // drawn straight from memory (see HealthBar).
    std::vector<uint16_t> indexes;

    DungeonDoorOpenEffect(int32_t keyId, ResourceManager* resourceManager, Rect4f bounds);
    static std::unique_ptr<DungeonDoorOpenEffect> create(int32_t keyId,
                                                         ResourceManager* resourceManager,
                                                         Rect4f bounds) {
        return std::make_unique<DungeonDoorOpenEffect>(keyId, resourceManager, bounds);
    }
    ~DungeonDoorOpenEffect() override;

    // The 8 × pieceCount vertexes of both shard sets at progress p.
    std::vector<TexturedVertex> shardVertices(float p) const;
    // The colour at progress p: the key's colour paling to white.
    uint32_t color(float p) const;

    void draw(double interval, const Matrix& viewMatrix) override;
};
