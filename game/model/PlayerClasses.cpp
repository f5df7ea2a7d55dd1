/*
 * Turns a class number into a new player object by handing the same room, facing and position to
 * the matching subclass.
 */
#include "game/model/PlayerClasses.h"

#include "game/model/PlayerBerserkerModel.h"
#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerRangerModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/PlayerSpyModel.h"

namespace PlayerClasses {

// The caller owns the result and must check it for null before use. A class added to the game
// needs its own case here, or its number falls through to the default and no player is made.
std::unique_ptr<PlayerModel> create(int32_t playerClass, DungeonRoomStateModel* room,
                                    CompassDirection facing, Vector2f position) {
    switch (playerClass) {
        case PLAYER_CLASS_BERSERKER:
            return PlayerBerserkerModel::create(room, facing, position);
        case PLAYER_CLASS_RANGER:
            return PlayerRangerModel::create(room, facing, position);
        case PLAYER_CLASS_SPY:
            return PlayerSpyModel::create(room, facing, position);
        case PLAYER_CLASS_DUELIST:
            return PlayerDuelistModel::create(room, facing, position);
        case PLAYER_CLASS_SPEEDSTER:
            return PlayerSpeedsterModel::create(room, facing, position);
        default:
            return nullptr;
    }
}

}  // namespace PlayerClasses
