/*
 * Sweeps a blade through a half turn in front of its owner, from the right side to the left.
 * update turns the step count into progress, and collisionGeometry turns progress into a line from
 * an inner point to the tip. Position and facing are read from the owner again whenever a shape is
 * requested. The owner is a plain pointer, so the swing listens for its disposal to avoid using it
 * afterwards.
 */
#include "game/model/SwordSwingModel.h"

#include <algorithm>
#include <numbers>

#include "framework/PortableMath.h"
#include "game/model/StateFieldVisitor.h"

SwordSwingModel::SwordSwingModel(DungeonRoomStateModel* roomState, MovingEntityModel* owner,
                                 bool hurtsPlayer, int32_t damage, int32_t duration,
                                 float knockback, float innerRadius, float reach, float widthScale)
    : GameObjectModel(roomState),
      owner(owner),
      hurtsPlayer(hurtsPlayer),
      damage(damage),
      knockback(knockback),
      innerRadius(innerRadius),
      reach(reach),
      widthScale(widthScale),
      duration(duration) {
    type = GAME_OBJECT_TYPE_SWORD_SWING;
    // Without an owner the swing keeps its default position and facing and registers nowhere.
    if (owner != nullptr) {
        position = owner->position;
        facing = owner->facing;
        owner->eventDispatcher.registerForEvent<&SwordSwingModel::ownerDisposed>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

SwordSwingModel::SwordSwingModel(const SwordSwingModel& source)
    : GameObjectModel(source),
      stepCount(source.stepCount),
      progress(source.progress),
      owner(source.owner),
      position(source.position),
      facing(source.facing),
      hurtsPlayer(source.hurtsPlayer),
      damage(source.damage),
      knockback(source.knockback),
      innerRadius(source.innerRadius),
      reach(source.reach),
      widthScale(source.widthScale),
      duration(source.duration) {
    // The copy shares the source's owner but needs its own registration, which its destructor
    // removes again.
    if (owner != nullptr) {
        owner->eventDispatcher.registerForEvent<&SwordSwingModel::ownerDisposed>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

SwordSwingModel::~SwordSwingModel() {
    // A swing that goes before its owner must withdraw its handler, or the owner would later call
    // a destroyed object.
    if (owner != nullptr) {
        owner->eventDispatcher.unregisterForEvent<&SwordSwingModel::ownerDisposed>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

std::unique_ptr<GameObjectModel> SwordSwingModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new SwordSwingModel(*this));
}

bool SwordSwingModel::ownerDisposed(Atom, void*) {
    // The swing stays where its owner was last seen until the end of the step.
    owner->eventDispatcher.unregisterForEvent<&SwordSwingModel::ownerDisposed>(
        GAME_OBJECT_EVENT_DISPOSED, this);
    // Cleared only after unregistering, which still needs the pointer. From here on followOwner
    // and the destructor skip the owner.
    owner = nullptr;
    markedForRemoval = true;
    return false;
}

void SwordSwingModel::update() {
    ++stepCount;
    if (duration > 0) {
        // Eases the sweep in and out along a cosine: with a duration of 18, progress is 0.25 at
        // step 6, 0.5 at step 9 and 1 at step 18.
        progress =
            (1.0f - PortableMath::cos(std::numbers::pi_v<float> * static_cast<float>(stepCount) /
                                      static_cast<float>(duration))) /
            2.0f;
    } else {
        progress = 1.0f;
    }
    // Strictly greater, so the step that completes the sweep still counts; a duration of 18 is
    // marked on the 19th update.
    if (stepCount > duration) {
        markedForRemoval = true;
    }
}

void SwordSwingModel::followOwner() {
    if (owner != nullptr) {
        position = owner->position;
        facing = owner->facing;
    }
}

// Converts blade coordinates to room coordinates, with u to the owner's right and v straight
// ahead. Facing north (0, 1) the offset is (u, v); facing east (1, 0) it is (v, -u).
Vector2f SwordSwingModel::place(Vector2f facingVector, float u, float v) const {
    // facingVector is (sin a, cos a) for the facing angle a.
    float c = facingVector.y;
    float s = facingVector.x;
    return position + Vector2f{u * c + v * s, -u * s + v * c};
}

Rect4f SwordSwingModel::roughBounds() {
    // Both shape methods refresh the placement first, so neither depends on the other having been
    // called.
    followOwner();
    Vector2f ahead = compassDirectionVector(facing);
    float side = reach * widthScale;
    const Vector2f corners[4] = {place(ahead, -side, 0.0f), place(ahead, side, 0.0f),
                                 place(ahead, -side, reach), place(ahead, side, reach)};
    // Starts from one corner and widens over all four, since turning with the facing changes which
    // corner is lowest or leftmost.
    Rect4f bounds{corners[0].x, corners[0].x, corners[0].y, corners[0].y};
    for (const Vector2f& corner : corners) {
        bounds.left = std::min(bounds.left, corner.x);
        bounds.right = std::max(bounds.right, corner.x);
        bounds.bottom = std::min(bounds.bottom, corner.y);
        bounds.top = std::max(bounds.top, corner.y);
    }
    return bounds;
}

CollisionGeometry SwordSwingModel::collisionGeometry() {
    followOwner();
    // The angle runs from 0 to pi: progress 0 puts the tip fully to the right, 0.5 straight ahead
    // at reach, and 1 fully to the left.
    float sweep = std::numbers::pi_v<float> * progress;
    float c = PortableMath::cos(sweep);
    float s = PortableMath::sin(sweep);
    Vector2f ahead = compassDirectionVector(facing);
    Vector2f inner = place(ahead, innerRadius * c, innerRadius * s);
    // Only the tip's sideways part is scaled, so the tip follows half an ellipse while the inner
    // end follows half a circle.
    Vector2f tip = place(ahead, reach * widthScale * c, reach * s);
    return CollisionGeometry::makeLine(inner, tip, ahead);
}

bool SwordSwingModel::wouldCollide(const GameObjectModel& other) const {
    switch (other.type) {
        case GAME_OBJECT_TYPE_PLAYER:
            return hurtsPlayer;
        case GAME_OBJECT_TYPE_ENEMY:
            return !hurtsPlayer;
        default:
            return false;
    }
}

void SwordSwingModel::visitFields(StateFieldVisitor& visitor) {
    GameObjectModel::visitFields(visitor);
    visitor.field("step_count", stepCount);
    visitor.field("progress", progress);
    // Read back, the owner is found again by the room (the reference is only walked).
    GameObjectModel* ownerReference = owner;
    visitor.reference("owner", ownerReference);
    visitor.field("position", position);
    visitor.enumeration("facing", facing, LAST_COMPASS_DIRECTION);
    visitor.field("hurts_player", hurtsPlayer);
    visitor.field("damage", damage);
    visitor.field("knockback", knockback);
    visitor.field("inner_radius", innerRadius);
    visitor.field("reach", reach);
    visitor.field("width_scale", widthScale);
    visitor.field("duration", duration);
}
