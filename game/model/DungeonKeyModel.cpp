/*
 * Keeps a key in place until it is taken. wouldCollide admits players only, collision then sets
 * markedForRemoval, and from that moment wouldCollide refuses players too, so one key is not taken
 * twice.
 */
#include "game/model/DungeonKeyModel.h"

#include "game/model/StateFieldVisitor.h"

DungeonKeyModel::DungeonKeyModel(DungeonRoomStateModel* roomState, int32_t keyId, Vector2f position)
    : GameObjectModel(roomState), keyId(keyId), position(position) {
    type = GAME_OBJECT_TYPE_DUNGEON_KEY;
}

// std::make_unique cannot reach the protected copy constructor, so the copy is made with new
// inside the class.
std::unique_ptr<GameObjectModel> DungeonKeyModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new DungeonKeyModel(*this));
}

Rect4f DungeonKeyModel::roughBounds() {
    return Rect4f::centredOn(position, WIDTH, HEIGHT);
}

CollisionGeometry DungeonKeyModel::collisionGeometry() {
    return CollisionGeometry::makeStaticBox(roughBounds());
}

bool DungeonKeyModel::wouldCollide(const GameObjectModel& other) const {
    return !markedForRemoval && other.type == GAME_OBJECT_TYPE_PLAYER;
}

void DungeonKeyModel::collision(const GameObjectModel*, CollisionRecord, float) {
    markedForRemoval = true;
}

void DungeonKeyModel::visitFields(StateFieldVisitor& visitor) {
    GameObjectModel::visitFields(visitor);
    visitor.field("key_id", keyId);
    visitor.field("position", position);
}
