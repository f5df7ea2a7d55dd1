/*
 * Exercises the behaviour that enemies share: sight, patrol, chase and search, damage, loot,
 * collisions, reset and copying. Most tests use a bare enemy without an attack; real kinds step in
 * where attacks, ranks or knock-back resistance matter. Some tests call aiUpdate, takeDamage or
 * collisionInternal directly to see one decision alone, while others step the room and rely on the
 * AI thinking once in 15 steps. Objects handed to the room belong to it, and the tests keep plain
 * pointers that are good only until the object leaves.
 */
#include "game/model/EnemyModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/EnemyRangerModel.h"
#include "game/model/EnemyWardenModel.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerBerserkerModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/StaircaseModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

using Route = std::vector<Vector2f>;
using Items = std::vector<InventoryItem>;

// The behaviour every kind shares, alone: no attack and no fields of its own.
class PlainEnemy : public EnemyModel {
  public:
    using EnemyModel::EnemyModel;
    // Inheriting constructors does not bring in the copy constructor, which copy() needs. The
    // default is enough because the class adds no fields.
    PlainEnemy(const PlainEnemy& source) = default;
    // The caller owns the copy, which is not put into a room.
    std::unique_ptr<GameObjectModel> copy() const override {
        return std::unique_ptr<GameObjectModel>(new PlainEnemy(*this));
    }
    void visitKindFields(StateFieldVisitor& /*visitor*/) override {}
};

// Builds an enemy of rank 0 that is not in the room yet; the caller passes it to room.add. The
// room is needed already here, because the first path is planned during construction.
std::unique_ptr<EnemyModel> makeEnemy(EnemyTestRoom& room, Vector2f position,
                                      CompassDirection facing, Route route = {}, Items items = {},
                                      int32_t health = 4) {
    // The constructor takes the items before the route, the reverse of this helper's own order.
    return std::make_unique<PlainEnemy>(room.room.get(), 0, health, facing, position, items, route);
}

// A player standing still at `position` (its sweep already settled there).
PlayerModel* placePlayer(EnemyTestRoom& room, Vector2f position) {
    // This player can be hurt, unlike one given a long invulnerable timer.
    PlayerModel* player =
        room.add(PlayerModel::create(room.room.get(), CompassDirection::NORTH, position));
    player->lastPosition = position;
    return player;
}

// Records the events an enemy dispatches.
struct EventLog {
    // The two lists grow together: entry i of one belongs to entry i of the other.
    std::vector<Atom> events;
    std::vector<int32_t> damages;

    // The enemy is given the log's address, so the log must stay in place for as long as the enemy
    // may dispatch.
    void listen(EnemyModel& enemy) {
        for (Atom event : {ENEMY_EVENT_HIT, ENEMY_EVENT_DEATH}) {
            enemy.eventDispatcher.registerForEvent(event, &record, this);
        }
    }
    static bool record(Atom event, void* data, void* context) {
        auto* log = static_cast<EventLog*>(context);
        log->events.push_back(event);
        // The cast holds for the two events registered above, which both carry EnemyEventData.
        log->damages.push_back(static_cast<EnemyEventData*>(data)->damage);
        return false;
    }
};

