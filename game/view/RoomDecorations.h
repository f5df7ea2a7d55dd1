#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/math/Matrix.h"
#include "framework/math/Vector2f.h"
#include "graphics/AtlasEntry.h"

class DungeonRoomStateModel;
class GLTextureAtlas;
class ResourceManager;

// The things that furnish a room in the figures look: torches, banners and chains on the walls,
// bones, crates, candles, anvils and braziers in the corners, lava glowing on a forge's floor,
// and the flickering light of every flame on the floor around it. They are placed by rule from
// the room's tiles and its floor look (a keep has banners and crates, a crypt bones, candles
// and chains, a forge anvils, braziers and lava, a cavern bones and torches, a sanctum candles,
// braziers and banners), the same way every time; they are only drawn, and never block or
// change anything in the game.
class RoomDecorations {
  public:
    struct Decoration {
        // The atlas entry, "decor.<name>".
        std::string name;
        Vector2f position;
        // The side of its square, in tiles.
        float size = 1.0f;
        // The light it casts, 0xRRGGBB00 with the strength in alpha; 0 for none.
        uint32_t light = 0;
        // Where its flicker starts, in radians.
        float phase = 0.0f;
    };

    // At most this many lights in a room: beyond, flames burn without a glow.
    static constexpr size_t MAX_LIGHTS = 12;
    // The radius of a light on the floor, in tiles.
    static constexpr float LIGHT_RADIUS = 1.75f;

    RoomDecorations(DungeonRoomStateModel* roomState, ResourceManager* resourceManager);
    ~RoomDecorations();
    RoomDecorations(const RoomDecorations&) = delete;
    RoomDecorations& operator=(const RoomDecorations&) = delete;

    // Where the rules put the room's decorations.
    static std::vector<Decoration> place(const DungeonRoomStateModel& room);
    // The strength of a light (0 to 1 of its own) at a moment of view time.
    static float flicker(double time, float phase);

    const std::vector<Decoration>& items() const { return items_; }
    // Draws the decorations, then their lights, over the room's tiles.
    void draw(double time, const Matrix& viewMatrix) const;

  private:
    ResourceManager* resourceManager_;
    GLTextureAtlas* atlas_ = nullptr;
    std::vector<Decoration> items_;
    // The decorations' quads, made once; the lights', coloured anew every frame.
    std::vector<float> itemVertices_;
    mutable std::vector<float> lightVertices_;
    AtlasEntry glow_{};
};
