// The second and third bosses: the Bulwark and the Gyre.
#include <gtest/gtest.h>

#include "game/model/EnemyCatalog.h"
#include "game/model/EnemySecondBossModel.h"
#include "game/model/EnemyThirdBossModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

// Far above the few hundred steps the longer test runs, so a timer set to it is still running when
// the test ends.
constexpr int32_t UNTOUCHABLE = 1000000;

// Puts a player in the room for a boss to notice. The room owns the player and the returned
// pointer only borrows it. The long timer keeps the boss's attacks from wearing the player down or
// ending the test early.
PlayerModel* addPlayer(EnemyTestRoom& room, Vector2f at) {
    auto* player = room.add(PlayerModel::create(room.room.get(), CompassDirection::SOUTH, at));
    // Without this the first step could sweep the player from some other place to where it was
    // put.
    player->lastPosition = player->position;
    player->invulnerableTimer = UNTOUCHABLE;
    return player;
}

TEST(EnemySecondBossModelTest, OnlyBlowsFromTheSideOrBehindHurtAndByOneAndItDoesNotTurn) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 12);
    auto* boss = room.add(EnemySecondBossModel::create(room.room.get(), 1, CompassDirection::NORTH,
                                                       {5.5f, 5.5f}, {}, {}));
    EXPECT_EQ(boss->health, 6);
    EXPECT_EQ(boss->radius, 0.5f);
    // The direction names the side the blow comes from. Northwest is one step off the north the
    // boss faces, so the shield still takes it and all 9 points are lost.
    boss->takeDamage(9, CompassDirection::NORTHWEST);
    EXPECT_EQ(boss->health, 6);
    EXPECT_TRUE(boss->lastHitHarmless);
    EXPECT_TRUE(boss->roused);  // a blow rouses it, seen or not
    // Cleared so that the 30 read at the end can only come from the second blow.
    boss->invulnerableTimer = 0;
    boss->takeDamage(9, CompassDirection::SOUTH);
    EXPECT_EQ(boss->health, 5);
    EXPECT_EQ(boss->facing, CompassDirection::NORTH);
    EXPECT_EQ(boss->invulnerableTimer, 30);
}

TEST(EnemySecondBossModelTest, OnceRousedItTracksThePlayerTurnsSlowlyAndSwingsWithItsShieldDown) {
    EnemyTestRoom room = EnemyTestRoom::open(14, 14);
    auto* boss = room.add(EnemySecondBossModel::create(room.room.get(), 0, CompassDirection::NORTH,
                                                       {6.5f, 6.5f}, {}, {}));
    PlayerModel* player = addPlayer(room, {6.5f, 11.5f});
    room.steps(15);
    ASSERT_TRUE(boss->roused);
    // Behind it now, the player is still known; the boss turns a step each 22 steps.
    player->position = player->lastPosition = {6.5f, 1.5f};
    room.steps(16);
    EXPECT_EQ(boss->lastSeenPlayerPosition, player->position);
    EXPECT_EQ(boss->facing, CompassDirection::NORTHEAST);
    // 66 steps are three turns of 22: northeast to east, to southeast, to south.
    room.steps(66);
    EXPECT_EQ(boss->facing, CompassDirection::SOUTH);
    EXPECT_LT(boss->position.y, 6.5f);  // walking at the player

    // Within reach and facing the player: the great sword, and the shield stays down.
    player->position = player->lastPosition = {boss->position.x, boss->position.y - 2.0f};
    // The player is now 2 tiles south, inside the sword's reach of 2.75, and the boss already
    // faces south, so no turn delays the swing.
    room.steps(2);
    const auto swings = room.all<SwordSwingModel>(GAME_OBJECT_TYPE_SWORD_SWING);
    ASSERT_EQ(swings.size(), 1u);
    EXPECT_EQ(swings[0]->damage, 5);
    EXPECT_EQ(swings[0]->reach, 2.75f);
    EXPECT_TRUE(boss->vulnerable());
    // This blow comes from the front, which the shield would stop at other times. It costs a point
    // because the swing is still under way.
    boss->takeDamage(1, CompassDirection::SOUTH);
    EXPECT_EQ(boss->health, 3);
    room.steps(140);
    EXPECT_FALSE(boss->vulnerable());
    EXPECT_TRUE(boss->blocks(CompassDirection::SOUTH));
}

TEST(EnemyThirdBossModelTest, FiresFourTurningLinesThenOverheatsAndOnlyThenCanBeHurt) {
    EnemyTestRoom room = EnemyTestRoom::open(16, 16);
    auto* boss = room.add(EnemyThirdBossModel::create(room.room.get(), 0, CompassDirection::NORTH,
                                                      {8.5f, 8.5f}, {}, {}));
    EXPECT_EQ(describeEnemyType(boss->enemyType).name, std::string("the Gyre"));
    EXPECT_TRUE(describeEnemyType(boss->enemyType).boss);
    addPlayer(room, {10.5f, 13.5f});
    room.steps(15);
    ASSERT_TRUE(boss->roused);
    room.steps(30);
    auto shots = room.all<ProjectileModel>(GAME_OBJECT_TYPE_PROJECTILE);
    ASSERT_EQ(shots.size(), 4u);
    // North, east, south and west, in the order the shots were added to the room. The loop pairs
    // them by index, so a change in firing order fails here too.
    const Vector2f lines[4] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_NEAR(shots[i]->direction.x, lines[i].x, 1e-6f);
        EXPECT_NEAR(shots[i]->direction.y, lines[i].y, 1e-6f);
        EXPECT_EQ(shots[i]->damage, 3);
    }
    boss->takeDamage(5, CompassDirection::EAST);
    EXPECT_EQ(boss->health, 4);
    EXPECT_TRUE(boss->lastHitHarmless);
    EXPECT_EQ(boss->facing, CompassDirection::NORTH);
    room.steps(6);  // 36 steps after rousing the lines turn
    EXPECT_EQ(boss->facing, CompassDirection::NORTHEAST);

    // 20 volleys 16 steps apart, then the overheat.
    room.steps(19 * 16 - 8);
    // 30 + 6 + 296 = 332 steps after the check for rousing it is still closed to blows; the next
    // step opens it.
    EXPECT_FALSE(boss->vulnerable());
    room.step();
    EXPECT_TRUE(boss->vulnerable());
    const CompassDirection facing = boss->facing;
    room.steps(100);
    EXPECT_EQ(boss->facing, facing);  // silent and still
    boss->invulnerableTimer = 0;
    boss->takeDamage(5, CompassDirection::EAST);
    EXPECT_EQ(boss->health, 3);
    // 100 steps have passed since the overheat began, so this reaches 179 and the step after it
    // ends the overheat at 180.
    room.steps(79);
    EXPECT_TRUE(boss->vulnerable());
    room.step();
    EXPECT_FALSE(boss->vulnerable());
    EXPECT_EQ(boss->volleysLeft, 20);
}

}  // namespace
