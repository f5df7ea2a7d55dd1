/*
 * Moves a creature one step at a time and bends its path at contacts. The start and stop calls
 * only record input; update turns that input into velocity, picks the facing, and lays out the
 * step as the stretch from lastPosition to position. The collision queries sweep a box along that
 * stretch. On a contact, collision cuts the stretch at the point touched, lets collisionInternal
 * change the velocity and lays out the rest, so every change to the motion must keep both
 * positions consistent.
 */
#include "game/model/MovingEntityModel.h"

#include <algorithm>
#include <cmath>

#include "game/model/StateFieldVisitor.h"

namespace {

// One axis of the steering: `move` is the axis's input, `speed` its velocity component. With
// input and within the limit, the axis accelerates (or decelerates when the input opposes the
// motion) and the result is 0. Otherwise the result is the braking direction (against the
// motion, 0 when still) and the axis's release timer runs down; when it runs out while the other
// axis is still held, the released axis stops counting for the facing.
float steerAxis(const MovingEntityModel& entity, int32_t move, int32_t otherMove, float& speed,
                int32_t& releaseTimer, int32_t& face) {
    // An axis above its limit is braked even while its key is held, so lowering maxSpeed slows the
    // entity gradually: at 0.02 with a limit of 0.01 and a deceleration of 0.002, the next speed
    // is 0.018. Clamping right away would make it jump.
    if (move != 0 && std::fabs(speed) <= entity.maxSpeed) {
        float rate =
            speed * static_cast<float>(move) < 0.0f ? entity.deceleration : entity.acceleration;
        // The clamp catches the last partial gain: 0.0095 plus 0.001 ends at 0.01, not 0.0105.
        speed =
            std::clamp(speed + static_cast<float>(move) * rate, -entity.maxSpeed, entity.maxSpeed);
        return 0.0f;
    }
    if (releaseTimer > 0) {
        --releaseTimer;
        // If the other axis is released too, the face part is kept, so a creature that stops after
        // a diagonal walk goes on looking diagonally.
        if (releaseTimer == 0 && otherMove != 0) {
            face = 0;
        }
    }
    return speed < 0.0f ? 1.0f : speed > 0.0f ? -1.0f : 0.0f;
}

// Brakes one axis; a component that would cross zero stops exactly at zero.
void brakeAxis(float& speed, float braking, float deceleration) {
    if (braking == 0.0f) {
        return;
    }
    // The sign of `braking` is opposite to the motion, so a speed that now has the sign of
    // `braking` has passed zero: 0.001 braked by 0.002 becomes -0.001 and is set to 0. Without
    // this the axis would swing around zero and atRest would never hold.
    speed += braking * deceleration;
    if (braking > 0.0f ? speed > 0.0f : speed < 0.0f) {
        speed = 0.0f;
    }
}

// The facing for a pair of axis signs, both not zero or only x not zero.
CompassDirection facingFor(int32_t x, int32_t y) {
    if (x > 0) {
        return y > 0   ? CompassDirection::NORTHEAST
               : y < 0 ? CompassDirection::SOUTHEAST
                       : CompassDirection::EAST;
    }
    // An x of zero also lands here and would give a western facing, which is why update handles
    // purely vertical input itself.
    return y > 0   ? CompassDirection::NORTHWEST
           : y < 0 ? CompassDirection::SOUTHWEST
                   : CompassDirection::WEST;
}

}  // namespace

MovingEntityModel::MovingEntityModel(DungeonRoomStateModel* roomState)
    : GameObjectModel(roomState) {}

MovingEntityModel::MovingEntityModel(const MovingEntityModel& source)
    : GameObjectModel(source),
      lastPosition(source.lastPosition),
      position(source.position),
      velocity(source.velocity),
      facing(source.facing),
      moveX(source.moveX),
      moveY(source.moveY),
      faceX(source.faceX),
      faceY(source.faceY),
      releaseTimerX(source.releaseTimerX),
      releaseTimerY(source.releaseTimerY) {}

