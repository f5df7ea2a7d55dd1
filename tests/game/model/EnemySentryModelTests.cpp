/*
 * Runs a sentry through a walled-in simulation step by step and checks its state at exact step
 * counts. The first test has no player in the room, so only the turning beat acts; the second adds
 * a player to draw fire, then moves it away. The room owns what is added, and the tests keep plain
 * pointers to it.
 */
#include "game/model/EnemySentryModel.h"

#include <gtest/gtest.h>

#include "game/model/PlayerModel.h"
#include "game/model/ProjectileModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

constexpr int32_t UNTOUCHABLE = 1000000;

TEST(EnemySentryModelTest, TurnsClockwiseAtItsBeatWhateverHitsItAndKeepsItsPost) {
    EnemyTestRoom room = EnemyTestRoom::open(10, 10);
    const Vector2f post{5.5f, 5.5f};
    const Vector2f route[] = {{1.5f, 1.5f}, {8.5f, 8.5f}};
    auto* sentry = room.add(
        EnemySentryModel::create(room.room.get(), 0, CompassDirection::NORTH, post, {}, route));
    EXPECT_EQ(sentry->health, 3);
    // The beat is 40 steps: nothing changes through step 39, and step 40 turns it by 45 degrees.
    room.steps(39);
    EXPECT_EQ(sentry->facing, CompassDirection::NORTH);
    room.step();
    EXPECT_EQ(sentry->facing, CompassDirection::NORTHEAST);
    sentry->takeDamage(1, CompassDirection::SOUTH);
    EXPECT_EQ(sentry->facing, CompassDirection::NORTHEAST);
    room.steps(40);
    EXPECT_EQ(sentry->facing, CompassDirection::EAST);
    // Six more beats of 40 steps take it from east through south and west back to north.
    room.steps(240);
    EXPECT_EQ(sentry->facing, CompassDirection::NORTH);
    EXPECT_EQ(sentry->position, post);  // the route is ignored
    EXPECT_TRUE(sentry->patrolRoute.empty());
}

TEST(EnemySentryModelTest, FiresAlongItsFacingWhileItSeesThePlayer) {
    EnemyTestRoom room = EnemyTestRoom::open(24, 12);
    auto* sentry = room.add(EnemySentryModel::create(room.room.get(), 1, CompassDirection::NORTH,
                                                     {5.5f, 5.5f}, {}, {}));
    // North-east-by-north of it: in sight, but off its line of fire.
    auto* player =
        room.add(PlayerModel::create(room.room.get(), CompassDirection::SOUTH, {7.5f, 9.5f}));
    player->lastPosition = player->position;
    player->invulnerableTimer = UNTOUCHABLE;
    room.steps(15);
    ASSERT_EQ(sentry->aiState, AI_STATE_ATTACK);
    auto shots = room.all<ProjectileModel>(GAME_OBJECT_TYPE_PROJECTILE);
    ASSERT_EQ(shots.size(), 1u);
    // The player is 2 right and 4 up, yet the shot goes straight up: aim follows facing.
    EXPECT_EQ(shots[0]->direction, (Vector2f{0.0f, 1.0f}));
    EXPECT_EQ(shots[0]->damage, 3);
    EXPECT_EQ(shots[0]->speed, 0.1125f);
    EXPECT_TRUE(shots[0]->hurtsPlayer);
    // At 0.1125 a step the first shot has not yet crossed the room, so both are counted.
    room.steps(24);
    EXPECT_EQ(room.all<ProjectileModel>(GAME_OBJECT_TYPE_PROJECTILE).size(), 2u);

    // Out of sight, it holds its fire.
    player->position = player->lastPosition = {21.5f, 5.5f};
    room.steps(200);
    EXPECT_EQ(sentry->aiState, AI_STATE_PATROL);
    EXPECT_TRUE(room.all<ProjectileModel>(GAME_OBJECT_TYPE_PROJECTILE).empty());
    EXPECT_EQ(player->health, PlayerModel::STARTING_HEALTH);
}

}  // namespace