TEST(EnemyModelTest, SeesThePlayerInTheHalfPlaneInFrontWithinRange) {
    struct Case {
        CompassDirection facing;
        Vector2f player;
        AIState state;
        bool seen;
    };
    const Vector2f eye{5.5f, 5.5f};
    // What counts is the offset along the facing, and zero is still seen. Facing north, a player
    // at (9.5, 5.5) is 0 ahead and seen, while one at (9.5, 5.4) is 0.1 behind and not. Facing
    // northeast, the offset (4, -4) also comes to 0. The range itself is excluded: 12.5 - 5.5 is
    // exactly 7 and too far for a patrol.
    const Case cases[] = {
        {CompassDirection::NORTH, {5.5f, 9.5f}, AI_STATE_PATROL, true},  // ahead
        {CompassDirection::NORTH, {9.5f, 5.5f}, AI_STATE_PATROL, true},  // exactly beside
        {CompassDirection::NORTH, {1.5f, 5.5f}, AI_STATE_PATROL, true},
        {CompassDirection::NORTH, {9.5f, 5.4f}, AI_STATE_PATROL, false},  // slightly behind
        {CompassDirection::EAST, {5.5f, 9.5f}, AI_STATE_PATROL, true},
        {CompassDirection::EAST, {5.5f, 1.5f}, AI_STATE_PATROL, true},
        {CompassDirection::EAST, {1.5f, 5.5f}, AI_STATE_PATROL, false},
        {CompassDirection::SOUTH, {9.5f, 5.5f}, AI_STATE_PATROL, true},
        {CompassDirection::SOUTH, {1.5f, 5.5f}, AI_STATE_PATROL, true},
        {CompassDirection::SOUTH, {5.5f, 9.5f}, AI_STATE_PATROL, false},
        {CompassDirection::WEST, {5.5f, 9.5f}, AI_STATE_PATROL, true},
        {CompassDirection::WEST, {5.5f, 1.5f}, AI_STATE_PATROL, true},
        {CompassDirection::NORTHEAST, {9.5f, 1.5f}, AI_STATE_PATROL, true},
        {CompassDirection::NORTHEAST, {1.5f, 5.5f}, AI_STATE_PATROL, false},
        // Seven tiles while patrolling, ten in every other state.
        {CompassDirection::NORTH, {5.5f, 12.5f}, AI_STATE_PATROL, false},
        {CompassDirection::NORTH, {5.5f, 12.4f}, AI_STATE_PATROL, true},
        {CompassDirection::NORTH, {5.5f, 12.5f}, AI_STATE_SEARCH, true},
        {CompassDirection::NORTH, {5.5f, 15.4f}, AI_STATE_CHASE, true},
        {CompassDirection::NORTH, {5.5f, 15.5f}, AI_STATE_CHASE, false},
    };
    for (const Case& c : cases) {
        EnemyTestRoom room = EnemyTestRoom::open(20, 20);
        EnemyModel* enemy = room.add(makeEnemy(room, eye, c.facing));
        // Set directly, so that only the range of sight depends on it and nothing else has
        // happened before the check.
        enemy->aiState = c.state;
        PlayerModel* player = placePlayer(room, c.player);
        // One decision without a room step, so neither of the two has moved when the result is
        // read.
        enemy->aiUpdate();
        EXPECT_EQ(enemy->playerInSight, c.seen)
            << "facing " << static_cast<int>(c.facing) << ", player at " << c.player.x << ", "
            << c.player.y;
        if (c.seen) {
            EXPECT_EQ(enemy->lastSeenPlayerPosition, player->position);
            ASSERT_FALSE(enemy->path.empty());
            // A position belongs to the tile given by dropping its fraction: y 12.4 lies in row
            // 12.
            EXPECT_EQ(enemy->path.back(),
                      room.tileIndex(static_cast<int>(c.player.x), static_cast<int>(c.player.y)));
            EXPECT_EQ(enemy->pathPosition, 0u);
        }
    }
}

TEST(EnemyModelTest, WallsAndClosedDoorsHideThePlayer) {
    EnemyTestRoom room({
        "............",
        "............",
        "............",
        ".....#......",
        "............",
        "............",
        "............",
        "............",
        "............",
    });
    EnemyModel* enemy = room.add(makeEnemy(room, {5.5f, 1.5f}, CompassDirection::NORTH));
    PlayerModel* player = placePlayer(room, {5.5f, 7.5f});  // straight behind the wall tile
    enemy->aiUpdate();
    EXPECT_FALSE(enemy->playerInSight);

    // The line of sight now runs from (5.5, 1.5) to (7.5, 5.5), past the wall tile. Between y 3
    // and 4 it is at x 6.25 to 6.75, inside the door put there next.
    player->position = player->lastPosition = {7.5f, 5.5f};
    DungeonDoorModel* door =
        room.add(DungeonDoorModel::create(room.room.get(), 1, Rect4f{6.0f, 8.0f, 3.0f, 4.0f}));
    enemy->aiUpdate();
    EXPECT_FALSE(enemy->playerInSight);

    // Nothing else changes, so seeing the player now proves that the door alone was in the way.
    room.room->removeObject(door);
    enemy->aiUpdate();
    EXPECT_TRUE(enemy->playerInSight);
}

TEST(EnemyModelTest, NoticesAStealthedSpyOnlyUpClose) {
    struct Case {
        float distance;
        bool stealthed;
        bool seen;
    };
    // The limit for a stealthed spy lies between 2.4 and 2.6 tiles. The third spy is not stealthed
    // and is seen at 6, within the usual 7.
    const Case cases[] = {{2.4f, true, true}, {2.6f, true, false}, {6.0f, false, true}};
    for (const Case& c : cases) {
        EnemyTestRoom room = EnemyTestRoom::open(12, 12);
        EnemyModel* enemy = room.add(makeEnemy(room, {5.5f, 2.5f}, CompassDirection::NORTH));
        const Vector2f at{5.5f, 2.5f + c.distance};
        PlayerSpyModel* spy =
            room.add(PlayerSpyModel::create(room.room.get(), CompassDirection::SOUTH, at));
        spy->lastPosition = at;
        if (c.stealthed) {
            spy->enterStealth();
        }
        enemy->aiUpdate();
        EXPECT_EQ(enemy->playerInSight, c.seen) << c.distance;
        // A spy that is seen is exposed: out of stealth and unable to return for 40 steps.
        EXPECT_EQ(spy->stealthed, c.stealthed && !c.seen) << c.distance;
        // Being seen starts this timer even for a spy who was not in stealth, as the third case
        // shows.
        EXPECT_EQ(spy->exposedTimer, c.seen ? 40 : 0) << c.distance;
    }
}

