/*
 * Runs a melee enemy whose shield cancels damage from the front until something lowers it.
 * aiUpdate() chooses between chase and attack by distance; in the attack state update() turns the
 * body in steps and calls attack() once it faces the player. A swing or a damaging body blow from
 * the player goes through lowerShield(), which sets guardTimer, and takeDamage() consults that
 * timer through blocks(). attackTimer, guardTimer and turnTimer together hold the state of the
 * fight.
 */
#include "game/model/EnemyShieldbearerModel.h"

#include <algorithm>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/PlayerModel.h"
#include "game/model/StateFieldVisitor.h"

namespace {

constexpr EnemyModel::Swing SWINGS[3] = {
    {2, 24, 0.125f, 0.5f, 1.75f, 0.5f, 70},
    {4, 22, 0.140625f, 0.5f, 1.875f, 0.5f, 60},
    {6, 20, 0.15625f, 0.5f, 2.0f, 0.5f, 50},
};
// The shield stays down for the swing and this long after it.
constexpr int32_t GUARD_OPEN_STEPS[3] = {60, 50, 40};
// How long a dash knocks the shield aside.
constexpr int32_t DASH_OPEN_STEPS = 45;
// Steps per 45° turn towards the player while it fights.
constexpr int32_t TURN_STEPS[3] = {30, 22, 16};
constexpr float CHASE_MAX_SPEEDS[3] = {0.0263671875f, 0.029296875f, 0.0322265625f};
// It swings at a player closer than this.
constexpr float ATTACK_DISTANCES[3] = {1.875f, 2.0f, 2.125f};
constexpr float KNOCKBACK_RESISTANCE = 0.5f;

}  // namespace

EnemyShieldbearerModel::EnemyShieldbearerModel(DungeonRoomStateModel* roomState, int32_t rank,
                                               CompassDirection facing, Vector2f position,
                                               std::span<const InventoryItem> inventoryItems,
                                               std::span<const Vector2f> patrolRoute)
    : EnemyModel(roomState, rank, EnemyCatalog::maxHealth(ENEMY_TYPE_SHIELDBEARER, rank), facing,
                 position, inventoryItems, patrolRoute) {
    enemyType = ENEMY_TYPE_SHIELDBEARER;
    knockbackResistance = KNOCKBACK_RESISTANCE;
}

std::unique_ptr<GameObjectModel> EnemyShieldbearerModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new EnemyShieldbearerModel(*this));
}

void EnemyShieldbearerModel::setAIState(AIState state) {
    setAIStateChasingAt(state, CHASE_MAX_SPEEDS[rankIndex()]);
}

bool EnemyShieldbearerModel::atRest() const {
    // A lowered shield counts as unfinished business, so the enemy is not at rest until guardTimer
    // has run out as well.
    return attackTimer <= 0 && guardTimer <= 0 && EnemyModel::atRest();
}

void EnemyShieldbearerModel::aiUpdate() {
    EnemyModel::aiUpdate();
    if (!playerInSight) {
        return;
    }
    const float reach = ATTACK_DISTANCES[rankIndex()];
    setAIState(position.distanceSquared(lastSeenPlayerPosition) < reach * reach ? AI_STATE_ATTACK
                                                                                : AI_STATE_CHASE);
}

void EnemyShieldbearerModel::update() {
    EnemyModel::update();
    if (aiState == AI_STATE_ATTACK) {
        // It turns to the player only slowly, one step of the compass at a time.
        faceX = 0;
        faceY = 0;
        if (turnTimer > 0) {
            turnTimer--;
        }
        const CompassDirection toward =
            compassDirectionFromVector(lastSeenPlayerPosition - position);
        // There is no turning while the swing cooldown runs. At rank 0, with turnTimer at 0 and a
        // still player directly behind, the four 45° turns come at steps 0, 30, 60 and 90, and the
        // swing can start in that last step.
        if (turnTimer <= 0 && attackTimer <= 0 && toward != facing) {
            facing = turnedToward(facing, toward);
            turnTimer = TURN_STEPS[rankIndex()];
        }
        if (facing == compassDirectionFromVector(lastSeenPlayerPosition - position)) {
            attack();
        }
    }
    if (attackTimer > 0) {
        attackTimer--;
        // Holds the facing of the swing through the whole cooldown, in any state, so a player who
        // moves round the enemy in that time stays out of its front.
        facing = attackFacing;
    }
    if (guardTimer > 0) {
        guardTimer--;
    }
}

void EnemyShieldbearerModel::attack() {
    if (attackTimer > 0 || hitTimer > 0) {
        return;
    }
    const Swing& swing = SWINGS[rankIndex()];
    attackFacing = facing;
    attackTimer = swing.cooldown;
    startSwing(swing);
    // Both times are added because the shield drops as the swing starts, not when it ends.
    lowerShield(swing.duration + GUARD_OPEN_STEPS[rankIndex()]);
}

void EnemyShieldbearerModel::lowerShield(int32_t steps) {
    const bool wasUp = guardTimer <= 0;
    // A shorter opening never cuts a longer one: a dash worth 45 steps leaves a timer of 80 alone
    // but raises one of 20 to 45. The event goes out only when the shield was up, so extending the
    // opening does not repeat it.
    guardTimer = std::max(guardTimer, steps);
    if (wasUp) {
        eventDispatcher.dispatchEvent(ENEMY_EVENT_EXPOSED);
    }
}

void EnemyShieldbearerModel::collisionInternal(const GameObjectModel* other, CollisionRecord record,
                                               float timeslice) {
    // The null and type tests must come first, since the cast is valid only for a player. The
    // shield is lowered before the base class handles the collision, so any damage dealt there
    // meets it already down.
    if (other != nullptr && other->type == GAME_OBJECT_TYPE_PLAYER &&
        static_cast<const PlayerModel*>(other)->bodyBlow().damage > 0) {
        lowerShield(DASH_OPEN_STEPS);
    }
    EnemyModel::collisionInternal(other, record, timeslice);
}

void EnemyShieldbearerModel::takeDamage(int32_t damage, CompassDirection from) {
    // A blocked blow is still passed on with 0 damage, so the base class gets to handle it like
    // any other blow.
    EnemyModel::takeDamage(blocks(from) ? 0 : damage, from);
}

void EnemyShieldbearerModel::softReset() {
    // attackFacing can keep its old value, because update() reads it only while attackTimer is
    // running.
    attackTimer = 0;
    guardTimer = 0;
    turnTimer = 0;
    EnemyModel::softReset();
}

void EnemyShieldbearerModel::visitKindFields(StateFieldVisitor& visitor) {
    visitor.field("attack_timer", attackTimer);
    visitor.enumeration("attack_facing", attackFacing, LAST_COMPASS_DIRECTION);
    visitor.field("guard_timer", guardTimer);
    visitor.field("turn_timer", turnTimer);
}
