/*
 * Runs a slow boss whose raised shield stops blows from the front. Sight of the player or a blow
 * calls rouse; from then on aiUpdate skips the base AI, and update works from the player's real
 * position: walk, turn one notch, swing once the facing matches. attack starts three timers
 * together, for the blade, the lowered shield and the next swing. update counts them down, and
 * takeDamage reads the shield's through blocks. softReset returns it to the unroused state.
 */
#include "game/model/EnemyBulwarkModel.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/PlayerModel.h"
#include "game/model/StateFieldVisitor.h"
#include "game/model/SwordSwingModel.h"

namespace {

// Steps per 45° turn towards the player.
constexpr int32_t TURN_STEPS[3] = {22, 18, 14};
constexpr float WALK_MAX_SPEEDS[3] = {0.01953125f, 0.0224609375f, 0.025390625f};
// It stops walking this close to the player.
constexpr float WALK_TOLERANCE = 1.5f;

struct GreatSword {
    int32_t damage;
    int32_t duration;
    float knockback;
    float reach;
    // Steps the shield stays down after the swing.
    int32_t guardOpen;
    // Steps between the end of the shield's lowering and the next swing.
    int32_t cooldown;
};
constexpr GreatSword GREAT_SWORDS[3] = {
    {5, 36, 0.1875f, 2.75f, 100, 30},
    {7, 30, 0.21875f, 3.0f, 80, 30},
    {10, 24, 0.25f, 3.25f, 64, 30},
};
constexpr float GREAT_SWORD_WIDTH_SCALE = 1.0f;
// It swings at a player closer than the blade's reach less this.
constexpr float SWING_MARGIN = 0.25f;

constexpr int32_t INVULNERABLE_STEPS = 30;
constexpr float SIGHT_DISTANCE = 10.0f;
constexpr float STEALTH_DETECTION_DISTANCE = 10.0f;
constexpr float KNOCKBACK_RESISTANCE = 0.875f;
constexpr float RADIUS = 0.5f;
constexpr float INERTIA = 0.5f;

}  // namespace

EnemyBulwarkModel::EnemyBulwarkModel(DungeonRoomStateModel* roomState, int32_t rank,
                                     CompassDirection facing, Vector2f position,
                                     std::span<const InventoryItem> inventoryItems,
                                     std::span<const Vector2f> patrolRoute)
    : EnemyModel(roomState, rank, EnemyCatalog::maxHealth(ENEMY_TYPE_BULWARK, rank), facing,
                 position, inventoryItems, patrolRoute) {
    enemyType = ENEMY_TYPE_BULWARK;
    patrolSightDistance = SIGHT_DISTANCE;
    stealthDetectionDistance = STEALTH_DETECTION_DISTANCE;
    knockbackResistance = KNOCKBACK_RESISTANCE;
    radius = RADIUS;
    inertia = INERTIA;
}

std::unique_ptr<GameObjectModel> EnemyBulwarkModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new EnemyBulwarkModel(*this));
}

bool EnemyBulwarkModel::atRest() const {
    // Roused, it does not count as at rest, even while it stands still with its timers at 0.
    return !roused && EnemyModel::atRest();
}

void EnemyBulwarkModel::aiUpdate() {
    if (!roused) {
        EnemyModel::aiUpdate();
        if (!playerInSight) {
            return;
        }
        rouse();
    }
    // Roused, it knows where the player is (update reads it every step).
    playerInSight = roomPlayer() != nullptr;
}