TEST(EnemyModelTest, PatrolWalksTheRouteBackAndForth) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 6);
    EnemyModel* enemy = room.add(
        makeEnemy(room, {2.5f, 2.5f}, CompassDirection::EAST, {{2.5f, 2.5f}, {8.5f, 2.5f}}));
    // Standing on waypoint 0 already, it heads for waypoint 1.
    EXPECT_EQ(enemy->patrolWaypointIndex, 1u);
    // Tiles 3 to 8 of the row; the tile the enemy stands on is left out.
    EXPECT_EQ(enemy->path.size(), 6u);
    EXPECT_EQ(enemy->path.back(), room.tileIndex(8, 2));

    std::vector<size_t> waypoints{enemy->patrolWaypointIndex};
    float furthest = 0.0f;
    for (int i = 0; i < 1000; i++) {  // each leg takes about 250 steps
        room.step();
        furthest = std::max(furthest, enemy->position.x);
        EXPECT_NEAR(enemy->position.y, 2.5f, 0.0625f);
        EXPECT_LE(std::fabs(enemy->velocity.x), EnemyModel::PATROL_MAX_SPEED);
        // The index changes on arrival, so the enemy must then be at the waypoint it has just
        // finished with: at x 8.5 when it turns to waypoint 0, at 2.5 when it turns to waypoint 1.
        if (enemy->patrolWaypointIndex != waypoints.back()) {
            waypoints.push_back(enemy->patrolWaypointIndex);
            const float waypointX = waypoints.back() == 0 ? 8.5f : 2.5f;
            EXPECT_NEAR(enemy->position.x, waypointX, 0.25f);
        }
    }
    EXPECT_GT(furthest, 8.25f);
    // 1000 steps at about 250 a leg leave room for three turns, with the fourth leg still under
    // way at the end.
    EXPECT_EQ(waypoints, (std::vector<size_t>{1, 0, 1, 0}));
    EXPECT_EQ(enemy->aiState, AI_STATE_PATROL);
    EXPECT_FALSE(enemy->atRest());
}

TEST(EnemyModelTest, SingleWaypointAtTheStartStandsStill) {
    EnemyTestRoom room = EnemyTestRoom::open(8, 8);
    EnemyModel* enemy =
        room.add(makeEnemy(room, {3.5f, 3.5f}, CompassDirection::SOUTH, {{3.6f, 3.4f}}));
    // The waypoint (3.6, 3.4) is in the same tile as the start, so there is no path to walk and
    // the enemy does not shuffle to the exact point.
    EXPECT_TRUE(enemy->path.empty());
    room.steps(300);
    EXPECT_EQ(enemy->position, (Vector2f{3.5f, 3.5f}));
    EXPECT_EQ(enemy->facing, CompassDirection::SOUTH);
    EXPECT_EQ(enemy->aiState, AI_STATE_PATROL);
}

TEST(EnemyModelTest, ChasesThenSearchesThenReturnsToItsPatrol) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 8);
    auto* enemy =
        room.add(EnemyBerserkerModel::create(room.room.get(), 0, CompassDirection::EAST,
                                             {2.5f, 2.5f}, {}, Route{{2.5f, 2.5f}, {2.5f, 5.5f}}));
    PlayerModel* player = placePlayer(room, {7.5f, 3.5f});
    room.steps(15);  // the first AI tick sees the player
    ASSERT_EQ(enemy->aiState, AI_STATE_CHASE);
    EXPECT_EQ(enemy->path.back(), room.tileIndex(7, 3));
    // The path planned at the last sighting stays, so the enemy still walks to where the player
    // was.
    room.room->removeObject(player);  // the player vanishes

    int steps = 0;
    // The bound keeps a chase that never ends from hanging the test; the state check after the
    // loop then fails.
    while (enemy->aiState == AI_STATE_CHASE && steps < 1000) {
        room.step();
        steps++;
    }
    ASSERT_EQ(enemy->aiState, AI_STATE_SEARCH);
    EXPECT_NEAR(enemy->position.x, 7.5f, 0.25f);
    EXPECT_NEAR(enemy->position.y, 3.5f, 0.25f);
    EXPECT_EQ(enemy->moveX, 0);
    EXPECT_EQ(enemy->moveY, 0);

    // The search lasts 240 steps, 16 AI ticks. One step short of that it must still be searching.
    room.steps(239);
    EXPECT_EQ(enemy->aiState, AI_STATE_SEARCH);
    room.step();
    EXPECT_EQ(enemy->aiState, AI_STATE_PATROL);
    EXPECT_EQ(enemy->maxSpeed, EnemyModel::PATROL_MAX_SPEED);
    // It plans the way back to the waypoint it was walking to.
    EXPECT_EQ(enemy->patrolWaypointIndex, 1u);
    ASSERT_FALSE(enemy->path.empty());
    EXPECT_EQ(enemy->path.back(), room.tileIndex(2, 5));
}

