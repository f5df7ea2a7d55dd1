/*
 * Gives the rank-up gem a fixed box around its centre and lets one touch use it up. collision only
 * sets the removal mark, which wouldCollide reads to refuse further contact; nothing here raises
 * the player's rank.
 */
#include "game/model/RankUpPowerupModel.h"

#include "game/model/StateFieldVisitor.h"

RankUpPowerupModel::RankUpPowerupModel(DungeonRoomStateModel* roomState, Vector2f position)
    : GameObjectModel(roomState), position(position) {
    type = GAME_OBJECT_TYPE_RANK_UP_POWERUP;
}

std::unique_ptr<GameObjectModel> RankUpPowerupModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new RankUpPowerupModel(*this));
}

Rect4f RankUpPowerupModel::roughBounds() {
    return Rect4f::centredOn(position, WIDTH, HEIGHT);
}

CollisionGeometry RankUpPowerupModel::collisionGeometry() {
    return CollisionGeometry::makeStaticBox(roughBounds());
}

bool RankUpPowerupModel::wouldCollide(const GameObjectModel& other) const {
    // Testing the mark as well as the type keeps a gem already taken from being taken again before
    // it leaves the room.
    return !markedForRemoval && other.type == GAME_OBJECT_TYPE_PLAYER;
}

void RankUpPowerupModel::collision(const GameObjectModel*, CollisionRecord, float) {
    markedForRemoval = true;
}

void RankUpPowerupModel::visitFields(StateFieldVisitor& visitor) {
    GameObjectModel::visitFields(visitor);
    visitor.field("position", position);
}
