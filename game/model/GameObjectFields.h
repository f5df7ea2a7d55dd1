#pragma once

#include <cstdint>
#include <memory>

#include "game/model/GameObjectType.h"

class DungeonRoomStateModel;
class GameObjectModel;
class StateFieldVisitor;

// The state of every kind of room object as one walk over its fields, the class's own after its
// parent's. The hasher, the save writer and the save reader all take this walk, so a new kind of
// object (or a new field) is added here once and is hashed, saved and restored from then on.
namespace GameObjectFields {

// Visits every field of `object`, whatever its class, starting with "type".
void visit(GameObjectModel& object, StateFieldVisitor& visitor);

// A new object of the kind named by its type and, for creatures, its class ("enemy_type",
// "player_class"), standing in `room` with every field at its default, for a reader to fill in
// with visit(). Nothing for a kind that cannot be restored this way (a sword swing, which
// follows its owner, or an unknown kind).
std::unique_ptr<GameObjectModel> createBlank(GameObjectType type, int32_t subtype,
                                             DungeonRoomStateModel* room);

}  // namespace GameObjectFields
