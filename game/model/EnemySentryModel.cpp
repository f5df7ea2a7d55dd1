/*
 * Runs a stationary enemy whose facing follows a timer instead of the player. aiUpdate() reduces
 * the state to attack or patrol by sight alone, while update() advances the turn in both states
 * and fires along the current facing when attacking. turnTimer and shootTimer run independently,
 * so shots are not tied to the moment of a turn.
 */
#include "game/model/EnemySentryModel.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/ProjectileModel.h"
#include "game/model/StateFieldVisitor.h"

namespace {

// Steps per 45° turn.
constexpr int32_t TURN_STEPS[3] = {40, 32, 26};

struct Shot {
    int32_t damage;
    float speed;
    float knockback;
    float range;
    int32_t cooldown;
};
// Each cooldown is shorter than the turn time of its rank but longer than half of it, so steady
// fire puts one or two shots into each facing: at rank 0, a shot every 30 steps against a turn
// every 40.
constexpr Shot SHOTS[3] = {
    {2, 0.1f, 0.0625f, 8.0f, 30},
    {3, 0.1125f, 0.078125f, 9.0f, 24},
    {5, 0.125f, 0.09375f, 10.0f, 18},
};

constexpr float SIGHT_DISTANCE = 9.0f;
// Planted: it barely gives when shoved, and stops at once.
constexpr float KNOCKBACK_RESISTANCE = 0.875f;
constexpr float INERTIA = 0.5f;
constexpr float DECELERATION = 0.0078125f;

}  // namespace

EnemySentryModel::EnemySentryModel(DungeonRoomStateModel* roomState, int32_t rank,
                                   CompassDirection facing, Vector2f position,
                                   std::span<const InventoryItem> inventoryItems,
                                   std::span<const Vector2f> patrolRoute)
    : EnemyModel(roomState, rank, EnemyCatalog::maxHealth(ENEMY_TYPE_SENTRY, rank), facing,
                 position, inventoryItems, patrolRoute),
      turnTimer(TURN_STEPS[rankIndex(rank)]) {
    enemyType = ENEMY_TYPE_SENTRY;
    patrolSightDistance = SIGHT_DISTANCE;
    alertSightDistance = SIGHT_DISTANCE;
    knockbackResistance = KNOCKBACK_RESISTANCE;
    inertia = INERTIA;
    keepPost(DECELERATION);
}

std::unique_ptr<GameObjectModel> EnemySentryModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new EnemySentryModel(*this));
}

void EnemySentryModel::aiUpdate() {
    EnemyModel::aiUpdate();
    // Replaces whatever state the base update chose, which leaves the sentry with just these two.
    setAIState(playerInSight ? AI_STATE_ATTACK : AI_STATE_PATROL);
}

void EnemySentryModel::update() {
    EnemyModel::update();
    faceX = 0;
    faceY = 0;
    // The turn comes before the attack, so a shot in the same step already uses the new facing.
    // The modulo wraps direction 7 to 0; at rank 0 a full round takes 8 * 40 = 320 steps.
    if (--turnTimer <= 0) {
        facing = static_cast<CompassDirection>((static_cast<int32_t>(facing) + 1) % 8);
        turnTimer = TURN_STEPS[rankIndex()];
    }
    if (aiState == AI_STATE_ATTACK) {
        attack();
    }
    if (shootTimer > 0) {
        shootTimer--;
    }
}

void EnemySentryModel::attack() {
    if (shootTimer > 0 || hitTimer > 0) {
        return;
    }
    const Shot& shot = SHOTS[rankIndex()];
    shootTimer = shot.cooldown;
    const Vector2f direction = compassDirectionVector(facing);
    const Vector2f start = position + direction * (radius - ProjectileModel::RADIUS);
    roomState->addObject(ProjectileModel::create(roomState, true, shot.damage, start, direction,
                                                 shot.speed, shot.range, shot.knockback));
    eventDispatcher.dispatchEvent(ENEMY_EVENT_SHOOT);
}

void EnemySentryModel::takeDamage(int32_t damage, CompassDirection from) {
    // Each turn steps on from the current facing, so a facing changed by the base class would
    // shift all later turns, not just the present one.
    const CompassDirection kept = facing;
    EnemyModel::takeDamage(damage, from);
    facing = kept;
}

void EnemySentryModel::softReset() {
    // Restarts the beat with a full interval and lets the sentry fire at once; the facing is not
    // touched here.
    turnTimer = TURN_STEPS[rankIndex()];
    shootTimer = 0;
    EnemyModel::softReset();
}

void EnemySentryModel::visitKindFields(StateFieldVisitor& visitor) {
    visitor.field("turn_timer", turnTimer);
    visitor.field("shoot_timer", shootTimer);
}