std::unique_ptr<GameObjectModel> MovingEntityModel::copy() const {
    // The copy constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<GameObjectModel>(new MovingEntityModel(*this));
}

void MovingEntityModel::update() {
    // Both axes are steered before either is braked, because the diagonal scaling below needs to
    // know whether both are braking.
    float brakeX = steerAxis(*this, moveX, moveY, velocity.x, releaseTimerX, faceX);
    float brakeY = steerAxis(*this, moveY, moveX, velocity.y, releaseTimerY, faceY);

    // A diagonal glide stops along its own direction.
    if (brakeX != 0.0f && brakeY != 0.0f) {
        // The factor is one over the square root of two, so the two parts together brake by one
        // full deceleration: 0.002 becomes about 0.001414 on each axis.
        brakeX *= 0.70710677f;
        brakeY *= 0.70710677f;
    }
    brakeAxis(velocity.x, brakeX, deceleration);
    brakeAxis(velocity.y, brakeY, deceleration);

    // The face parts come first so that a diagonal outlives a slightly uneven release. Holding
    // right and letting go of up keeps NORTHEAST for nine updates; the tenth clears faceY and the
    // facing becomes EAST. With no input and no full diagonal, the facing stays as it was.
    if (faceX != 0 && faceY != 0) {
        facing = facingFor(faceX, faceY);
    } else if (moveX != 0) {
        facing = facingFor(moveX, moveY);
    } else if (moveY != 0) {
        facing = moveY > 0 ? CompassDirection::NORTH : CompassDirection::SOUTH;
    }

    // The old position must be saved before the move, as the sweep starts from it.
    lastPosition = position;
    position = position + velocity;
}

bool MovingEntityModel::atRest() const {
    return moveX == 0 && moveY == 0 && velocity.x == 0.0f && velocity.y == 0.0f;
}

Rect4f MovingEntityModel::roughBounds() {
    // Covers the box at both ends of the step and everything between, so a fast entity is not
    // missed halfway.
    return {std::min(lastPosition.x, position.x) - radius,
            std::max(lastPosition.x, position.x) + radius,
            std::min(lastPosition.y, position.y) - radius,
            std::max(lastPosition.y, position.y) + radius};
}

CollisionGeometry MovingEntityModel::collisionGeometry() {
    Vector2f corner{radius, radius};
    // The sweep is given by the box's lower corner, hence half a side is taken off both centres.
    return CollisionGeometry::makeBox(lastPosition - corner, position - corner, radius * 2.0f,
                                      radius * 2.0f);
}

bool MovingEntityModel::wouldCollide(const GameObjectModel& other) const {
    // A range test: it relies on the order of the object type values, so a type inserted between
    // these two would be met as well.
    return other.type >= GAME_OBJECT_TYPE_PLAYER && other.type <= GAME_OBJECT_TYPE_PROJECTILE;
}

void MovingEntityModel::collision(const GameObjectModel* other, CollisionRecord record,
                                  float timeslice) {
    // `record.time` is the fraction of the current stretch travelled before the contact. With a
    // time of 0.25, a timeslice of 1 and a velocity of (0.01, 0.01) against a wall facing along x,
    // both axes advance 0.0025, then x stops and y travels its remaining 0.0075.
    position = lastPosition + (position - lastPosition) * record.time;
    collisionInternal(other, record, timeslice);
    lastPosition = position;
    position = position + velocity * (1.0f - record.time) * timeslice;
}

void MovingEntityModel::interpolate(float time) {
    // Only the start moves up; the end stays, so what is left of the stretch can be swept again.
    lastPosition = lastPosition + (position - lastPosition) * time;
}