TEST(EnemyModelTest, HitWhilePatrollingTurnsStandsAndReturnsAfterSevenTicks) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 6);
    EnemyModel* enemy = room.add(
        makeEnemy(room, {2.5f, 2.5f}, CompassDirection::EAST, {{2.5f, 2.5f}, {8.5f, 2.5f}}));
    room.steps(30);  // walking east, right after an AI tick
    ASSERT_GT(enemy->velocity.x, 0.0f);
    // Starting right after a tick makes the ticks below fall on exact multiples of 15 steps.
    ASSERT_EQ(enemy->aiTimer, EnemyModel::AI_INTERVAL);

    enemy->takeDamage(1, CompassDirection::NORTHWEST);
    EXPECT_EQ(enemy->aiState, AI_STATE_ALERTED);
    EXPECT_EQ(enemy->alertTimer, 100);
    EXPECT_EQ(enemy->facing, CompassDirection::NORTHWEST);
    EXPECT_FALSE(enemy->atRest());
    // The alert runs for 100 steps but is only looked at on AI ticks. The sixth comes after 90
    // steps, too early; the seventh, after 105, sends the enemy back to its patrol.
    room.steps(6 * 15);
    EXPECT_EQ(enemy->aiState, AI_STATE_ALERTED);
    EXPECT_EQ(enemy->velocity, (Vector2f{0.0f, 0.0f}));
    EXPECT_EQ(enemy->facing, CompassDirection::NORTHWEST);
    room.steps(15);
    EXPECT_EQ(enemy->aiState, AI_STATE_PATROL);
    room.steps(30);
    EXPECT_GT(enemy->velocity.x, 0.0f);
}

TEST(EnemyModelTest, HitWhileChasingKeepsChasing) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 6);
    EnemyModel* enemy = room.add(makeEnemy(room, {2.5f, 2.5f}, CompassDirection::EAST));
    // There is no player in the room, so it is the state alone that keeps the blow from putting
    // the enemy on alert.
    enemy->setAIState(AI_STATE_CHASE);
    enemy->takeDamage(1, CompassDirection::WEST);
    EXPECT_EQ(enemy->aiState, AI_STATE_CHASE);
    EXPECT_EQ(enemy->facing, CompassDirection::WEST);
}

TEST(EnemyModelTest, DamageSetsTheTimersAndReportsHitOrDeath) {
    EnemyTestRoom room = EnemyTestRoom::open(8, 8);
    EnemyModel* enemy = room.add(makeEnemy(room, {3.5f, 3.5f}, CompassDirection::NORTH, {}, {}, 4));
    EventLog log;
    log.listen(*enemy);

    // Zero damage still turns the enemy, starts both timers and reports a hit, so a blow that does
    // nothing can be shown as one.
    enemy->takeDamage(0, CompassDirection::EAST);  // harmless, but still a hit
    EXPECT_TRUE(enemy->lastHitHarmless);
    EXPECT_EQ(enemy->health, 4);
    EXPECT_EQ(enemy->invulnerableTimer, 15);
    EXPECT_EQ(enemy->hitTimer, 20);
    EXPECT_EQ(enemy->facing, CompassDirection::EAST);

    // The invulnerable timer is running, yet the damage counts: takeDamage does not look at it.
    // Blows are held off earlier, in wouldCollide.
    enemy->takeDamage(3, CompassDirection::SOUTH);
    EXPECT_FALSE(enemy->lastHitHarmless);
    EXPECT_EQ(enemy->health, 1);
    EXPECT_FALSE(enemy->markedForRemoval);

    enemy->takeDamage(1, CompassDirection::SOUTH);  // 0 health is dead
    EXPECT_TRUE(enemy->markedForRemoval);
    // The blow that kills reports a death and no hit besides, so a listener must register for both
    // to learn of every blow.
    EXPECT_EQ(log.events, (std::vector<Atom>{ENEMY_EVENT_HIT, ENEMY_EVENT_HIT, ENEMY_EVENT_DEATH}));
    EXPECT_EQ(log.damages, (std::vector<int32_t>{0, 3, 1}));
    // A living enemy would meet this player; one marked for removal meets nothing while it waits
    // to leave the room.
    EXPECT_FALSE(enemy->wouldCollide(*placePlayer(room, {6.5f, 6.5f})));
}

