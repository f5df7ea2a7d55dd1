#pragma once

#include <vector>

#include "framework/math/Matrix.h"
#include "framework/math/Vector2f.h"
#include "game/model/DungeonRoomModel.h"

// The signs of the room shown: a plaque drawn on each sign's tile under everything that stands
// there, and the sign the player stands near, whose text the status bar shows in a box.
class RoomSigns {
  public:
    // How far from a sign's centre, in tiles, the player reads it.
    static constexpr float READ_DISTANCE = 1.5f;
    // The plaque: a wooden board with a brass rim, a little smaller than its tile.
    static constexpr float PLAQUE_HALF_WIDTH = 0.34f;
    static constexpr float PLAQUE_HALF_HEIGHT = 0.24f;
    static constexpr float RIM = 0.05f;
    static constexpr uint32_t RIM_COLOR = 0xC8A048FF;
    static constexpr uint32_t BOARD_COLOR = 0x6B4423FF;
    static constexpr uint32_t LINE_COLOR = 0xE8D8B0FF;

    explicit RoomSigns(std::vector<RoomSign> signs) : signs_(std::move(signs)) {}

    const std::vector<RoomSign>& signs() const { return signs_; }
    // The nearest sign within READ_DISTANCE of `position`, or null.
    const RoomSign* signNear(Vector2f position) const;
    void draw(const Matrix& viewMatrix) const;

  private:
    std::vector<RoomSign> signs_;
};
