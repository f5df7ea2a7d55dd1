/*
 * Holds a named rectangle that serves unchanged as both the rough bounds and the exact collision
 * shape. It has no collision handler of its own, so its part in a contact ends with wouldCollide
 * accepting the other object's type.
 */
#include "game/model/RoomExitModel.h"

#include "game/model/StateFieldVisitor.h"

RoomExitModel::RoomExitModel(DungeonRoomStateModel* roomState, Atom name, Rect4f bounds)
    : GameObjectModel(roomState), name(name), bounds(bounds) {
    // ProjectileModel::wouldCollide recognises exits by this type.
    type = GAME_OBJECT_TYPE_ROOM_EXIT;
}

std::unique_ptr<GameObjectModel> RoomExitModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new RoomExitModel(*this));
}

Rect4f RoomExitModel::roughBounds() {
    return bounds;
}

CollisionGeometry RoomExitModel::collisionGeometry() {
    return CollisionGeometry::makeStaticBox(bounds);
}

bool RoomExitModel::wouldCollide(const GameObjectModel& other) const {
    return other.type == GAME_OBJECT_TYPE_PLAYER || other.type == GAME_OBJECT_TYPE_ENEMY ||
           other.type == GAME_OBJECT_TYPE_PROJECTILE;
}

void RoomExitModel::visitFields(StateFieldVisitor& visitor) {
    GameObjectModel::visitFields(visitor);
    visitor.field("name", name);
    visitor.field("bounds", bounds);
}
