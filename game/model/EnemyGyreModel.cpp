/*
 * Drives a stationary enemy through three stages: dormant, firing and overheated. While dormant it
 * relies on the inherited AI tick to look for the player; a sighting or a blow calls rouse(),
 * after which the tick does nothing and update() runs the fight from step counters. The turn and
 * shot counters run side by side until attack() has used up volleysLeft and sets overheatTimer,
 * which halts both and lets takeDamage() pass on 1 point. When it runs out, the volleys are
 * refilled and firing resumes.
 */
#include "game/model/EnemyGyreModel.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/ProjectileModel.h"
#include "game/model/StateFieldVisitor.h"

namespace {

// Steps per 45° turn of the four lines.
constexpr int32_t TURN_STEPS[3] = {36, 30, 24};
constexpr int32_t SHOOT_COOLDOWNS[3] = {16, 13, 10};
constexpr int32_t VOLLEYS_BEFORE_OVERHEAT[3] = {20, 24, 30};
constexpr int32_t OVERHEAT_STEPS[3] = {180, 150, 120};
constexpr int32_t DAMAGES[3] = {3, 4, 5};
constexpr float SHOT_SPEEDS[3] = {0.0859375f, 0.09375f, 0.1015625f};
constexpr float SHOT_KNOCKBACK = 0.09375f;
constexpr float SHOT_RANGE = 11.0f;
// The first volley after rousing or cooling down comes this late.
constexpr int32_t FIRST_VOLLEY_DELAY = 30;

constexpr int32_t INVULNERABLE_STEPS = 30;
constexpr float SIGHT_DISTANCE = 10.0f;
// Equal to the sight distance, so a hidden player is noticed as far away as a visible one.
constexpr float STEALTH_DETECTION_DISTANCE = 10.0f;
constexpr float KNOCKBACK_RESISTANCE = 0.875f;
constexpr float RADIUS = 0.5f;
constexpr float INERTIA = 0.5f;
constexpr float DECELERATION = 0.0078125f;

}  // namespace

EnemyGyreModel::EnemyGyreModel(DungeonRoomStateModel* roomState, int32_t rank,
                               CompassDirection facing, Vector2f position,
                               std::span<const InventoryItem> inventoryItems,
                               std::span<const Vector2f> patrolRoute)
    : EnemyModel(roomState, rank, EnemyCatalog::maxHealth(ENEMY_TYPE_GYRE, rank), facing, position,
                 inventoryItems, patrolRoute),
      volleysLeft(VOLLEYS_BEFORE_OVERHEAT[rankIndex(rank)]) {
    enemyType = ENEMY_TYPE_GYRE;
    patrolSightDistance = SIGHT_DISTANCE;
    alertSightDistance = SIGHT_DISTANCE;
    stealthDetectionDistance = STEALTH_DETECTION_DISTANCE;
    knockbackResistance = KNOCKBACK_RESISTANCE;
    radius = RADIUS;
    inertia = INERTIA;
    // Comes after the base constructor, which has set patrol motion and planned a leg; this
    // replaces both.
    keepPost(DECELERATION);
}

std::unique_ptr<GameObjectModel> EnemyGyreModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new EnemyGyreModel(*this));
}

bool EnemyGyreModel::atRest() const {
    return !roused && EnemyModel::atRest();
}

void EnemyGyreModel::rouse() {
    roused = true;
    // A later blow leaves this state alone: the base takeDamage() switches to ALERTED only from
    // PATROL or SEARCH.
    setAIState(AI_STATE_ATTACK);
    shootTimer = FIRST_VOLLEY_DELAY;
    turnTimer = TURN_STEPS[rankIndex()];
}

void EnemyGyreModel::aiUpdate() {
    if (roused) {
        return;
    }
    EnemyModel::aiUpdate();
    if (playerInSight) {
        rouse();
    }
}

void EnemyGyreModel::update() {
    EnemyModel::update();
    faceX = 0;
    faceY = 0;
    if (!roused) {
        return;
    }
    // Returning from this branch freezes turnTimer, so the turn carries on where it stood once the
    // overheat ends. At rank 0, 20 volleys take 30 + 19 * 16 = 334 steps, then come 180 silent
    // ones.
    if (overheatTimer > 0) {
        if (--overheatTimer <= 0) {
            volleysLeft = VOLLEYS_BEFORE_OVERHEAT[rankIndex()];
            shootTimer = FIRST_VOLLEY_DELAY;
        }
        return;
    }
    if (--turnTimer <= 0) {
        facing = static_cast<CompassDirection>((static_cast<int32_t>(facing) + 1) % 8);
        turnTimer = TURN_STEPS[rankIndex()];
    }
    // Runs after the turn, so a volley due on the same step goes out along the new lines.
    if (--shootTimer <= 0) {
        attack();
    }
}

void EnemyGyreModel::attack() {
    const size_t index = rankIndex();
    shootTimer = SHOOT_COOLDOWNS[index];
    for (int32_t quarter = 0; quarter < 4; quarter++) {
        const auto line =
            static_cast<CompassDirection>((static_cast<int32_t>(facing) + 2 * quarter) % 8);
        const Vector2f direction = compassDirectionVector(line);
        const Vector2f start = position + direction * (radius - ProjectileModel::RADIUS);
        roomState->addObject(ProjectileModel::create(roomState, true, DAMAGES[index], start,
                                                     direction, SHOT_SPEEDS[index], SHOT_RANGE,
                                                     SHOT_KNOCKBACK));
    }
    eventDispatcher.dispatchEvent(ENEMY_EVENT_SHOOT);
    if (--volleysLeft <= 0) {
        overheatTimer = OVERHEAT_STEPS[index];
        eventDispatcher.dispatchEvent(ENEMY_EVENT_EXPOSED);
    }
}

void EnemyGyreModel::takeDamage(int32_t, CompassDirection from) {
    if (!roused) {
        rouse();
    }
    // The base turns the enemy towards the blow, which would swing the firing lines round, so the
    // facing is put back afterwards.
    const CompassDirection kept = facing;
    EnemyModel::takeDamage(overheatTimer > 0 ? 1 : 0, from);
    facing = kept;
    // Set after the base call, which writes its own shorter 15 steps.
    invulnerableTimer = INVULNERABLE_STEPS;
}

void EnemyGyreModel::softReset() {
    roused = false;
    turnTimer = 0;
    shootTimer = 0;
    overheatTimer = 0;
    volleysLeft = VOLLEYS_BEFORE_OVERHEAT[rankIndex()];
    EnemyModel::softReset();
}

void EnemyGyreModel::visitKindFields(StateFieldVisitor& visitor) {
    visitor.field("roused", roused);
    visitor.field("turn_timer", turnTimer);
    visitor.field("shoot_timer", shootTimer);
    visitor.field("volleys_left", volleysLeft);
    visitor.field("overheat_timer", overheatTimer);
}
