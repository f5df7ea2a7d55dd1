/*
 * Moves a shot in a straight line and describes each step as a box swept from lastPosition to
 * position. update sets up that path, roughBounds and collisionGeometry both cover it, and
 * wouldCollide picks what can stop it. collision then cuts the path short and marks the shot for
 * removal.
 */
#include "game/model/ProjectileModel.h"

#include <algorithm>

#include "game/model/StateFieldVisitor.h"

ProjectileModel::ProjectileModel(DungeonRoomStateModel* roomState, bool hurtsPlayer, int32_t damage,
                                 Vector2f position, Vector2f direction, float speed, float range,
                                 float knockback)
    : GameObjectModel(roomState),
      lastPosition(position),
      position(position),
      direction(direction),
      speed(speed),
      range(range),
      hurtsPlayer(hurtsPlayer),
      damage(damage),
      knockback(knockback) {
    type = GAME_OBJECT_TYPE_PROJECTILE;
}

std::unique_ptr<GameObjectModel> ProjectileModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new ProjectileModel(*this));
}

void ProjectileModel::update() {
    // Saved before the move, because the pair of positions is the path tested for hits.
    lastPosition = position;
    position += direction * speed;
    distanceTravelled += speed;
    // The last step is not shortened: at speed 0.25 and range 0.6 the shot is marked on its third
    // update, after flying 0.75.
    if (distanceTravelled >= range) {
        markedForRemoval = true;
    }
}

Rect4f ProjectileModel::roughBounds() {
    return {std::min(lastPosition.x, position.x) - radius,
            std::max(lastPosition.x, position.x) + radius,
            std::min(lastPosition.y, position.y) - radius,
            std::max(lastPosition.y, position.y) + radius};
}

CollisionGeometry ProjectileModel::collisionGeometry() {
    Vector2f corner{radius, radius};
    // Subtracting the radius turns both centres into the box's lower left corners.
    return CollisionGeometry::makeBox(lastPosition - corner, position - corner, radius * 2.0f,
                                      radius * 2.0f);
}

bool ProjectileModel::wouldCollide(const GameObjectModel& other) const {
    // The mark keeps a spent shot from being matched with a second target.
    if (markedForRemoval) {
        return false;
    }
    switch (other.type) {
        case GAME_OBJECT_TYPE_PLAYER:
            return hurtsPlayer;
        case GAME_OBJECT_TYPE_ENEMY:
            return !hurtsPlayer;
        case GAME_OBJECT_TYPE_DUNGEON_DOOR:
        case GAME_OBJECT_TYPE_ROOM_EXIT:
            return true;
        default:
            return false;
    }
}

void ProjectileModel::collision(const GameObjectModel* other, CollisionRecord record, float) {
    markedForRemoval = true;
    // record.time is the fraction of the path flown before contact: from x = 2 to x = 3 with time
    // 0.25, the shot stops at 2.25.
    position = lastPosition + (position - lastPosition) * record.time;
    if (other == nullptr || other->type == GAME_OBJECT_TYPE_DUNGEON_DOOR) {
        eventDispatcher.dispatchEvent(PROJECTILE_EVENT_SHOT_STOPPED_WALL);
    }
}

void ProjectileModel::separate(Vector2f offset, const GameObjectModel* obstacle) {
    position += offset;
    // Leaves a path of no length, so the collision call below keeps the corrected position.
    lastPosition = position;
    collision(obstacle, CollisionRecord{1.0f, 0.0f, Vector2f{}}, 1.0f);
}

void ProjectileModel::interpolate(float time) {
    // Brings the start of the path forward and leaves its end alone, so what remains is the
    // untravelled part of the step.
    lastPosition += (position - lastPosition) * time;
}

void ProjectileModel::visitFields(StateFieldVisitor& visitor) {
    GameObjectModel::visitFields(visitor);
    visitor.field("last_position", lastPosition);
    visitor.field("position", position);
    visitor.field("direction", direction);
    visitor.field("radius", radius);
    visitor.field("speed", speed);
    visitor.field("range", range);
    visitor.field("distance_travelled", distanceTravelled);
    visitor.field("hurts_player", hurtsPlayer);
    visitor.field("damage", damage);
    visitor.field("knockback", knockback);
}
