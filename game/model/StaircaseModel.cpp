/*
 * Stores a staircase's centre and direction and derives both of its boxes from the centre, as a
 * square of side SIZE. The direction has no effect on the shape; it is only kept, copied and
 * visited with the state.
 */
#include "game/model/StaircaseModel.h"

#include "game/model/StateFieldVisitor.h"

StaircaseModel::StaircaseModel(DungeonRoomStateModel* roomState, bool down, Vector2f position)
    : GameObjectModel(roomState), position(position), down(down) {
    type = GAME_OBJECT_TYPE_STAIRCASE;
}

std::unique_ptr<GameObjectModel> StaircaseModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new StaircaseModel(*this));
}

Rect4f StaircaseModel::roughBounds() {
    return Rect4f::centredOn(position, SIZE, SIZE);
}

CollisionGeometry StaircaseModel::collisionGeometry() {
    return CollisionGeometry::makeStaticBox(roughBounds());
}

void StaircaseModel::visitFields(StateFieldVisitor& visitor) {
    GameObjectModel::visitFields(visitor);
    visitor.field("position", position);
    visitor.field("down", down);
}