TEST(EnemyModelTest, DropsItsLootWhereItDies) {
    EnemyTestRoom room = EnemyTestRoom::open(8, 8);
    EnemyModel* enemy =
        room.add(makeEnemy(room, {3.25f, 4.75f}, CompassDirection::NORTH, {},
                           {{INVENTORY_ITEM_HEAL_POWERUP, 1}, {INVENTORY_ITEM_KEY, 3}}, 2));
    enemy->takeDamage(5, CompassDirection::NORTH);
    // The loot is added at the moment of death, while the enemy is still in the room: one enemy
    // and two items, in the order of the inventory.
    ASSERT_EQ(room.room->objectCount(), 3u);
    auto* heal = dynamic_cast<HealPowerupModel*>(room.room->objectAtIndex(1));
    auto* key = dynamic_cast<DungeonKeyModel*>(room.room->objectAtIndex(2));
    ASSERT_NE(heal, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(heal->rank, 1);
    EXPECT_EQ(heal->amount, 10);
    EXPECT_EQ(heal->position, (Vector2f{3.25f, 4.75f}));
    // The second number of an inventory item depends on its kind: a rank for the heal, a key id
    // for the key.
    EXPECT_EQ(key->keyId, 3);
    EXPECT_EQ(key->position, (Vector2f{3.25f, 4.75f}));
    room.step();  // the enemy leaves the room, its loot stays
    EXPECT_EQ(room.room->objectCount(), 2u);
}

TEST(EnemyModelTest, MeetsCreaturesDoorsExitsAndOnlyThePlayersAttacks) {
    EnemyTestRoom room = EnemyTestRoom::open(8, 8);
    EnemyModel* enemy = room.add(makeEnemy(room, {3.5f, 3.5f}, CompassDirection::NORTH));
    PlayerModel* player = placePlayer(room, {5.5f, 5.5f});
    DungeonRoomStateModel* r = room.room.get();
    // The true or false in these calls tells whose attack it is: true for an enemy's, which other
    // enemies ignore. The objects are not added to the room, so these locals must outlive the
    // cases that point at them.
    auto playerSwing = SwordSwingModel::create(r, player, false, 1, 20, 0.1f, 0.5f, 2.0f, 0.5f);
    auto enemySwing = SwordSwingModel::create(r, enemy, true, 1, 20, 0.1f, 0.5f, 2.0f, 0.5f);
    auto playerShot = ProjectileModel::create(r, false, 1, {1, 1}, {1, 0}, 0.1f, 5, 0.1f);
    auto enemyShot = ProjectileModel::create(r, true, 1, {1, 1}, {1, 0}, 0.1f, 5, 0.1f);
    auto other = makeEnemy(room, {1.5f, 1.5f}, CompassDirection::NORTH);
    auto door = DungeonDoorModel::create(r, 0, Rect4f{0, 1, 0, 1});
    auto exit = RoomExitModel::create(r, Atom::fromString("north"), Rect4f{0, 1, 0, 1});
    auto heal = HealPowerupModel::create(r, 0, {1, 1});
    auto key = DungeonKeyModel::create(r, 0, {1, 1});
    auto stairs = StaircaseModel::create(r, true, {1, 1});

    struct Case {
        const GameObjectModel* other;
        bool met;
        bool metWhileInvulnerable;
    };
    const Case cases[] = {
        {player, true, true},
        {other.get(), true, true},
        {door.get(), true, true},
        {exit.get(), true, true},
        {playerSwing.get(), true, false},
        {enemySwing.get(), false, false},
        {playerShot.get(), true, false},
        {enemyShot.get(), false, false},
        {heal.get(), false, false},
        {key.get(), false, false},
        {stairs.get(), false, false},
    };
    for (const Case& c : cases) {
        enemy->invulnerableTimer = 0;
        EXPECT_EQ(enemy->wouldCollide(*c.other), c.met) << "type " << c.other->type;
        // A non-zero timer shuts out attacks but not bodies, doors or exits, so an enemy just hit
        // cannot pass through them.
        enemy->invulnerableTimer = 3;
        EXPECT_EQ(enemy->wouldCollide(*c.other), c.metWhileInvulnerable)
            << "type " << c.other->type;
    }
}

TEST(EnemyModelTest, BlowsKnockBackByResistanceAndTurnTheEnemyToTheAttacker) {
    EnemyTestRoom room = EnemyTestRoom::open(8, 8);
    DungeonRoomStateModel* r = room.room.get();
    PlayerModel* player = placePlayer(room, {1.5f, 3.5f});
    // A rank-2 berserker shrugs off 3/8 of every knock-back.
    auto* enemy =
        room.add(EnemyBerserkerModel::create(r, 2, CompassDirection::NORTH, {3.5f, 3.5f}, {}, {}));
    // An old velocity that must be gone afterwards: the knock-back replaces it and is not added to
    // it.
    enemy->velocity = {0.01f, 0.02f};

    auto swing = SwordSwingModel::create(r, player, false, 2, 25, 0.25f, 0.5f, 2.25f, 0.5f);
    CollisionRecord fromWest{
        0.0f, 0.0f, {1.0f, 0.0f}};  // the blade's normal: the swinger faces east
    enemy->collisionInternal(swing.get(), fromWest, 1.0f);
    // Of a push of 0.25 the enemy keeps 5/8, which is 0.15625. The 2 points of damage are not
    // reduced by the resistance.
    EXPECT_EQ(enemy->velocity, (Vector2f{0.25f * 0.625f, 0.0f}));
    EXPECT_EQ(enemy->health, 43);
    EXPECT_EQ(enemy->facing, CompassDirection::WEST);

    auto shot =
        ProjectileModel::create(r, false, 3, {3.5f, 1.0f}, {0.0f, 1.0f}, 0.1f, 7.0f, 0.0625f);
    // Here the normal points back towards the shot's origin, whereas the blade's normal above
    // points away from the swinger. Turning to the attacker has to treat the two differently.
    CollisionRecord fromBelow{0.0f, 0.0f, {0.0f, -1.0f}};
    enemy->collisionInternal(shot.get(), fromBelow, 1.0f);
    EXPECT_EQ(enemy->velocity, (Vector2f{0.0f, 0.0625f * 0.625f}));
    EXPECT_EQ(enemy->health, 40);
    EXPECT_EQ(enemy->facing, CompassDirection::SOUTH);  // where the shot came from

    // A room exit is a wall for enemies: the velocity into it goes, the rest stays.
    auto exit = RoomExitModel::create(r, Atom::fromString("east"), Rect4f{4, 5, 0, 8});
    enemy->velocity = {0.02f, 0.01f};
    // The normal (1, 0) points into the exit, so the 0.02 along x is removed and the 0.01 along y
    // lets the enemy slide past.
    enemy->collisionInternal(exit.get(), CollisionRecord{0.0f, 1.0f, {1.0f, 0.0f}}, 1.0f);
    EXPECT_EQ(enemy->velocity, (Vector2f{0.0f, 0.01f}));
    EXPECT_EQ(enemy->health, 40);
}

TEST(EnemyModelTest, ADashingSpeedsterHurtsAndPushesAway) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 8);
    DungeonRoomStateModel* r = room.room.get();
    auto speedster = PlayerSpeedsterModel::create(r, CompassDirection::EAST, {2.5f, 3.5f});
    // The enemy stands east of the speedster, so the contact normal it receives points west.
    const CollisionRecord contact{0.0f, 0.875f, {-1.0f, 0.0f}};
    struct Case {
        int32_t rank;
        float expectedVelocityX;
    };
    // Along the normal the enemy ends up moving away at the dash push (0.125), less the share
    // of it that a rank-2 berserker resists.
    for (const Case& c : {Case{0, 0.125f}, Case{2, 0.125f * 0.625f + 0.16125f * 0.375f}}) {
        auto* enemy = room.add(
            EnemyBerserkerModel::create(r, c.rank, CompassDirection::NORTH, {3.5f, 3.5f}, {}, {}));
        const int32_t health = enemy->health;
        enemy->velocity = {0.01f, 0.005f};
        // The speedster is shared by both cases, so the dash of the first must be undone before
        // the contact without a dash can be tested.
        speedster->velocity = {0.0f, 0.0f};
        speedster->dashDamage = 0;
        enemy->collisionInternal(speedster.get(), contact, 1.0f);  // not dashing: no harm
        EXPECT_EQ(enemy->health, health);

        // Cleared because the first case has already attacked with this speedster.
        speedster->attackTimer = 0;
        speedster->startAttack();
        ASSERT_EQ(speedster->dashDamage, 3);
        // Set again so that the earlier contact has no part in the result.
        enemy->velocity = {0.01f, 0.005f};
        enemy->collisionInternal(speedster.get(), contact, 1.0f);
        EXPECT_EQ(enemy->health, health - 3);
        EXPECT_NEAR(enemy->velocity.x, c.expectedVelocityX, 1e-6f) << "rank " << c.rank;
        // The push works along the normal only, so motion across it is kept.
        EXPECT_EQ(enemy->velocity.y, 0.005f);
        EXPECT_EQ(enemy->facing, CompassDirection::WEST);
    }
}

