/*
 * Implements a static box in a room that marks itself for removal when touched by a player with
 * the matching key. collision sets the mark and wouldCollide reads it, so an opened door stops
 * blocking even while the object still exists.
 */
#include "game/model/DungeonDoorModel.h"

#include "game/model/PlayerModel.h"
#include "game/model/StateFieldVisitor.h"

DungeonDoorModel::DungeonDoorModel(DungeonRoomStateModel* roomState, int32_t keyId, Rect4f bounds)
    : GameObjectModel(roomState), keyId(keyId), bounds(bounds) {
    type = GAME_OBJECT_TYPE_DUNGEON_DOOR;
}

std::unique_ptr<GameObjectModel> DungeonDoorModel::copy() const {
    // The copy constructor is protected, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<GameObjectModel>(new DungeonDoorModel(*this));
}

Rect4f DungeonDoorModel::roughBounds() {
    return bounds;
}

CollisionGeometry DungeonDoorModel::collisionGeometry() {
    return CollisionGeometry::makeStaticBox(bounds);
}

bool DungeonDoorModel::wouldCollide(const GameObjectModel& other) const {
    if (markedForRemoval) {
        return false;
    }
    return other.type == GAME_OBJECT_TYPE_PLAYER || other.type == GAME_OBJECT_TYPE_ENEMY ||
           other.type == GAME_OBJECT_TYPE_PROJECTILE;
}

void DungeonDoorModel::collision(const GameObjectModel* other, CollisionRecord, float) {
    // `other` is the player as it was before its own response, so the key it is about to use up
    // is still in its inventory.
    if (other == nullptr || other->type != GAME_OBJECT_TYPE_PLAYER ||
        !static_cast<const PlayerModel*>(other)->inventory->hasKey(static_cast<uint32_t>(keyId))) {
        return;
    }
    // Set before the event goes out, so listeners already see the door as opened.
    markedForRemoval = true;
    eventDispatcher.dispatchEvent(DUNGEON_DOOR_EVENT_UNLOCKED, this);
}

void DungeonDoorModel::visitFields(StateFieldVisitor& visitor) {
    // The base class's fields come first, then the door's own.
    GameObjectModel::visitFields(visitor);
    visitor.field("key_id", keyId);
    visitor.field("bounds", bounds);
}
