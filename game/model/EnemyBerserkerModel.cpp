/*
 * Runs an enemy that closes in on a player it sees and swings a sword at close range. aiUpdate
 * picks chase or attack from the distance; update then acts on that state through attack, which
 * starts a swing if attackTimer and hitTimer allow it. The facing stored by attack is put back by
 * update during the cooldown, so turning towards the player does not turn the swing.
 */
#include "game/model/EnemyBerserkerModel.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/StateFieldVisitor.h"

namespace {

// The swing of each rank and the cooldown that follows it.
constexpr EnemyModel::Swing SWINGS[3] = {
    {1, 24, 0.09375f, 0.5f, 1.75f, 0.5f, 60},
    {3, 24, 0.125f, 0.5f, 2.0f, 0.5f, 50},
    {5, 20, 0.15625f, 0.5f, 2.25f, 0.5f, 35},
};

constexpr float CHASE_MAX_SPEEDS[3] = {0.033203125f, 0.037109375f, 0.041015625f};
// The berserker swings at a player closer than this.
constexpr float ATTACK_DISTANCES[3] = {2.0f, 2.125f, 2.375f};

constexpr float RANK_2_KNOCKBACK_RESISTANCE = 0.375f;

}  // namespace

EnemyBerserkerModel::EnemyBerserkerModel(DungeonRoomStateModel* roomState, int32_t rank,
                                         CompassDirection facing, Vector2f position,
                                         std::span<const InventoryItem> inventoryItems,
                                         std::span<const Vector2f> patrolRoute)
    : EnemyModel(roomState, rank, EnemyCatalog::maxHealth(ENEMY_TYPE_BERSERKER, rank), facing,
                 position, inventoryItems, patrolRoute) {
    enemyType = ENEMY_TYPE_BERSERKER;
    if (rankIndex() == 2) {
        knockbackResistance = RANK_2_KNOCKBACK_RESISTANCE;
    }
}

std::unique_ptr<GameObjectModel> EnemyBerserkerModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new EnemyBerserkerModel(*this));
}

void EnemyBerserkerModel::setAIState(AIState state) {
    setAIStateChasingAt(state, CHASE_MAX_SPEEDS[rankIndex()]);
}

bool EnemyBerserkerModel::atRest() const {
    // A running cooldown keeps the enemy from counting as at rest.
    return attackTimer <= 0 && EnemyModel::atRest();
}

void EnemyBerserkerModel::aiUpdate() {
    EnemyModel::aiUpdate();
    if (!playerInSight) {
        return;
    }
    const float reach = ATTACK_DISTANCES[rankIndex()];
    // Compares squares, so no root is needed. At rank index 0 the limit is 2.0 * 2.0 = 4: a player
    // 1.9 away (3.61) is attacked, one exactly 2.0 away is chased.
    setAIState(position.distanceSquared(lastSeenPlayerPosition) < reach * reach ? AI_STATE_ATTACK
                                                                                : AI_STATE_CHASE);
}

void EnemyBerserkerModel::update() {
    EnemyModel::update();
    if (aiState == AI_STATE_ATTACK) {
        facePlayer();
        attack();
    }
    // Runs after attack(), so a cooldown of 60 is already 59 when the step that starts the swing
    // ends, and the next swing can start 60 steps after this one. The stored facing goes in last
    // to undo the turn made by facePlayer above.
    if (attackTimer > 0) {
        attackTimer--;
        facing = attackFacing;
    }
}

void EnemyBerserkerModel::attack() {
    if (attackTimer > 0 || hitTimer > 0) {
        return;
    }
    const Swing& swing = SWINGS[rankIndex()];
    attackFacing = facing;
    attackTimer = swing.cooldown;
    startSwing(swing);
}

void EnemyBerserkerModel::visitKindFields(StateFieldVisitor& visitor) {
    visitor.field("attack_timer", attackTimer);
    visitor.enumeration("attack_facing", attackFacing, LAST_COMPASS_DIRECTION);
}
