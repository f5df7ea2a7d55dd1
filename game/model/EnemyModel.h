#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/Atom.h"
#include "framework/math/Vector2f.h"
#include "game/model/CompassDirection.h"
#include "game/model/InventoryModel.h"
#include "game/model/MovingEntityModel.h"

class PlayerModel;

// Which kind an enemy is: its row in EnemyCatalog. Saves store the value and room files the
// kind's file name ("first_boss" for the Warden, and so on), so the values only ever grow: a new
// kind takes the next one.
enum EnemyType : int32_t {
    ENEMY_TYPE_BERSERKER = 0,
    ENEMY_TYPE_RANGER = 1,
    ENEMY_TYPE_WARDEN = 2,
    ENEMY_TYPE_CHARGER = 3,
    ENEMY_TYPE_SHIELDBEARER = 4,
    ENEMY_TYPE_SENTRY = 5,
    ENEMY_TYPE_BULWARK = 6,
    ENEMY_TYPE_GYRE = 7,
};

// What an enemy is doing.
enum AIState : int32_t {
    // Walking the patrol route leg by leg.
    AI_STATE_PATROL = 0,
    // Standing, facing whoever hit it, for 7 AI ticks.
    AI_STATE_ALERTED = 1,
    // Following the path to where the player was last seen.
    AI_STATE_CHASE = 2,
    // Facing the player and attacking (the kind decides how).
    AI_STATE_ATTACK = 3,
    // Standing where the player vanished, for 16 AI ticks.
    AI_STATE_SEARCH = 4,
};

// How the views speak of an enemy kind, and whether it is a boss: a boss is shown with its name
// and a wide health bar while it is in the room.
struct EnemyTypeDescription {
    // As in "defeated by a rank-1 berserker"; a boss's is its title ("the Warden").
    const char* name;
    bool boss;
};
// The description of an EnemyType; a neutral "enemy" for a number no kind has.
const EnemyTypeDescription& describeEnemyType(int32_t type);

class EnemyModel;

// Event data of the enemy's hit and death events.
struct EnemyEventData {
    EnemyModel* enemy = nullptr;
    int32_t damage = 0;
};

// Damage taken with health still above 0; data: EnemyEventData.
inline const Atom ENEMY_EVENT_HIT = Atom::fromString("ENEMY_EVENT_HIT");
// Damage brought health to 0 or below; data: EnemyEventData.
inline const Atom ENEMY_EVENT_DEATH = Atom::fromString("ENEMY_EVENT_DEATH");
// A swing started (a berserker's, a shieldbearer's, the Warden's, the Bulwark's); no data.
inline const Atom ENEMY_EVENT_ATTACK = Atom::fromString("ENEMY_EVENT_ATTACK");
// A shot or a volley was fired (a ranger, a sentry, the Warden, the Gyre); no data.
inline const Atom ENEMY_EVENT_SHOOT = Atom::fromString("ENEMY_EVENT_SHOOT");
// A charger started its rush; no data.
inline const Atom ENEMY_EVENT_RUSH = Atom::fromString("ENEMY_EVENT_RUSH");
// An enemy is open to blows for a while: a charger stunned against a wall, a shield lowered, a
// boss out of breath; no data.
inline const Atom ENEMY_EVENT_EXPOSED = Atom::fromString("ENEMY_EVENT_EXPOSED");

// What every enemy kind shares: health and rank, knock-back resistance, invulnerability and
// hit reaction after damage, the loot a dying enemy leaves, a patrol route walked tile by tile,
// and a state machine that thinks every 15 steps: look for the player in the half plane in front
// (walls and closed doors block the view), chase it along a path on the tile grid, search where
// it vanished, and return to the patrol.
class EnemyModel : public MovingEntityModel {
  public:
    // Steps between two AI ticks.
    static constexpr int32_t AI_INTERVAL = 15;

    // Where a soft reset puts the enemy back, and the facing it restores.
    Vector2f startPosition;
    CompassDirection startFacing = CompassDirection::NORTH;
    EnemyType enemyType = ENEMY_TYPE_BERSERKER;
    // Strength level 0, 1 or 2; the kinds take health, speeds and attacks from it.
    int32_t rank = 0;
    // Loot dropped at death.
    std::unique_ptr<InventoryModel> inventory;
    // Waypoints in tile units, and the one currently walked to.
    std::vector<Vector2f> patrolRoute;
    size_t patrolWaypointIndex = 0;
    int32_t maxHealth = 0;
    int32_t health = 0;
    // Share of every knock-back that the enemy ignores.
    float knockbackResistance = 0.0f;
    // Steps during which the player's swings and shots pass through.
    int32_t invulnerableTimer = 0;
    // The last hit did no damage.
    bool lastHitHarmless = false;
    // Steps of hit reaction; no kind attacks meanwhile.
    int32_t hitTimer = 0;
    // Steps until the next aiUpdate.
    int32_t aiTimer = AI_INTERVAL;
    // Whether the last aiUpdate saw the player, and where.
    bool playerInSight = false;
    Vector2f lastSeenPlayerPosition;
    // The current route as tile indices, first step first, destination last; `pathPosition` is
    // the index of the tile walked to next.
    std::vector<int32_t> path;
    size_t pathPosition = 0;
    // Sight range while patrolling and in every other state, in tiles.
    float patrolSightDistance = 7.0f;
    float alertSightDistance = 10.0f;
    // A hidden player (PlayerModel::hidden, a spy in stealth) is noticed only within this range.
    float stealthDetectionDistance = 2.5f;
    AIState aiState = AI_STATE_PATROL;
    int32_t alertTimer = 0;
    int32_t searchTimer = 0;

