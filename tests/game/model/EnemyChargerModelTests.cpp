#include "game/model/EnemyChargerModel.h"

#include <gtest/gtest.h>

#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

// A walled hall, 16 × 9: the charger in the west facing east, the player 6 tiles east of it.
struct Hall {
    EnemyTestRoom room{{
        "################",
        "#..............#",
        "#..............#",
        "#..............#",
        "#..............#",
        "#..............#",
        "#..............#",
        "#..............#",
        "################",
    }};
    EnemyChargerModel* charger;
    PlayerModel* player;
    int rushes = 0;
    int exposures = 0;

    explicit Hall(int32_t rank = 0, Vector2f playerAt = {8.5f, 4.5f}) {
        charger = room.add(EnemyChargerModel::create(room.room.get(), rank, CompassDirection::EAST,
                                                     {2.5f, 4.5f}, {}, {}));
        player = room.add(PlayerModel::create(room.room.get(), CompassDirection::WEST, playerAt));
        player->lastPosition = player->position;
        charger->eventDispatcher.registerForEvent(ENEMY_EVENT_RUSH, &count, &rushes);
        charger->eventDispatcher.registerForEvent(ENEMY_EVENT_EXPOSED, &count, &exposures);
    }
    static bool count(Atom, void*, void* counter) {
        ++*static_cast<int*>(counter);
        return false;
    }
};

TEST(EnemyChargerModelTest, WindsUpThenRushesAndItsBodyHurtsThePlayerItMeets) {
    Hall h;
    EXPECT_EQ(h.charger->health, 5);
    h.room.steps(15);  // the first AI tick sees the player 6 tiles off
    EXPECT_EQ(h.charger->phase, EnemyChargerModel::PHASE_WINDUP);
    EXPECT_EQ(h.charger->aiState, AI_STATE_ATTACK);
    h.room.steps(46);
    EXPECT_EQ(h.rushes, 0);
    EXPECT_EQ(h.charger->velocity, (Vector2f{0.0f, 0.0f}));
    h.room.step();
    EXPECT_EQ(h.rushes, 1);
    EXPECT_EQ(h.charger->phase, EnemyChargerModel::PHASE_RUSH);
    EXPECT_EQ(h.charger->rushDirection, (Vector2f{1.0f, 0.0f}));
    EXPECT_EQ(h.charger->contactDamage(), 2);

    // 6 tiles less the two radii at 0.09375 a step: it meets the player within 60 steps.
    int steps = 0;
    while (h.player->health == PlayerModel::STARTING_HEALTH && steps < 80) {
        h.room.step();
        steps++;
    }
    EXPECT_LT(steps, 60);
    EXPECT_EQ(h.player->health, PlayerModel::STARTING_HEALTH - 2);
    EXPECT_GT(h.player->velocity.x, 0.0f);  // thrown off along the rush
    EXPECT_EQ(h.charger->phase, EnemyChargerModel::PHASE_RECOVER);
    EXPECT_EQ(h.charger->contactDamage(), 0);
    EXPECT_FALSE(h.charger->exposed());
    EXPECT_EQ(h.exposures, 0);
}

TEST(EnemyChargerModelTest, ARushIntoAWallStunsItAndStunnedItTakesDoubleDamage) {
    Hall h;
    h.room.steps(62);
    ASSERT_EQ(h.charger->phase, EnemyChargerModel::PHASE_RUSH);
    // The player steps aside; the rush keeps its line and ends in the east wall.
    h.player->position = h.player->lastPosition = {8.5f, 7.0f};
    h.room.steps(140);
    EXPECT_EQ(h.player->health, PlayerModel::STARTING_HEALTH);
    EXPECT_EQ(h.charger->phase, EnemyChargerModel::PHASE_STUNNED);
    EXPECT_TRUE(h.charger->exposed());
    EXPECT_EQ(h.exposures, 1);
    EXPECT_EQ(h.charger->velocity, (Vector2f{0.0f, 0.0f}));
    EXPECT_NEAR(h.charger->position.x, 14.5625f, 0.01f);
    EXPECT_EQ(h.charger->position.y, 4.5f);

    h.charger->takeDamage(2, CompassDirection::WEST);
    EXPECT_EQ(h.charger->health, 1);

    // A copy is stunned as well; the stun wears off, and a soft reset puts it back.
    std::unique_ptr<GameObjectModel> copy = h.charger->copy();
    EXPECT_EQ(static_cast<EnemyChargerModel&>(*copy).phase, EnemyChargerModel::PHASE_STUNNED);
    EXPECT_EQ(static_cast<EnemyChargerModel&>(*copy).phaseTimer, h.charger->phaseTimer);
    h.room.steps(150);
    EXPECT_NE(h.charger->phase, EnemyChargerModel::PHASE_STUNNED);
    h.charger->softReset();
    EXPECT_EQ(h.charger->phase, EnemyChargerModel::PHASE_READY);
    EXPECT_EQ(h.charger->position, (Vector2f{2.5f, 4.5f}));
    EXPECT_EQ(h.charger->health, 5);
    EXPECT_EQ(h.charger->deceleration, EnemyModel::PATROL_DECELERATION);
}

// A rush is a blow from the front like any other: a duelist blocking towards it takes none of it.
TEST(EnemyChargerModelTest, ADuelistBlockingTowardsTheRushTakesNothing) {
    Hall h;
    h.room.room->removeObjectAtIndex(1);
    auto* duelist = h.room.add(
        PlayerDuelistModel::create(h.room.room.get(), CompassDirection::WEST, {8.5f, 4.5f}));
    duelist->lastPosition = duelist->position;
    duelist->startSpecialAction();
    h.room.steps(140);
    EXPECT_EQ(h.charger->phase, EnemyChargerModel::PHASE_RECOVER);
    EXPECT_EQ(duelist->health, PlayerModel::STARTING_HEALTH);
    EXPECT_GT(duelist->riposteTimer, 0);
}

TEST(EnemyChargerModelTest, FollowsThePlayerDuringTheWindupAndChasesOneOutOfReach) {
    Hall near;
    near.room.steps(30);
    near.player->position = near.player->lastPosition = {8.5f, 6.5f};
    near.room.steps(32);
    ASSERT_EQ(near.charger->phase, EnemyChargerModel::PHASE_RUSH);
    EXPECT_EQ(near.charger->facing, CompassDirection::EAST);
    EXPECT_GT(near.charger->rushDirection.y, 0.0f);

    Hall far(1, {12.5f, 4.5f});
    far.charger->position = far.charger->lastPosition = {3.5f, 4.5f};
    far.charger->patrolSightDistance = 10.0f;
    far.room.steps(15);
    EXPECT_EQ(far.charger->phase, EnemyChargerModel::PHASE_READY);
    EXPECT_EQ(far.charger->aiState, AI_STATE_CHASE);
    EXPECT_EQ(far.charger->maxSpeed, 0.033203125f);
}

}  // namespace
