/*
 * Runs an enemy that winds up, rushes in a straight line and is then open for a while. The phase
 * drives it: aiUpdate leaves PHASE_READY for the wind-up, update counts phaseTimer down and calls
 * startRush, and the rush ends through endRush, either by timeout or from collisionInternal. A
 * wall, door or exit leads to the stun; a player, another enemy or the timeout leads to the
 * shorter recovery. Both return to ready when the timer runs out, while damage dealt and taken
 * also depends on the phase.
 */
#include "game/model/EnemyChargerModel.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/PlayerModel.h"
#include "game/model/StateFieldVisitor.h"

namespace {

constexpr int32_t WINDUP_STEPS[3] = {48, 40, 32};
constexpr float RUSH_SPEEDS[3] = {0.09375f, 0.1015625f, 0.109375f};
// The longest rush, in steps.
constexpr int32_t RUSH_STEPS[3] = {144, 144, 144};
constexpr int32_t CONTACT_DAMAGES[3] = {2, 4, 7};
constexpr float CONTACT_KNOCKBACKS[3] = {0.125f, 0.15625f, 0.1875f};
constexpr int32_t STUN_STEPS[3] = {150, 120, 100};
constexpr int32_t RECOVER_STEPS[3] = {60, 50, 40};
// A blow of 3 that lands during the stun is passed on as 6.
constexpr int32_t STUNNED_DAMAGE_FACTOR = 2;
// The charger winds up at a player it sees closer than this, and chases one farther away.
constexpr float CHARGE_DISTANCE = 8.0f;
constexpr float CHASE_MAX_SPEEDS[3] = {0.029296875f, 0.033203125f, 0.037109375f};

}  // namespace

EnemyChargerModel::EnemyChargerModel(DungeonRoomStateModel* roomState, int32_t rank,
                                     CompassDirection facing, Vector2f position,
                                     std::span<const InventoryItem> inventoryItems,
                                     std::span<const Vector2f> patrolRoute)
    : EnemyModel(roomState, rank, EnemyCatalog::maxHealth(ENEMY_TYPE_CHARGER, rank), facing,
                 position, inventoryItems, patrolRoute) {
    enemyType = ENEMY_TYPE_CHARGER;
}

std::unique_ptr<GameObjectModel> EnemyChargerModel::copy() const {
    return std::unique_ptr<GameObjectModel>(new EnemyChargerModel(*this));
}

void EnemyChargerModel::setAIState(AIState state) {
    setAIStateChasingAt(state, CHASE_MAX_SPEEDS[rankIndex()]);
}

bool EnemyChargerModel::atRest() const {
    // An enemy in the middle of its cycle does not count as at rest, so a wind-up, stun or
    // recovery holds this false as a rush does.
    return phase == PHASE_READY && EnemyModel::atRest();
}

void EnemyChargerModel::aiUpdate() {
    // The AI choice waits for the whole cycle to finish. Without this the base AI could change the
    // state during a rush, and a player in sight would restart the wind-up.
    if (phase != PHASE_READY) {
        return;
    }
    EnemyModel::aiUpdate();
    if (!playerInSight) {
        return;
    }
    // The limit is 8 * 8 = 64, so a player exactly 8 away is still chased.
    if (position.distanceSquared(lastSeenPlayerPosition) < CHARGE_DISTANCE * CHARGE_DISTANCE) {
        setAIState(AI_STATE_ATTACK);
        facePlayer();
        phase = PHASE_WINDUP;
        phaseTimer = WINDUP_STEPS[rankIndex()];
    } else {
        setAIState(AI_STATE_CHASE);
    }
}

void EnemyChargerModel::update() {
    if (phase == PHASE_RUSH) {
        // Set again before the base update on each rush step, so that a change of velocity since
        // the last step neither slows nor bends the rush.
        velocity = rushDirection * RUSH_SPEEDS[rankIndex()];
    }
    EnemyModel::update();
    switch (phase) {
        case PHASE_READY:
            break;
        case PHASE_WINDUP:
            // It watches its target while it winds up.
            if (const PlayerModel* player = roomPlayer()) {
                lastSeenPlayerPosition = player->position;
            }
            faceX = 0;
            faceY = 0;
            facePlayer();
            // The aim follows the player up to the step that ends the wind-up and is fixed from
            // then on, since startRush takes its direction from the position just read.
            if (--phaseTimer <= 0) {
                startRush();
            }
            break;
        case PHASE_RUSH:
            // A rush that meets nothing ends in recovery, not in a stun.
            if (--phaseTimer <= 0) {
                endRush(PHASE_RECOVER, RECOVER_STEPS[rankIndex()]);
            }
            break;
        case PHASE_STUNNED:
        case PHASE_RECOVER:
            if (--phaseTimer <= 0) {
                phase = PHASE_READY;
            }
            break;
    }
}

