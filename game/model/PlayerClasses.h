#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2f.h"
#include "game/model/CompassDirection.h"
#include "game/model/PlayerModel.h"

class DungeonRoomStateModel;

// The player classes made by their number (PlayerClass), for the game that starts a run and the
// save reader that restores one.
namespace PlayerClasses {

// A player of `playerClass` standing in `room`; null for a number no class has.
std::unique_ptr<PlayerModel> create(int32_t playerClass, DungeonRoomStateModel* room,
                                    CompassDirection facing, Vector2f position);

}  // namespace PlayerClasses