void EnemyBulwarkModel::update() {
    // It walks without turning: the steering does not choose its facing.
    const CompassDirection kept = facing;
    EnemyModel::update();
    if (roused) {
        facing = kept;
        if (const PlayerModel* player = roomPlayer()) {
            lastSeenPlayerPosition = player->position;
        }
        faceX = 0;
        faceY = 0;
        const bool swinging = swingTimer > 0;
        // It stands for the whole time the shield is down, not just for the swing: 136 steps at
        // rank index 0.
        if (swinging || guardTimer > 0) {
            stopMoving();
        } else {
            moveTowardPoint(lastSeenPlayerPosition, WALK_TOLERANCE);
        }
        const CompassDirection toward =
            compassDirectionFromVector(lastSeenPlayerPosition - position);
        if (turnTimer > 0) {
            turnTimer--;
        }
        // The first turn comes at once when the timer is at 0, later ones a full interval apart.
        // At rank index 0 a half turn takes four turns of 45°, the last one 3 * 22 = 66 steps
        // after the first. The timer also runs during a swing, though no turn is made then.
        if (turnTimer <= 0 && !swinging && toward != facing) {
            facing = turnedToward(facing, toward);
            turnTimer = TURN_STEPS[rankIndex()];
        }
        // Tested after the turn, so the step that completes a turn can also start the swing.
        if (facing == toward) {
            attack();
        }
    }
    if (attackTimer > 0) {
        attackTimer--;
    }
    if (swingTimer > 0) {
        swingTimer--;
        facing = attackFacing;
    }
    if (guardTimer > 0) {
        guardTimer--;
    }
}

void EnemyBulwarkModel::attack() {
    const GreatSword& sword = GREAT_SWORDS[rankIndex()];
    const float reach = sword.reach - SWING_MARGIN;
    // At rank index 0 the limit is 2.75 - 0.25 = 2.5, compared as 6.25. It must stay above
    // WALK_TOLERANCE, or the walk would stop before the player comes within swinging distance.
    if (attackTimer > 0 || hitTimer > 0 ||
        position.distanceSquared(lastSeenPlayerPosition) >= reach * reach) {
        return;
    }
    attackFacing = facing;
    swingTimer = sword.duration;
    // At rank index 0 this is 36 + 100 + 30 = 166 steps, and the guard below is 136, so the shield
    // is up again for the last 30 steps before another swing can start.
    attackTimer = sword.duration + sword.guardOpen + sword.cooldown;
    guardTimer = sword.duration + sword.guardOpen;
    stopMoving();
    roomState->addObject(SwordSwingModel::create(roomState, this, true, sword.damage,
                                                 sword.duration, sword.knockback, radius,
                                                 sword.reach, GREAT_SWORD_WIDTH_SCALE));
    eventDispatcher.dispatchEvent(ENEMY_EVENT_ATTACK);
    eventDispatcher.dispatchEvent(ENEMY_EVENT_EXPOSED);
}

void EnemyBulwarkModel::rouse() {
    roused = true;
    setAIState(AI_STATE_ATTACK);
    // Set after setAIState, so that this speed stands whatever speed the state change chose.
    maxSpeed = WALK_MAX_SPEEDS[rankIndex()];
}

void EnemyBulwarkModel::takeDamage(int32_t, CompassDirection from) {
    if (!roused) {
        // A blow from an unseen player rouses it too, even if the shield then stops it.
        rouse();
    }
    const CompassDirection kept = facing;
    // The amount passed in is ignored: a blow counts 0 or 1. blocks is evaluated before the base
    // call, so it judges the blow by the facing held when it landed; that facing is put back
    // afterwards.
    EnemyModel::takeDamage(blocks(from) ? 0 : 1, from);
    facing = kept;
    // Set after the base call, so this value stands, and for blocked blows as well as those that
    // hurt.
    invulnerableTimer = INVULNERABLE_STEPS;
}

void EnemyBulwarkModel::softReset() {
    roused = false;
    turnTimer = 0;
    attackTimer = 0;
    swingTimer = 0;
    guardTimer = 0;
    EnemyModel::softReset();
    usePatrolMotion();
}

void EnemyBulwarkModel::visitKindFields(StateFieldVisitor& visitor) {
    visitor.field("roused", roused);
    visitor.field("turn_timer", turnTimer);
    visitor.field("attack_timer", attackTimer);
    visitor.field("swing_timer", swingTimer);
    visitor.enumeration("attack_facing", attackFacing, LAST_COMPASS_DIRECTION);
    visitor.field("guard_timer", guardTimer);
}