TEST(EnemyModelTest, APlayersSwingKillsAndTheLootLiesWhereTheEnemyDied) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 8);
    DungeonRoomStateModel* r = room.room.get();
    EnemyModel* enemy = room.add(makeEnemy(room, {5.0f, 3.5f}, CompassDirection::WEST, {},
                                           {{INVENTORY_ITEM_HEAL_POWERUP, 2}}, 2));
    struct Death {
        Vector2f position;
        int count = 0;
        static bool record(Atom, void* data, void* context) {
            auto* death = static_cast<Death*>(context);
            // The position is copied during the event, since the enemy is gone from the room by
            // the time the test compares it.
            death->position = static_cast<EnemyEventData*>(data)->enemy->position;
            death->count++;
            return false;
        }
    } death;
    enemy->eventDispatcher.registerForEvent(ENEMY_EVENT_DEATH, &Death::record, &death);
    auto* player = room.add(PlayerBerserkerModel::create(r, CompassDirection::EAST, {3.5f, 3.5f}));
    player->lastPosition = player->position;
    player->startAttack();
    // The swing, the death and the removal all happen within these steps. The enemy pointer must
    // not be used after them.
    room.steps(30);
    ASSERT_EQ(death.count, 1);
    EXPECT_TRUE(room.all<EnemyModel>(GAME_OBJECT_TYPE_ENEMY).empty());
    const auto loot = room.all<HealPowerupModel>(GAME_OBJECT_TYPE_HEAL_POWERUP);
    ASSERT_EQ(loot.size(), 1u);
    // Compared with the recorded place and not the starting one, so the check holds even if the
    // enemy moved before it died.
    EXPECT_EQ(loot[0]->position, death.position);
    // Rank 2 heals 20, twice the 10 of rank 1 in the loot test above.
    EXPECT_EQ(loot[0]->amount, 20);
}

