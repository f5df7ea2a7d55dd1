/*
 * Runs a boss that fires a set number of volleys, pauses, and ends the pause with a great sword
 * swing. shotsBeforeBreak drives the cycle: above 0 attack() fires volleys spaced by shootTimer,
 * and at 0 it waits for breakTimer and then swings, which refills the count. The boss can lose
 * health only while the count is 0, and a blow in that time refills it too, so the swing is
 * skipped. The timers run down in every state, but volleys and swings happen only in the attack
 * state.
 */
#include "game/model/EnemyWardenModel.h"

#include <numbers>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/ProjectileModel.h"
#include "game/model/StateFieldVisitor.h"
#include "game/model/SwordSwingModel.h"

namespace {

// Half the spread of a volley, as a fraction of π.
constexpr float SHOT_ANGLES[3] = {0.375f, 0.34375f, 0.3125f};
constexpr int32_t SHOOT_COOLDOWNS[3] = {35, 25, 10};
// Length of the break.
constexpr int32_t ATTACK_COOLDOWNS[3] = {160, 120, 90};
// Counts volleys, not projectiles: the 6 of rank 0 put 18 projectiles into the room.
constexpr int32_t SHOTS_BEFORE_BREAKS[3] = {6, 8, 20};
constexpr float KNOCKBACKS[3] = {0.1875f, 0.28125f, 0.375f};
constexpr float SHOT_SPEEDS[3] = {0.075f, 0.0875f, 0.10625f};
constexpr int32_t DAMAGES[3] = {3, 4, 6};
constexpr float SHOT_RANGE = 9.0f;

// The great sword of each rank; its inner end starts at the boss's edge.
struct GreatSword {
    int32_t damage;
    int32_t duration;
    float knockback;
    float reach;
};
constexpr GreatSword GREAT_SWORDS[3] = {
    {6, 40, 0.1875f, 2.75f},
    {9, 30, 0.25f, 3.0f},
    {15, 18, 0.3125f, 3.5f},
};
constexpr float GREAT_SWORD_WIDTH_SCALE = 1.0f;

// Shooting resumes this long after the swing, or after a blow that ends the break.
constexpr int32_t SHOOT_DELAY_AFTER_SWING = 60;
constexpr int32_t SHOOT_DELAY_AFTER_HIT = 40;
constexpr int32_t INVULNERABLE_STEPS = 30;

constexpr float PATROL_SIGHT_DISTANCE = 10.0f;
constexpr float STEALTH_DETECTION_DISTANCE = 10.0f;
constexpr float KNOCKBACK_RESISTANCE = 0.5f;
constexpr float RADIUS = 0.5f;
constexpr float INERTIA = 0.875f;

}  // namespace

EnemyWardenModel::EnemyWardenModel(DungeonRoomStateModel* roomState, int32_t rank,
                                   CompassDirection facing, Vector2f position,
                                   std::span<const InventoryItem> inventoryItems,
                                   std::span<const Vector2f> patrolRoute)
    : EnemyModel(roomState, rank, EnemyCatalog::maxHealth(ENEMY_TYPE_WARDEN, rank), facing,
                 position, inventoryItems, patrolRoute),
      shotsBeforeBreak(SHOTS_BEFORE_BREAKS[rankIndex(rank)]) {
    enemyType = ENEMY_TYPE_WARDEN;
    patrolSightDistance = PATROL_SIGHT_DISTANCE;
    stealthDetectionDistance = STEALTH_DETECTION_DISTANCE;
    knockbackResistance = KNOCKBACK_RESISTANCE;
    radius = RADIUS;
    inertia = INERTIA;
}

std::unique_ptr<GameObjectModel> EnemyWardenModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new EnemyWardenModel(*this));
}

bool EnemyWardenModel::atRest() const {
    // swingTimer needs no test of its own: a swing also sets shootTimer, to a longer time. That
    // holds only while SHOOT_DELAY_AFTER_SWING exceeds every sword duration.
    return breakTimer <= 0 && shootTimer <= 0 && EnemyModel::atRest();
}

void EnemyWardenModel::aiUpdate() {
    if (aiState == AI_STATE_ATTACK) {
        facePlayer();
    }
    EnemyModel::aiUpdate();
    // The boss never chases or searches.
    setAIState(playerInSight ? AI_STATE_ATTACK : AI_STATE_PATROL);
}

