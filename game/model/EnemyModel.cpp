/*
 * Gives the enemy kinds their common body and mind: moving, seeing, being hit, dying and being
 * saved. Each update() moves the body, steers it along path, counts the timers down and, every
 * AI_INTERVAL steps, calls aiUpdate(). That tick either records a sighting and plans a path to the
 * player, leaving the choice of state to the kind, or moves aiState on towards the patrol. Patrol
 * and chase share path and pathPosition, so code that changes the goal must plan again. Contacts
 * arrive through collisionInternal(), which sets the knock-back and hands the damage to
 * takeDamage().
 */
#include "game/model/EnemyModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyAI.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/StateFieldVisitor.h"
#include "game/model/SwordSwingModel.h"

namespace {

// Has static storage, so describeEnemyType() can return a reference to it.
constexpr EnemyTypeDescription UNKNOWN_ENEMY_TYPE = {"enemy", false};

}  // namespace

const EnemyTypeDescription& describeEnemyType(int32_t type) {
    const EnemyKind* kind = EnemyCatalog::kind(type);
    return kind != nullptr ? kind->description : UNKNOWN_ENEMY_TYPE;
}

namespace {

// Distance within which a path tile counts as reached.
constexpr float PATH_TOLERANCE = 0.0625f;
// Distance within which a waypoint or the spot where the player was last seen counts as reached.
constexpr float ARRIVAL_TOLERANCE = 0.25f;

constexpr int32_t INVULNERABLE_STEPS = 15;
// Outlasts the invulnerability by 5 steps, so a new hit can land while the enemy still reacts to
// the last one.
constexpr int32_t HIT_REACTION_STEPS = 20;
// ALERTED lasts 7 ticks, SEARCH 16.
constexpr int32_t ALERT_STEPS = 100;
constexpr int32_t SEARCH_STEPS = 240;

bool within(Vector2f a, Vector2f b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Half a turn is 4 of the 8 compass steps: 1 becomes 5, and 6 wraps round to 2.
CompassDirection opposite(CompassDirection direction) {
    return static_cast<CompassDirection>((static_cast<int32_t>(direction) + 4) % 8);
}

}  // namespace

EnemyModel::EnemyModel(DungeonRoomStateModel* roomState, int32_t rank, int32_t health,
                       CompassDirection facing, Vector2f position,
                       std::span<const InventoryItem> inventoryItems,
                       std::span<const Vector2f> patrolRoute)
    : MovingEntityModel(roomState),
      startPosition(position),
      startFacing(facing),
      rank(rank),
      inventory(InventoryModel::createWithItems(inventoryItems)),
      patrolRoute(patrolRoute.begin(), patrolRoute.end()),
      maxHealth(health),
      health(health) {
    type = GAME_OBJECT_TYPE_ENEMY;
    this->position = position;
    this->facing = facing;
    usePatrolMotion();
    // Must follow the position, since the path starts from the tile the enemy stands on. The
    // room's tiles and size must be ready by now too.
    planFirstPatrolLeg();
}

void EnemyModel::planFirstPatrolLeg() {
    if (patrolRoute.empty()) {
        patrolWaypointIndex = 0;
        path.clear();
        pathPosition = 0;
    } else if (within(position, patrolRoute[0], ARRIVAL_TOLERANCE)) {
        // Already standing on the first waypoint, as when a route begins at the enemy's own spot,
        // so that leg is skipped.
        setNextPatrolWaypointIndex(1);
    } else {
        setNextPatrolWaypointIndex(0);
    }
}

// The old path is dropped even when no new one can be planned; without a room or a waypoint at
// `index` the enemy is left with nothing to follow.
void EnemyModel::setNextPatrolWaypointIndex(size_t index) {
    patrolWaypointIndex = index;
    path.clear();
    pathPosition = 0;
    if (index < patrolRoute.size() && roomState != nullptr) {
        path = AIBestPathToDestination(tileIndexAt(position), tileIndexAt(patrolRoute[index]),
                                       roomState->tiles, roomState->width, roomState->height);
    }
}

int32_t EnemyModel::tileIndexAt(Vector2f point) const {
    if (roomState == nullptr) {
        return -1;
    }
    const float column = std::floor(point.x);
    const float row = std::floor(point.y);
    // The test is made on floats, before the casts, because converting a float that does not fit
    // an int is undefined. Written as a negation, it also turns NaN away.
    if (!(column >= 0.0f && column < static_cast<float>(roomState->width) && row >= 0.0f &&
          row < static_cast<float>(roomState->height))) {
        return -1;
    }
    // Tiles are numbered row by row: in a room 10 wide, the point (3.7, 2.2) lies on tile 2 * 10 +
    // 3 = 23.
    return static_cast<int32_t>(row) * static_cast<int32_t>(roomState->width) +
           static_cast<int32_t>(column);
}

// Every field is copied, the motion values included: a copied boss keeps its size and weight,
// and a copied chaser its speed.
EnemyModel::EnemyModel(const EnemyModel& source)
    : MovingEntityModel(source),
      startPosition(source.startPosition),
      startFacing(source.startFacing),
      enemyType(source.enemyType),
      rank(source.rank),
      inventory(source.inventory->copy()),
      patrolRoute(source.patrolRoute),
      patrolWaypointIndex(source.patrolWaypointIndex),
      maxHealth(source.maxHealth),
      health(source.health),
      knockbackResistance(source.knockbackResistance),
      invulnerableTimer(source.invulnerableTimer),
      lastHitHarmless(source.lastHitHarmless),
      hitTimer(source.hitTimer),
      aiTimer(source.aiTimer),
      playerInSight(source.playerInSight),
      lastSeenPlayerPosition(source.lastSeenPlayerPosition),
      path(source.path),
      pathPosition(source.pathPosition),
      patrolSightDistance(source.patrolSightDistance),
      alertSightDistance(source.alertSightDistance),
      stealthDetectionDistance(source.stealthDetectionDistance),
      aiState(source.aiState),
      alertTimer(source.alertTimer),
      searchTimer(source.searchTimer) {
    radius = source.radius;
    acceleration = source.acceleration;
    deceleration = source.deceleration;
    maxSpeed = source.maxSpeed;
    inertia = source.inertia;
}

// Only sets the steering input; the velocity follows from the motion values. The axes are
// independent, so a target off on both is approached diagonally until one axis is within
// tolerance. Up is the direction of growing y.
void EnemyModel::moveTowardPoint(Vector2f target, float tolerance) {
    if (position.x - tolerance > target.x) {
        startMovingLeft();
    } else if (target.x > position.x + tolerance) {
        startMovingRight();
    } else {
        stopMovingLeft();
        stopMovingRight();
    }
    if (position.y - tolerance > target.y) {
        startMovingDown();
    } else if (target.y > position.y + tolerance) {
        startMovingUp();
    } else {
        stopMovingDown();
        stopMovingUp();
    }
}

void EnemyModel::setAIState(AIState state) {
    // Setting the same state again must not disturb the steering, or a kind that asks for CHASE on
    // every tick would stop each time.
    if (aiState == state) {
        return;
    }
    stopMoving();
    aiState = state;
}

bool EnemyModel::atRest() const {
    // An enemy with a route is never at rest, even between legs. The running timers count as well,
    // since update() still has to bring them to 0.
    if (!patrolRoute.empty() || invulnerableTimer > 0 || hitTimer > 0 ||
        (aiState == AI_STATE_ALERTED && alertTimer > 0)) {
        return false;
    }
    return MovingEntityModel::atRest();
}

bool EnemyModel::wouldCollide(const GameObjectModel& other) const {
    if (markedForRemoval) {
        return false;
    }
    switch (other.type) {
        case GAME_OBJECT_TYPE_PLAYER:
        case GAME_OBJECT_TYPE_ENEMY:
        case GAME_OBJECT_TYPE_DUNGEON_DOOR:
        case GAME_OBJECT_TYPE_ROOM_EXIT:
            return true;
        // Only the player's attacks hurt enemies.
        case GAME_OBJECT_TYPE_SWORD_SWING:
            // Ignoring blows while the timer runs keeps a blade that overlaps the enemy for
            // several steps from hurting it on each of them.
            return invulnerableTimer <= 0 &&
                   !static_cast<const SwordSwingModel&>(other).hurtsPlayer;
        case GAME_OBJECT_TYPE_PROJECTILE:
            return invulnerableTimer <= 0 &&
                   !static_cast<const ProjectileModel&>(other).hurtsPlayer;
        default:
            return false;
    }
}

// The body moves first, so steering set by followPath() takes effect on the next step, as does a
// path planned by the AI tick at the end. Kinds that override this call it before their own
// timers.
void EnemyModel::update() {
    MovingEntityModel::update();
    followPath();
    if (invulnerableTimer > 0) {
        invulnerableTimer--;
    }
    if (hitTimer > 0) {
        hitTimer--;
    }
    aiTimer--;
    if (aiTimer <= 0) {
        aiTimer = AI_INTERVAL;
        aiUpdate();
    }
}

void EnemyModel::followPath() {
    const bool patrolling = aiState == AI_STATE_PATROL && !patrolRoute.empty();
    // In the other states the path is kept but not walked; ALERTED, ATTACK and SEARCH get no
    // steering from here.
    if (!patrolling && aiState != AI_STATE_CHASE) {
        return;
    }
    if (pathPosition >= path.size()) {
        return;
    }
    const int32_t tile = path[pathPosition];
    // Undoes tileIndexAt() and aims at the middle of the tile: tile 23 in a room 10 wide gives
    // (3.5, 2.5).
    const Vector2f target{static_cast<float>(tile % static_cast<int32_t>(roomState->width)) + 0.5f,
                          static_cast<float>(tile / static_cast<int32_t>(roomState->width)) + 0.5f};
    moveTowardPoint(target, PATH_TOLERANCE);
    if (within(position, target, PATH_TOLERANCE)) {
        pathPosition++;
    }
    if (patrolling) {
        // A leg ends when its path is used up, or early once the waypoint itself is reached.
        if (pathPosition >= path.size() ||
            (patrolWaypointIndex < patrolRoute.size() &&
             within(position, patrolRoute[patrolWaypointIndex], ARRIVAL_TOLERANCE))) {
            // Wraps from the last waypoint to the first, so the route is a loop. The remainder
            // cannot divide by zero because `patrolling` requires a route that is not empty.
            setNextPatrolWaypointIndex((patrolWaypointIndex + 1) % patrolRoute.size());
        }
    }
}

void EnemyModel::aiUpdate() {
    playerInSight = false;
    if (roomState == nullptr) {
        return;
    }
    const float sightDistance =
        aiState == AI_STATE_PATROL ? patrolSightDistance : alertSightDistance;
    // A viewing angle of pi covers the half plane ahead, so a player behind the enemy goes unseen
    // until the enemy turns.
    const std::vector<GameObjectModel*> visible = AIObjectsInLineOfSight(
        roomState->tiles, roomState->width, roomState->height, roomState->objects, position,
        compassDirectionVector(facing), std::numbers::pi_v<float>, sightDistance);
    for (GameObjectModel* object : visible) {
        if (object->type != GAME_OBJECT_TYPE_PLAYER) {
            continue;
        }
        auto* player = static_cast<PlayerModel*>(object);
        // Compares squares to spare a square root: the default range of 2.5 tiles becomes 6.25.
        if (player->hidden() && position.distanceSquared(player->position) >
                                    stealthDetectionDistance * stealthDetectionDistance) {
            continue;
        }
        playerInSight = true;
        lastSeenPlayerPosition = player->position;
        path = AIBestPathToDestination(tileIndexAt(position), tileIndexAt(player->position),
                                       roomState->tiles, roomState->width, roomState->height);
        pathPosition = 0;
        player->spotted(this);
        // A sighting ends the tick without touching aiState, and the alert and search timers stand
        // still. A kind's override calls this method first, then reads playerInSight to decide
        // what to do.
        return;
    }

    switch (aiState) {
        case AI_STATE_ALERTED:
            if (alertTimer > 0) {
                alertTimer -= AI_INTERVAL;
                if (alertTimer <= 0) {
                    setAIState(AI_STATE_PATROL);
                }
            }
            break;
        case AI_STATE_ATTACK:
            // Sight was lost during an attack. Falling through lets the same tick check whether
            // the chase is already over, in which case the enemy goes straight on to SEARCH.
            setAIState(AI_STATE_CHASE);
            [[fallthrough]];
        case AI_STATE_CHASE:
            // The chase gives up when the path is used up or the last known spot is near,
            // whichever comes first.
            if (pathPosition >= path.size() ||
                within(position, lastSeenPlayerPosition, ARRIVAL_TOLERANCE)) {
                searchTimer = SEARCH_STEPS;
                setAIState(AI_STATE_SEARCH);
            }
            break;
        case AI_STATE_SEARCH:
            searchTimer -= AI_INTERVAL;
            if (searchTimer <= 0) {
                setAIState(AI_STATE_PATROL);
                // The path still holds the chase route, so the leg to the current waypoint is
                // planned afresh from wherever the search ended.
                setNextPatrolWaypointIndex(patrolWaypointIndex);
            }
            break;
        case AI_STATE_PATROL:
            break;
    }
}

// Runs in full for a damage of 0 as well: a blocked blow still starts the invulnerability, turns
// the enemy and sends ENEMY_EVENT_HIT, with lastHitHarmless telling it apart.
void EnemyModel::takeDamage(int32_t damage, CompassDirection from) {
    lastHitHarmless = damage == 0;
    invulnerableTimer = INVULNERABLE_STEPS;
    hitTimer = HIT_REACTION_STEPS;
    health -= damage;
    faceX = 0;
    faceY = 0;
    // Turning towards the blow brings its source into the half plane that the next AI tick
    // searches.
    facing = from;
    // An enemy that is chasing or attacking keeps at it. One already ALERTED does not get its time
    // renewed by further hits.
    if (aiState == AI_STATE_PATROL || aiState == AI_STATE_SEARCH) {
        alertTimer = ALERT_STEPS;
        setAIState(AI_STATE_ALERTED);
    }
    // Lives on the stack, so listeners may use the pointer only while the event is being
    // dispatched.
    EnemyEventData data{this, damage};
    if (health <= 0) {
        dropLoot();
        markedForRemoval = true;
        eventDispatcher.dispatchEvent(ENEMY_EVENT_DEATH, &data);
    } else {
        eventDispatcher.dispatchEvent(ENEMY_EVENT_HIT, &data);
    }
}

void EnemyModel::dropLoot() {
    if (roomState == nullptr) {
        return;
    }
    // Only heals and keys turn into objects on the floor; other item types are passed over. The
    // inventory itself is not emptied.
    for (const InventoryItem& item : inventory->items) {
        if (item.type == INVENTORY_ITEM_HEAL_POWERUP) {
            roomState->addObject(
                HealPowerupModel::create(roomState, static_cast<int32_t>(item.value), position));
        } else if (item.type == INVENTORY_ITEM_KEY) {
            roomState->addObject(
                DungeonKeyModel::create(roomState, static_cast<int32_t>(item.value), position));
        }
    }
}

void EnemyModel::collisionInternal(const GameObjectModel* other, CollisionRecord record,
                                   float timeslice) {
    // The base response comes first, because the cases below overwrite or correct the velocity it
    // leaves.
    MovingEntityModel::collisionInternal(other, record, timeslice);
    if (other == nullptr) {
        return;
    }
    const Vector2f n = record.normal;
    // The share of a knock-back that gets through: a resistance of 0.875 leaves 0.125, so a push
    // of 0.09375 becomes about 0.0117.
    const float k = 1.0f - knockbackResistance;
    switch (other->type) {
        // Removing the part of the velocity along the normal leaves the sliding part: (0.02, 0.01)
        // against the normal (-1, 0) becomes (0, 0.01).
        case GAME_OBJECT_TYPE_ROOM_EXIT:
            // Exits are walls for enemies.
            velocity = velocity - n * n.dot(velocity);
            break;
        case GAME_OBJECT_TYPE_SWORD_SWING: {
            const auto* swing = static_cast<const SwordSwingModel*>(other);
            // The swing's push replaces the velocity and runs along the normal, so the blow came
            // from the opposite side, -n.
            velocity = n * (swing->knockback * k);
            takeDamage(swing->damage, compassDirectionFromVector(-n));
            break;
        }
        case GAME_OBJECT_TYPE_PROJECTILE: {
            const auto* shot = static_cast<const ProjectileModel*>(other);
            velocity = shot->direction * (shot->knockback * k);
            // A shot pushes along its own flight whatever side it touched, and the enemy turns to
            // face where it came from.
            takeDamage(shot->damage, opposite(compassDirectionFromVector(shot->direction)));
            break;
        }
        case GAME_OBJECT_TYPE_PLAYER: {
            const PlayerModel::BodyBlow blow = static_cast<const PlayerModel*>(other)->bodyBlow();
            if (blow.damage > 0) {
                // Here the push runs against the normal, unlike a swing's. With n = (1, 0),
                // velocity (0.02, 0), push 0.05 and k = 1, d is 0.07 and the enemy leaves at
                // -0.05; with k = 0.5 it leaves at -0.015.
                const float d = n.dot(velocity) + blow.push;
                velocity = velocity - n * (d * k);
                takeDamage(blow.damage, compassDirectionFromVector(n));
            }
            break;
        }
        default:
            break;
    }
}

void EnemyModel::softReset() {
    velocity = Vector2f{0.0f, 0.0f};
    faceX = 0;
    faceY = 0;
    position = startPosition;
    facing = startFacing;
    health = maxHealth;
    invulnerableTimer = 0;
    hitTimer = 0;
    aiTimer = AI_INTERVAL;
    playerInSight = false;
    // A virtual call, so kinds that change their motion values with the state get the patrol
    // values back.
    setAIState(AI_STATE_PATROL);
    alertTimer = 0;
    searchTimer = 0;
    // Needs the position restored above, because the path starts from it.
    planFirstPatrolLeg();
}

void EnemyModel::useChaseMotion(float chaseMaxSpeed) {
    acceleration = CHASE_ACCELERATION;
    deceleration = CHASE_DECELERATION;
    maxSpeed = chaseMaxSpeed;
}

void EnemyModel::setAIStateChasingAt(AIState state, float chaseMaxSpeed) {
    if (aiState == state) {
        return;
    }
    // Named with its class to skip the virtual call: a kind whose setAIState() override uses this
    // helper would otherwise call itself without end.
    EnemyModel::setAIState(state);
    if (state == AI_STATE_CHASE) {
        useChaseMotion(chaseMaxSpeed);
    } else {
        usePatrolMotion();
    }
}

// Called from a kind's constructor, after the base has set patrol motion. Such a kind must not use
// usePatrolMotion() or setAIStateChasingAt() later, as either would give it speed again.
void EnemyModel::keepPost(float braking) {
    acceleration = 0.0f;
    deceleration = braking;
    maxSpeed = 0.0f;
    patrolRoute.clear();
    // With the route gone, this only clears the path planned by the base constructor and sets the
    // index back to 0.
    setNextPatrolWaypointIndex(0);
}

void EnemyModel::usePatrolMotion() {
    acceleration = PATROL_ACCELERATION;
    deceleration = PATROL_DECELERATION;
    maxSpeed = PATROL_MAX_SPEED;
}

void EnemyModel::facePlayer() {
    // The spot dates from the last sighting, so it can lag behind a moving player by up to an AI
    // interval or more.
    facing = compassDirectionFromVector(lastSeenPlayerPosition - position);
}

// Needs a room. The swing's cooldown is not applied here; the caller has to keep count of it.
void EnemyModel::startSwing(const Swing& swing) {
    roomState->addObject(SwordSwingModel::create(roomState, this, true, swing.damage,
                                                 swing.duration, swing.knockback, swing.innerRadius,
                                                 swing.reach, swing.widthScale));
    eventDispatcher.dispatchEvent(ENEMY_EVENT_ATTACK);
}

// Takes no account of sight or stealth, unlike aiUpdate().
PlayerModel* EnemyModel::roomPlayer() const {
    if (roomState == nullptr) {
        return nullptr;
    }
    for (size_t index = 0; index < roomState->objectCount(); index++) {
        GameObjectModel* object = roomState->objectAtIndex(index);
        if (object->type == GAME_OBJECT_TYPE_PLAYER && !object->markedForRemoval) {
            return static_cast<PlayerModel*>(object);
        }
    }
    return nullptr;
}

bool EnemyModel::fromFront(CompassDirection from) const {
    // Adding 8 keeps the difference from going negative: a blow from 0 against facing 7 gives 1,
    // which is front, while 3 against 0 is not.
    const int32_t difference = (static_cast<int32_t>(from) - static_cast<int32_t>(facing) + 8) % 8;
    return difference == 0 || difference == 1 || difference == 7;
}

CompassDirection EnemyModel::turnedToward(CompassDirection current, CompassDirection target) {
    const int32_t difference =
        (static_cast<int32_t>(target) - static_cast<int32_t>(current) + 8) % 8;
    if (difference == 0) {
        return current;
    }
    // Adding 7 and wrapping is one step back: from 1 to 6 the difference is 5, so the turn goes to
    // 0. A difference of 4 steps forward.
    const int32_t step = difference <= 4 ? 1 : 7;
    return static_cast<CompassDirection>((static_cast<int32_t>(current) + step) % 8);
}

size_t EnemyModel::rankIndex(int32_t rank) {
    return static_cast<size_t>(std::clamp(rank, 0, 2));
}

void EnemyModel::visitFields(StateFieldVisitor& visitor) {
    MovingEntityModel::visitFields(visitor);
    visitor.field("start_position", startPosition);
    visitor.enumeration("start_facing", startFacing, LAST_COMPASS_DIRECTION);
    visitor.enumeration("enemy_type", enemyType, EnemyCatalog::highestType());
    visitor.field("rank", rank);
    visitor.field("inventory", inventory);
    visitor.field("patrol_route", patrolRoute);
    visitor.field("patrol_waypoint_index", patrolWaypointIndex);
    visitor.field("max_health", maxHealth);
    visitor.field("health", health);
    visitor.field("knockback_resistance", knockbackResistance);
    visitor.field("invulnerable_timer", invulnerableTimer);
    visitor.field("last_hit_harmless", lastHitHarmless);
    visitor.field("hit_timer", hitTimer);
    visitor.field("ai_timer", aiTimer);
    visitor.field("player_in_sight", playerInSight);
    visitor.field("last_seen_player_position", lastSeenPlayerPosition);
    visitor.field("path", path);
    visitor.field("path_position", pathPosition);
    visitor.field("patrol_sight_distance", patrolSightDistance);
    visitor.field("alert_sight_distance", alertSightDistance);
    visitor.field("stealth_detection_distance", stealthDetectionDistance);
    // The last argument is the highest state, so a state added after SEARCH must take its place
    // here.
    visitor.enumeration("ai_state", aiState, AI_STATE_SEARCH);
    visitor.field("alert_timer", alertTimer);
    visitor.field("search_timer", searchTimer);
    visitKindFields(visitor);
}

bool EnemyModel::consistent() const {
    const size_t route = patrolRoute.size();
    const bool waypoint = route == 0 ? patrolWaypointIndex == 0 : patrolWaypointIndex < route;
    // A pathPosition equal to the path's size is valid: it means the path has been walked to its
    // end.
    return waypoint && pathPosition <= path.size() && inventory != nullptr;
}