TEST(EnemyModelTest, SoftResetRestoresTheEnemyAsPlaced) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 8);
    auto* enemy = room.add(EnemyBerserkerModel::create(room.room.get(), 1, CompassDirection::SOUTH,
                                                       {2.5f, 2.5f}, Items{{INVENTORY_ITEM_KEY, 2}},
                                                       Route{{2.5f, 2.5f}, {8.5f, 2.5f}}));
    // Taken before the first step, this copy keeps the state as placed, to measure the reset
    // against.
    const std::unique_ptr<GameObjectModel> copied = enemy->copy();
    const EnemyBerserkerModel& fresh = static_cast<const EnemyBerserkerModel&>(*copied);
    placePlayer(room, {7.5f, 2.5f});
    room.steps(100);  // spotted, chasing or attacking
    enemy->takeDamage(3, CompassDirection::NORTH);
    // Guards the test itself: if the enemy had not changed, the reset would have nothing to
    // restore and the checks below would prove little.
    ASSERT_NE(enemy->aiState, AI_STATE_PATROL);
    ASSERT_NE(enemy->position, fresh.position);

    enemy->softReset();
    EXPECT_EQ(enemy->position, fresh.startPosition);
    EXPECT_EQ(enemy->facing, CompassDirection::SOUTH);
    EXPECT_EQ(enemy->velocity, (Vector2f{0.0f, 0.0f}));
    EXPECT_EQ(enemy->health, 14);
    EXPECT_EQ(enemy->invulnerableTimer, 0);
    EXPECT_EQ(enemy->hitTimer, 0);
    // A full interval, so the enemy thinks 15 steps after the reset and not at once.
    EXPECT_EQ(enemy->aiTimer, 15);
    EXPECT_FALSE(enemy->playerInSight);
    EXPECT_EQ(enemy->aiState, AI_STATE_PATROL);
    EXPECT_EQ(enemy->maxSpeed, EnemyModel::PATROL_MAX_SPEED);
    EXPECT_EQ(enemy->patrolWaypointIndex, fresh.patrolWaypointIndex);
    // The path must match too, or the enemy would set out on its patrol along the remains of a
    // chase.
    EXPECT_EQ(enemy->path, fresh.path);
    EXPECT_EQ(enemy->rank, 1);
    EXPECT_EQ(enemy->inventory->items, fresh.inventory->items);
}

