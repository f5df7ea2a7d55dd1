/*
 * Runs the dash as two linked values: attackTimer counts the whole cooldown, and dashDamage above
 * 0 marks the part that can still hurt. startAttack sets both. The damage then ends by time in
 * update or by contact in collisionInternal, whichever comes first, while the timer runs on to 0.
 * Until the damage ends, knockedBack ignores impulses.
 */
#include "game/model/PlayerSpeedsterModel.h"

#include "game/model/StateFieldVisitor.h"

PlayerSpeedsterModel::PlayerSpeedsterModel(DungeonRoomStateModel* roomState,
                                           CompassDirection facing, Vector2f position)
    : PlayerModel(roomState, facing, position) {
    playerClass = PLAYER_CLASS_SPEEDSTER;
    acceleration = ACCELERATION;
    maxSpeed = MAX_SPEEDS[rankIndex()];
    // The handler is bound to this object, so the copy constructor registers the copy as well.
    eventDispatcher.registerForEvent<&PlayerSpeedsterModel::rankUp>(PLAYER_EVENT_RANK_UP, this);
}

PlayerSpeedsterModel::PlayerSpeedsterModel(const PlayerSpeedsterModel& source)
    : PlayerModel(source),
      attackTimer(source.attackTimer),
      dashDamage(source.dashDamage),
      dashPush(source.dashPush) {
    playerClass = PLAYER_CLASS_SPEEDSTER;
    acceleration = ACCELERATION;
    // The base has already copied the rank, so the lookup gives the limit the source's rank calls
    // for.
    maxSpeed = MAX_SPEEDS[rankIndex()];
    eventDispatcher.registerForEvent<&PlayerSpeedsterModel::rankUp>(PLAYER_EVENT_RANK_UP, this);
}

std::unique_ptr<GameObjectModel> PlayerSpeedsterModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new PlayerSpeedsterModel(*this));
}

void PlayerSpeedsterModel::update() {
    PlayerModel::update();
    if (attackTimer > 0) {
        --attackTimer;
        // The dash hurts during its first DASH_DURATIONS steps only.
        if (attackTimer < DASH_COOLDOWNS[rankIndex()] - DASH_DURATIONS[rankIndex()]) {
            // At rank 0 the bound is 60 - 20 = 40, so the damage goes when the timer reaches 39.
            dashDamage = 0;
        }
    }
}

bool PlayerSpeedsterModel::atRest() const {
    return attackTimer == 0 && PlayerModel::atRest();
}

void PlayerSpeedsterModel::collisionInternal(const GameObjectModel* other, CollisionRecord record,
                                             float timeslice) {
    // The base reaction comes first, while dashDamage is still set, so the knock-back of a hurtful
    // enemy body is ignored. Its damage still lands.
    PlayerModel::collisionInternal(other, record, timeslice);
    if (other == nullptr || other->type == GAME_OBJECT_TYPE_DUNGEON_DOOR ||
        other->type == GAME_OBJECT_TYPE_ROOM_EXIT) {
        dashDamage = 0;
    } else if (other->type == GAME_OBJECT_TYPE_ENEMY && dashDamage > 0) {
        Vector2f normal = record.normal;
        // Replaces the speed towards the enemy with dashPush away from it and keeps the sideways
        // part: 0.3125 towards it with a push of 0.125 becomes 0.125 away.
        velocity = velocity - normal * (normal.dot(velocity) + dashPush);
        // One enemy uses up the dash; the cooldown goes on.
        dashDamage = 0;
    }
}

void PlayerSpeedsterModel::startAttack() {
    if (attackTimer != 0 || invulnerableTimer != 0) {
        return;
    }
    // The cooldown counts from the start of the dash, so it includes the steps that hurt.
    attackTimer = DASH_COOLDOWNS[rankIndex()];
    dashDamage = DASH_DAMAGES[rankIndex()];
    // Far above the speed limit: the steering brakes it whatever is held.
    velocity = compassDirectionVector(facing) * DASH_SPEEDS[rankIndex()];
    // The event data travels as void*, so the pointer is converted to the PlayerModel* that
    // listeners cast it back to.
    eventDispatcher.dispatchEvent(PLAYER_EVENT_DASH, static_cast<PlayerModel*>(this));
}

void PlayerSpeedsterModel::knockedBack(Vector2f impulse) {
    if (dashDamage > 0) {
        return;
    }
    PlayerModel::knockedBack(impulse);
}

bool PlayerSpeedsterModel::rankUp(Atom, void*) {
    // The rank has already risen when this runs, so the tables give the new rank's values. The
    // damage of a dash under way is left as it was.
    maxSpeed = MAX_SPEEDS[rankIndex()];
    dashPush = DASH_PUSHES[rankIndex()];
    return false;
}

PlayerModel::SpecialStatus PlayerSpeedsterModel::specialStatus() const {
    // The dash is the speedster's own move, though it is started by "attack".
    if (attackTimer == 0) {
        return {SpecialState::READY, 1.0f};
    }
    // A dash spent early on a wall or an enemy shows as recovering at once.
    if (dashDamage > 0) {
        return {SpecialState::ACTIVE, 1.0f};
    }
    const float cooldown = static_cast<float>(DASH_COOLDOWNS[rankIndex()]);
    // At rank 0 with 15 steps left this gives 1 - 15 / 60 = 0.75.
    return {SpecialState::RECOVERING, 1.0f - static_cast<float>(attackTimer) / cooldown};
}

void PlayerSpeedsterModel::visitFields(StateFieldVisitor& visitor) {
    PlayerModel::visitFields(visitor);
    visitor.field("attack_timer", attackTimer);
    // Visited beside the timer because a collision can clear it early, so it cannot be worked out
    // from the timer.
    visitor.field("dash_damage", dashDamage);
    visitor.field("dash_push", dashPush);
}