void MovingEntityModel::separate(Vector2f offset, const GameObjectModel*) {
    // Both ends shift by the same offset, which leaves the length and direction of the stretch
    // unchanged.
    lastPosition = lastPosition + offset;
    position = position + offset;
    // A negative product means the velocity points against the push, back into the obstacle;
    // motion away from it is kept.
    if (offset.x * velocity.x < 0.0f) {
        velocity.x = 0.0f;
    }
    if (offset.y * velocity.y < 0.0f) {
        velocity.y = 0.0f;
    }
}

void MovingEntityModel::collisionInternal(const GameObjectModel* other, CollisionRecord record,
                                          float) {
    Vector2f normal = record.normal;
    float along = normal.dot(velocity);
    if (other == nullptr || other->type == GAME_OBJECT_TYPE_DUNGEON_DOOR) {
        velocity = velocity - normal * along;
    } else if (other->type == GAME_OBJECT_TYPE_PLAYER || other->type == GAME_OBJECT_TYPE_ENEMY) {
        // Every player and enemy is a moving entity.
        float otherAlong = normal.dot(static_cast<const MovingEntityModel*>(other)->velocity);
        // The new normal speed is inertia times its own plus the remainder times the other's. With
        // an inertia of 0.5, speeds of 0.01 and -0.01 meet at 0, while the speed along the contact
        // surface is untouched.
        velocity = velocity - normal * (along - otherAlong) * (1.0f - inertia);
    }
}

void MovingEntityModel::startMovingX(int32_t direction) {
    if (moveX == direction) {
        return;
    }
    faceX = direction;
    moveX = direction;
    // Taking the other axis's live input drops a face part left from an earlier release, so a new
    // press never forms a diagonal with a key no longer held.
    faceY = moveY;
}

void MovingEntityModel::startMovingY(int32_t direction) {
    if (moveY == direction) {
        return;
    }
    faceY = direction;
    moveY = direction;
    faceX = moveX;
}

void MovingEntityModel::stopMovingX(int32_t direction) {
    if (moveX == direction) {
        moveX = 0;
        releaseTimerX = RELEASE_GRACE_STEPS;
    }
}

void MovingEntityModel::stopMovingY(int32_t direction) {
    if (moveY == direction) {
        moveY = 0;
        releaseTimerY = RELEASE_GRACE_STEPS;
    }
}

void MovingEntityModel::startMovingLeft() {
    startMovingX(-1);
}
void MovingEntityModel::startMovingRight() {
    startMovingX(1);
}
void MovingEntityModel::startMovingDown() {
    startMovingY(-1);
}
void MovingEntityModel::startMovingUp() {
    startMovingY(1);
}
void MovingEntityModel::stopMovingLeft() {
    stopMovingX(-1);
}
void MovingEntityModel::stopMovingRight() {
    stopMovingX(1);
}
void MovingEntityModel::stopMovingDown() {
    stopMovingY(-1);
}
void MovingEntityModel::stopMovingUp() {
    stopMovingY(1);
}

void MovingEntityModel::stopMoving() {
    moveX = 0;
    moveY = 0;
    releaseTimerX = RELEASE_GRACE_STEPS;
    releaseTimerY = RELEASE_GRACE_STEPS;
}

void MovingEntityModel::visitFields(StateFieldVisitor& visitor) {
    GameObjectModel::visitFields(visitor);
    visitor.field("last_position", lastPosition);
    visitor.field("position", position);
    visitor.field("velocity", velocity);
    visitor.enumeration("facing", facing, LAST_COMPASS_DIRECTION);
    visitor.field("move_x", moveX);
    visitor.field("move_y", moveY);
    visitor.field("face_x", faceX);
    visitor.field("face_y", faceY);
    visitor.field("release_timer_x", releaseTimerX);
    visitor.field("release_timer_y", releaseTimerY);
    visitor.field("radius", radius);
    visitor.field("acceleration", acceleration);
    visitor.field("deceleration", deceleration);
    visitor.field("max_speed", maxSpeed);
    visitor.field("inertia", inertia);
}