TEST(EnemyModelTest, CopiesAreDeepAndHaveNoListeners) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 8);
    EnemyModel* enemy = room.add(makeEnemy(room, {2.5f, 2.5f}, CompassDirection::EAST,
                                           {{8.5f, 2.5f}}, {{INVENTORY_ITEM_KEY, 4}}));
    EventLog log;
    log.listen(*enemy);
    // Stops the enemy on its way and between two AI ticks, so that the path, velocity and timer to
    // be copied are not just their starting values.
    room.steps(40);
    std::unique_ptr<GameObjectModel> copied = enemy->copy();
    auto* copy = static_cast<EnemyModel*>(copied.get());
    EXPECT_EQ(copy->type, GAME_OBJECT_TYPE_ENEMY);
    EXPECT_EQ(copy->position, enemy->position);
    EXPECT_EQ(copy->velocity, enemy->velocity);
    EXPECT_EQ(copy->path, enemy->path);
    EXPECT_EQ(copy->pathPosition, enemy->pathPosition);
    EXPECT_EQ(copy->aiTimer, enemy->aiTimer);
    EXPECT_EQ(copy->maxSpeed, enemy->maxSpeed);
    // A copy that kept the registration would report its own hits to the original's log.
    EXPECT_EQ(copy->eventDispatcher.registrationCount(), 0u);
    // Different objects with equal contents: with a shared inventory, a change to one enemy's
    // items would show in the other.
    EXPECT_NE(copy->inventory.get(), enemy->inventory.get());
    EXPECT_EQ(copy->inventory->items, enemy->inventory->items);

    // The two go on identically.
    for (int i = 0; i < 100; i++) {
        // Both are updated by hand, because the copy is not in the room and a room step would
        // leave it behind.
        enemy->update();
        copy->update();
    }
    EXPECT_EQ(copy->position, enemy->position);
}

// Two runs of the same room from the same start end in bit-identical enemies.
TEST(EnemyModelTest, RoomsWithEnemiesStepDeterministically) {
    // Builds the room and all in it anew on each call, so the second run can inherit nothing from
    // the first.
    auto run = [] {
        EnemyTestRoom room({
            "################",
            "#..............#",
            "#..##......##..#",
            "#..............#",
            "#......##......#",
            "#..............#",
            "#..##......##..#",
            "#..............#",
            "################",
        });
        DungeonRoomStateModel* r = room.room.get();
        room.add(EnemyBerserkerModel::create(r, 1, CompassDirection::WEST, {13.5f, 1.5f}, {},
                                             Route{{13.5f, 1.5f}, {13.5f, 7.5f}}));
        room.add(EnemyRangerModel::create(r, 2, CompassDirection::SOUTH, {7.5f, 7.5f}, {}, {}));
        room.add(EnemyWardenModel::create(r, 1, CompassDirection::EAST, {2.5f, 4.5f}, {}, {}));
        PlayerModel* player = placePlayer(room, {8.5f, 1.5f});
        player->health = player->maxHealth = 1000000;  // takes the blows and runs on
        for (int i = 0; i < 900; i++) {
            // The player runs back and forth along the bottom row.
            if (i % 240 == 0) {
                // The old direction is dropped first, so the player is not asked to go both ways.
                // Changes come at steps 0, 240, 480 and 720, starting to the left.
                player->stopMoving();
                (i / 240) % 2 == 0 ? player->startMovingLeft() : player->startMovingRight();
            }
            room.step();
        }
        std::vector<float> state;
        for (EnemyModel* enemy : room.all<EnemyModel>(GAME_OBJECT_TYPE_ENEMY)) {
            state.insert(state.end(), {enemy->position.x, enemy->position.y, enemy->velocity.x,
                                       enemy->velocity.y, static_cast<float>(enemy->health),
                                       static_cast<float>(enemy->aiState)});
        }
        state.push_back(static_cast<float>(room.room->objectCount()));
        // Must stay the last entry, as the final check reads it through back(). A float holds
        // whole numbers of this size exactly, so the loss of a single point would show.
        state.push_back(static_cast<float>(player->health));
        return state;
    };
    const std::vector<float> first = run();
    // Compares the floats exactly, without a tolerance: the smallest drift between the runs is a
    // failure.
    EXPECT_EQ(first, run());
    // Six numbers for each of three enemies and two for the room, 20 in all, which also shows that
    // no enemy was lost on the way.
    EXPECT_EQ(first.size(), 3u * 6u + 2u);
    EXPECT_LT(first.back(), 1000000.0f);  // the enemies did fight
}

}  // namespace