void EnemyWardenModel::update() {
    EnemyModel::update();
    if (aiState == AI_STATE_ATTACK) {
        facePlayer();
        attack();
        facePlayer();
    }
    if (breakTimer > 0) {
        breakTimer--;
    }
    if (shootTimer > 0) {
        shootTimer--;
    }
    // Comes after facePlayer(), so the facing stays where the swing started instead of following
    // the player.
    if (swingTimer > 0) {
        swingTimer--;
        facing = attackFacing;
    }
}

void EnemyWardenModel::attack() {
    if (shotsBeforeBreak > 0) {
        if (shootTimer <= 0) {
            fireVolley();
        }
    } else if (breakTimer <= 0) {
        swingGreatSword();
    }
}

void EnemyWardenModel::fireVolley() {
    const size_t index = rankIndex();
    shootTimer = SHOOT_COOLDOWNS[index];
    const Vector2f aim = (lastSeenPlayerPosition - position).normalized();
    // At rank 0 this is 0.375π, or 67.5°, to each side of the aim, so the outer shots fly 135°
    // apart; at rank 2 it is 56.25°. Higher ranks fire a tighter fan.
    const float spread = SHOT_ANGLES[index] * std::numbers::pi_v<float>;
    const Vector2f start = position + aim * (radius - ProjectileModel::RADIUS);
    for (const Vector2f direction : {aim, aim.rotate(spread), aim.rotate(-spread)}) {
        auto shot = ProjectileModel::create(roomState, true, DAMAGES[index], start, direction,
                                            SHOT_SPEEDS[index], SHOT_RANGE, KNOCKBACKS[index]);
        shot->shooter = {enemyType, rank, true};
        roomState->addObject(std::move(shot));
    }
    eventDispatcher.dispatchEvent(ENEMY_EVENT_SHOOT);
    shotsBeforeBreak--;
    // The break is timed from the last volley. At rank 0 the six volleys span 5 * 35 = 175 steps,
    // and the swing follows 160 steps after the sixth if the boss is still attacking and has not
    // been hit.
    if (shotsBeforeBreak <= 0) {
        breakTimer = ATTACK_COOLDOWNS[index];
    }
}

void EnemyWardenModel::swingGreatSword() {
    const size_t index = rankIndex();
    const GreatSword& sword = GREAT_SWORDS[index];
    attackFacing = facing;
    swingTimer = sword.duration;
    roomState->addObject(SwordSwingModel::create(roomState, this, true, sword.damage,
                                                 sword.duration, sword.knockback, radius,
                                                 sword.reach, GREAT_SWORD_WIDTH_SCALE));
    eventDispatcher.dispatchEvent(ENEMY_EVENT_ATTACK);
    shootTimer = SHOOT_DELAY_AFTER_SWING;
    // Refilling the count also closes the time in which the boss can be hurt, from the first step
    // of the swing.
    shotsBeforeBreak = SHOTS_BEFORE_BREAKS[index];
}

// The strength of the blow is ignored: it costs 1 health during the break and 0 otherwise. As the
// first blow refills shotsBeforeBreak, each break costs the boss at most 1. breakTimer may still
// be running then, but attack() ignores it until the volleys are used up, and fireVolley() sets it
// anew.
void EnemyWardenModel::takeDamage(int32_t, CompassDirection from) {
    int32_t damage = 0;
    if (shotsBeforeBreak == 0) {
        // A blow during the break hurts and ends it.
        damage = 1;
        shootTimer = SHOOT_DELAY_AFTER_HIT;
        shotsBeforeBreak = SHOTS_BEFORE_BREAKS[rankIndex()];
    }
    EnemyModel::takeDamage(damage, from);
    // Set after the base call so that this value stands, and also after a blow that did no damage.
    invulnerableTimer = INVULNERABLE_STEPS;
}

void EnemyWardenModel::visitKindFields(StateFieldVisitor& visitor) {
    visitor.field("shots_before_break", shotsBeforeBreak);
    visitor.field("break_timer", breakTimer);
    visitor.field("shoot_timer", shootTimer);
    // The last compass direction is passed along as the upper end of the enumeration's values.
    visitor.enumeration("attack_facing", attackFacing, LAST_COMPASS_DIRECTION);
    visitor.field("swing_timer", swingTimer);
}
