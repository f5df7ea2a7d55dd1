/*
 * Sets up a heal pickup whose rank fixes its amount and radius, then answers the room's collision
 * queries for it as a box that never moves. Contact changes only markedForRemoval, and
 * wouldCollide reads that flag, so the first player to touch the pickup uses it up for everyone.
 */
#include "game/model/HealPowerupModel.h"

#include "game/model/StateFieldVisitor.h"

HealPowerupModel::HealPowerupModel(DungeonRoomStateModel* roomState, int32_t rank,
                                   Vector2f position)
    : GameObjectModel(roomState), rank(rank), position(position) {
    type = GAME_OBJECT_TYPE_HEAL_POWERUP;
    switch (rank) {
        case 1:
            amount = 10;
            radius = 0.28125f;
            break;
        case 2:
            amount = 20;
            radius = 0.34375f;
            break;
        default:
            amount = 5;
            radius = 0.1875f;
            break;
    }
}

std::unique_ptr<GameObjectModel> HealPowerupModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new HealPowerupModel(*this));
}

Rect4f HealPowerupModel::roughBounds() {
    // The radius is half a side, so it is doubled here: rank 1 gives a square of 0.5625.
    return Rect4f::centredOn(position, radius * 2.0f, radius * 2.0f);
}

CollisionGeometry HealPowerupModel::collisionGeometry() {
    return CollisionGeometry::makeStaticBox(roughBounds());
}

bool HealPowerupModel::wouldCollide(const GameObjectModel& other) const {
    // The flag test keeps a second player in the same step from taking the pickup again.
    return !markedForRemoval && other.type == GAME_OBJECT_TYPE_PLAYER;
}

void HealPowerupModel::collision(const GameObjectModel*, CollisionRecord, float) {
    markedForRemoval = true;
}

void HealPowerupModel::visitFields(StateFieldVisitor& visitor) {
    GameObjectModel::visitFields(visitor);
    visitor.field("rank", rank);
    visitor.field("amount", amount);
    visitor.field("radius", radius);
    visitor.field("position", position);
}
