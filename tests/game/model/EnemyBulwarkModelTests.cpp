/*
 * Checks the shield of one boss from both sides: first with blows dealt directly, then in a
 * running room where a player makes it turn, walk and swing. The first test needs no steps, as
 * takeDamage settles the outcome at once. The second depends on exact step counts, because each
 * stage starts from the facing and position the stage before it left behind.
 */
#include "game/model/EnemyBulwarkModel.h"

#include <gtest/gtest.h>

#include <string>

#include "game/model/SwordSwingModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

TEST(EnemyBulwarkModelTest, OnlyBlowsFromTheSideOrBehindHurtAndByOneAndItDoesNotTurn) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 12);
    auto* boss = room.add(EnemyBulwarkModel::create(room.room.get(), 1, CompassDirection::NORTH,
                                                    {5.5f, 5.5f}, {}, {}));
    EXPECT_EQ(boss->health, 6);
    EXPECT_EQ(boss->radius, 0.5f);
    boss->takeDamage(9, CompassDirection::NORTHWEST);
    EXPECT_EQ(boss->health, 6);
    EXPECT_TRUE(boss->lastHitHarmless);
    EXPECT_TRUE(boss->roused);  // a blow rouses it, seen or not
    boss->invulnerableTimer = 0;
    // Facing north, the boss is struck from straight behind. The blow is cut from 9 points to 1,
    // so health goes from 6 to 5.
    boss->takeDamage(9, CompassDirection::SOUTH);
    EXPECT_EQ(boss->health, 5);
    EXPECT_EQ(boss->facing, CompassDirection::NORTH);
    EXPECT_EQ(boss->invulnerableTimer, 30);
}

TEST(EnemyBulwarkModelTest, OnceRousedItTracksThePlayerTurnsSlowlyAndSwingsWithItsShieldDown) {
    EnemyTestRoom room = EnemyTestRoom::open(14, 14);
    auto* boss = room.add(EnemyBulwarkModel::create(room.room.get(), 0, CompassDirection::NORTH,
                                                    {6.5f, 6.5f}, {}, {}));
    PlayerModel* player = room.addUntouchablePlayer({6.5f, 11.5f});
    room.steps(15);
    ASSERT_TRUE(boss->roused);
    // Behind it now, the player is still known; the boss turns a step each 22 steps.
    player->position = player->lastPosition = {6.5f, 1.5f};
    room.steps(16);
    EXPECT_EQ(boss->lastSeenPlayerPosition, player->position);
    EXPECT_EQ(boss->facing, CompassDirection::NORTHEAST);
    room.steps(66);
    EXPECT_EQ(boss->facing, CompassDirection::SOUTH);
    EXPECT_LT(boss->position.y, 6.5f);  // walking at the player

    // Within reach and facing the player: the great sword, and the shield stays down.
    player->position = player->lastPosition = {boss->position.x, boss->position.y - 2.0f};
    room.steps(2);
    const auto swings = room.all<SwordSwingModel>(GAME_OBJECT_TYPE_SWORD_SWING);
    ASSERT_EQ(swings.size(), 1u);
    EXPECT_EQ(swings[0]->damage, 5);
    EXPECT_EQ(swings[0]->reach, 2.75f);
    EXPECT_TRUE(boss->vulnerable());
    boss->takeDamage(1, CompassDirection::SOUTH);
    EXPECT_EQ(boss->health, 3);
    // Long enough for the swing to end and the shield to come up again on the side the boss still
    // faces.
    room.steps(140);
    EXPECT_FALSE(boss->vulnerable());
    EXPECT_TRUE(boss->blocks(CompassDirection::SOUTH));
}

}  // namespace
