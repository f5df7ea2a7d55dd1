#pragma once

#include <cstdint>
#include <memory>

#include "game/model/GameObjectType.h"

class DungeonRoomStateModel;
class GameObjectModel;

// Every room object's state is one walk over its fields (GameObjectModel::visitFields); a save
// reader makes the object blank first and then reads the walk into it.
namespace GameObjectFields {

// A new object of the kind named by its type and, for creatures, its class ("enemy_type",
// "player_class"), standing in `room` with every field at its default, for a reader to fill in
// with GameObjectModel::visitFields. Nothing for a kind that cannot be restored this way (a sword
// swing, which follows its owner, or an unknown kind).
std::unique_ptr<GameObjectModel> createBlank(GameObjectType type, int32_t subtype,
                                             DungeonRoomStateModel* room);

}  // namespace GameObjectFields
