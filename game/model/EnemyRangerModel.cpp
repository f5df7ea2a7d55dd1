/*
 * Runs a ranged enemy that alternates between emptying a magazine at the player and walking to
 * another spot to reload. aiUpdate() picks attack or chase from the distance to the last seen
 * player position, and update() acts on that state: it fires through attack() until shotsLeft
 * reaches 0, then counts strafeTimer down while moving and refills the magazine at the end. The
 * tables at the top are indexed by rankIndex(), so each needs one entry per rank.
 */
#include "game/model/EnemyRangerModel.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/ProjectileModel.h"
#include "game/model/StateFieldVisitor.h"

namespace {

constexpr int32_t MAGAZINES[3] = {2, 4, 6};

// The shot of each rank and the cooldown that follows it. At rank 2 every third shot of a
// magazine is stronger.
struct Shot {
    int32_t damage;
    float speed;
    float knockback;
    float range;
    int32_t cooldown;
};
constexpr Shot SHOTS[3] = {
    {1, 0.09375f, 0.0625f, 7.0f, 35},
    {2, 0.09375f, 0.0625f, 8.0f, 25},
    {4, 0.125f, 0.09375f, 12.0f, 15},
};
constexpr int32_t RANK_2_STRONG_SHOT_DAMAGE = 5;

constexpr int32_t STRAFE_STEPS[3] = {110, 100, 80};
constexpr float CHASE_MAX_SPEEDS[3] = {0.033203125f, 0.037109375f, 0.04296875f};
// The ranger shoots at a player closer than this.
constexpr float ATTACK_DISTANCES[3] = {7.0f, 7.5f, 8.5f};

constexpr float PATROL_SIGHT_DISTANCE = 9.0f;
// How close to the strafing spot counts as there.
constexpr float STRAFE_TOLERANCE = 0.25f;

}  // namespace

EnemyRangerModel::EnemyRangerModel(DungeonRoomStateModel* roomState, int32_t rank,
                                   CompassDirection facing, Vector2f position,
                                   std::span<const InventoryItem> inventoryItems,
                                   std::span<const Vector2f> patrolRoute)
    : EnemyModel(roomState, rank, EnemyCatalog::maxHealth(ENEMY_TYPE_RANGER, rank), facing,
                 position, inventoryItems, patrolRoute),
      shotsLeft(MAGAZINES[rankIndex(rank)]) {
    enemyType = ENEMY_TYPE_RANGER;
    patrolSightDistance = PATROL_SIGHT_DISTANCE;
}

std::unique_ptr<GameObjectModel> EnemyRangerModel::copy() const {
    // The copy constructor is protected and out of reach for std::make_unique, so the object is
    // made with new.
    return std::unique_ptr<GameObjectModel>(new EnemyRangerModel(*this));
}

void EnemyRangerModel::setAIState(AIState state) {
    // aiUpdate() can ask for the attack state again while it is already set; without this return
    // each such request would zero strafeTimer and cut the strafe short.
    if (aiState == state) {
        return;
    }
    EnemyModel::setAIState(state);
    if (state == AI_STATE_CHASE || state == AI_STATE_ATTACK) {
        useChaseMotion(CHASE_MAX_SPEEDS[rankIndex()]);
    } else {
        usePatrolMotion();
    }
    if (state == AI_STATE_ATTACK) {
        strafeTimer = 0;
    }
}

bool EnemyRangerModel::atRest() const {
    return attackTimer <= 0 && EnemyModel::atRest();
}

void EnemyRangerModel::aiUpdate() {
    if (aiState == AI_STATE_ATTACK) {
        facePlayer();
    }
    EnemyModel::aiUpdate();
    if (!playerInSight) {
        return;
    }
    const float range = ATTACK_DISTANCES[rankIndex()];
    // Distances are compared squared: at rank 0, 6.9 gives 47.61 < 49 and attacks, while exactly 7
    // chases. STRAFE_DISTANCE is smaller than the attack distance of every rank, so standing on
    // the strafing spot keeps the ranger attacking.
    setAIState(position.distanceSquared(lastSeenPlayerPosition) < range * range ? AI_STATE_ATTACK
                                                                                : AI_STATE_CHASE);
}

void EnemyRangerModel::update() {
    EnemyModel::update();
    if (aiState == AI_STATE_ATTACK) {
        facePlayer();
        if (strafeTimer <= 0) {
            attack();
            if (shotsLeft <= 0) {
                strafeTimer = STRAFE_STEPS[rankIndex()];
            }
        } else {
            // Walk to the spot a fixed distance from the player on the ranger's own side.
            const CompassDirection side =
                compassDirectionFromVector(position - lastSeenPlayerPosition);
            // The side is snapped to a compass direction: with the player at (5, 5) and the ranger
            // at (11, 5), the spot is (9, 5).
            moveTowardPoint(lastSeenPlayerPosition + compassDirectionVector(side) * STRAFE_DISTANCE,
                            STRAFE_TOLERANCE);
            strafeTimer--;
            if (strafeTimer <= 0) {
                stopMoving();
                shotsLeft = MAGAZINES[rankIndex()];
            }
        }
        facePlayer();
    }
    // Counts down after attack() and in every state, so strafing uses up the cooldown too. A
    // cooldown of 35 is already 34 when the firing step ends, and the next shot can come 35 steps
    // after the last.
    if (attackTimer > 0) {
        attackTimer--;
    }
}

void EnemyRangerModel::attack() {
    if (attackTimer > 0 || hitTimer > 0) {
        return;
    }
    const Shot& shot = SHOTS[rankIndex()];
    shotsLeft--;
    attackTimer = shot.cooldown;
    // shotsLeft is already lowered here: a full magazine of 6 counts 5, 4, 3, 2, 1, 0, so the
    // third and sixth shots do 5 damage instead of 4.
    const int32_t damage =
        rankIndex() == 2 && shotsLeft % 3 == 0 ? RANK_2_STRONG_SHOT_DAMAGE : shot.damage;
    const Vector2f direction = compassDirectionVector(facing);
    const Vector2f start = position + direction * (radius - ProjectileModel::RADIUS);
    auto projectile = ProjectileModel::create(roomState, true, damage, start, direction, shot.speed,
                                              shot.range, shot.knockback);
    // The shooter has to be filled in before the projectile is moved into the room state.
    projectile->shooter = {enemyType, rank, true};
    roomState->addObject(std::move(projectile));
    eventDispatcher.dispatchEvent(ENEMY_EVENT_SHOOT);
}

void EnemyRangerModel::visitKindFields(StateFieldVisitor& visitor) {
    visitor.field("attack_timer", attackTimer);
    visitor.field("shots_left", shotsLeft);
    visitor.field("strafe_timer", strafeTimer);
}