    // A sword swing of a kind's tables, and the steps before the next one may start.
    struct Swing {
        int32_t damage;
        int32_t duration;
        float knockback;
        float innerRadius;
        float reach;
        float widthScale;
        int32_t cooldown;
    };

    // Patrol motion values; the kinds raise them while they chase.
    static constexpr float PATROL_ACCELERATION = 0.001953125f;
    static constexpr float PATROL_DECELERATION = 0.00390625f;
    static constexpr float PATROL_MAX_SPEED = 0.0234375f;

    // Places the enemy as the room file describes it and plans the first patrol leg.
    EnemyModel(DungeonRoomStateModel* roomState, int32_t rank, int32_t health,
               CompassDirection facing, Vector2f position,
               std::span<const InventoryItem> inventoryItems,
               std::span<const Vector2f> patrolRoute);
    EnemyModel& operator=(const EnemyModel&) = delete;

    // Walks the fields every kind shares, then the kind's own (visitKindFields).
    void visitFields(StateFieldVisitor& visitor) final;
    // Walks the kind's own fields, after the ones every kind shares. Every kind has one, so a
    // kind cannot be made without saying what of it is saved.
    virtual void visitKindFields(StateFieldVisitor& visitor) = 0;
    bool consistent() const override;
    void update() override;
    void softReset() override;
    bool atRest() const override;
    bool wouldCollide(const GameObjectModel& other) const override;
    void collisionInternal(const GameObjectModel* other, CollisionRecord record,
                           float timeslice) override;

    // One AI tick: look for the player; without a sighting, move the state machine on.
    virtual void aiUpdate();
    // Changing the state stops the steering input first.
    virtual void setAIState(AIState state);
    // The kind's attack; nothing here.
    virtual void attack() {}
    // Takes `damage` coming from the direction `from` and turns towards it.
    virtual void takeDamage(int32_t damage, CompassDirection from);
    // Whether a blow would hurt it now (the invulnerability after a hit aside): always, except
    // for kinds that must first be caught off guard.
    virtual bool vulnerable() const { return true; }
    // Steers towards `target` on each axis until within `tolerance` of it.
    virtual void moveTowardPoint(Vector2f target, float tolerance);

    // What the enemy's body does to a player it touches: 0 for every kind that only hurts with
    // swings and shots. The player reads it from its side of the contact.
    virtual int32_t contactDamage() const { return 0; }
    virtual float contactKnockback() const { return 0.0f; }
    // Whether an ordinary kind is in a moment of weakness that its look shows, a stunned
    // charger or a lowered shield (a boss shows when it is `vulnerable`).
    virtual bool exposed() const { return false; }

    // Makes waypoint `index` the current one and plans the path to it (none past the route's
    // end).
    void setNextPatrolWaypointIndex(size_t index);

  protected:
    // A deep copy: inventory, route and path are copied; the dispatcher starts empty.
    EnemyModel(const EnemyModel& source);

    // Motion values while chasing: quicker to start and to stop, and a higher speed limit.
    static constexpr float CHASE_ACCELERATION = 0.00390625f;
    static constexpr float CHASE_DECELERATION = 0.0078125f;
    void useChaseMotion(float chaseMaxSpeed);
    void usePatrolMotion();
    // setAIState for a kind that chases at `chaseMaxSpeed` and moves at the patrol values in
    // every other state.
    void setAIStateChasingAt(AIState state, float chaseMaxSpeed);
    // For the kinds that never leave their post: no route, no speed of their own, and braking
    // at `deceleration` when shoved.
    void keepPost(float deceleration);

    // Turns to where the player was last seen.
    void facePlayer();
    // Adds `swing`'s blade, hurting players, to the room and announces ENEMY_EVENT_ATTACK.
    void startSwing(const Swing& swing);
    // The room's player, or null.
    PlayerModel* roomPlayer() const;
    // Whether a blow coming from `from` meets the enemy's front: its facing or one of the two
    // directions beside it.
    bool fromFront(CompassDirection from) const;
    // One compass step (45°) from `current` towards `target`, the shorter way round; ties turn
    // clockwise.
    static CompassDirection turnedToward(CompassDirection current, CompassDirection target);
    // A rank as an index into the kinds' tables: ranks outside 0 to 2 count as the nearest.
    static size_t rankIndex(int32_t rank);
    size_t rankIndex() const { return rankIndex(rank); }

  private:
    void planFirstPatrolLeg();
    void followPath();
    // Index of the room tile under `point`; -1 outside the room.
    int32_t tileIndexAt(Vector2f point) const;
    void dropLoot();
};