void EnemyChargerModel::startRush() {
    Vector2f toward = lastSeenPlayerPosition - position;
    // A player exactly on the charger's position gives a zero vector, which has no direction to
    // normalize, so the current facing is used instead.
    rushDirection =
        toward.x == 0.0f && toward.y == 0.0f ? compassDirectionVector(facing) : toward.normalized();
    facing = compassDirectionFromVector(rushDirection);
    phase = PHASE_RUSH;
    phaseTimer = RUSH_STEPS[rankIndex()];
    // Comes before the rush velocity is set, so that stopping cannot undo it.
    stopMoving();
    // Nothing brakes the rush: it keeps its speed until something stops it.
    deceleration = 0.0f;
    velocity = rushDirection * RUSH_SPEEDS[rankIndex()];
    eventDispatcher.dispatchEvent(ENEMY_EVENT_RUSH);
}

void EnemyChargerModel::endRush(Phase next, int32_t steps) {
    phase = next;
    phaseTimer = steps;
    // startRush set the deceleration to 0, so the patrol motion has to be put in force again
    // however the rush ends. The velocity is zeroed just for a stun; a recovery leaves it as it
    // is.
    usePatrolMotion();
    if (next == PHASE_STUNNED) {
        velocity = Vector2f{0.0f, 0.0f};
        eventDispatcher.dispatchEvent(ENEMY_EVENT_EXPOSED);
    }
}

void EnemyChargerModel::collisionInternal(const GameObjectModel* other, CollisionRecord record,
                                          float timeslice) {
    EnemyModel::collisionInternal(other, record, timeslice);
    // endRush changes the phase, so the first collision that ends a rush decides the outcome: a
    // player touched later in the same step cannot turn a stun into a recovery.
    if (phase != PHASE_RUSH) {
        return;
    }
    const int32_t kind = other != nullptr ? other->type : GAME_OBJECT_TYPE_NONE;
    // A null other counts as something solid, and the test above keeps its type from being read.
    // Objects of kinds not named in either branch leave the rush running.
    if (other == nullptr || kind == GAME_OBJECT_TYPE_DUNGEON_DOOR ||
        kind == GAME_OBJECT_TYPE_ROOM_EXIT) {
        endRush(PHASE_STUNNED, STUN_STEPS[rankIndex()]);
    } else if (kind == GAME_OBJECT_TYPE_PLAYER || kind == GAME_OBJECT_TYPE_ENEMY) {
        endRush(PHASE_RECOVER, RECOVER_STEPS[rankIndex()]);
    }
}

void EnemyChargerModel::takeDamage(int32_t damage, CompassDirection from) {
    EnemyModel::takeDamage(phase == PHASE_STUNNED ? damage * STUNNED_DAMAGE_FACTOR : damage, from);
}

int32_t EnemyChargerModel::contactDamage() const {
    // Drops to 0 as soon as endRush changes the phase, so it has to be read while the rush still
    // runs.
    return phase == PHASE_RUSH ? CONTACT_DAMAGES[rankIndex()] : 0;
}

float EnemyChargerModel::contactKnockback() const {
    return CONTACT_KNOCKBACKS[rankIndex()];
}

void EnemyChargerModel::softReset() {
    // Drops whatever phase was running without endRush, so no event is sent. The patrol motion is
    // set again at the end because a rush may have been cut short with its deceleration at 0.
    phase = PHASE_READY;
    phaseTimer = 0;
    rushDirection = Vector2f{0.0f, 0.0f};
    EnemyModel::softReset();
    usePatrolMotion();
}

void EnemyChargerModel::visitKindFields(StateFieldVisitor& visitor) {
    // PHASE_RECOVER is passed as the highest valid phase, so a phase added after it needs a new
    // limit here.
    visitor.enumeration("phase", phase, EnemyChargerModel::PHASE_RECOVER);
    visitor.field("phase_timer", phaseTimer);
    visitor.field("rush_direction", rushDirection);
}
