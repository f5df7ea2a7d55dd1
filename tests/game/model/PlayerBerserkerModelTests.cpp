/*
 * Follows the berserker's attack from the call that starts it to the swing object it puts in the
 * room and the timer that blocks the next one. Rank decides the swing's strength, while the attack
 * timer, set to the swing's duration, locks the facing and refuses further attacks. Counting room
 * objects shows whether an attack happened: 1 is the player alone, 2 is the player with a swing.
 */
#include <gtest/gtest.h>

#include "game/model/PlayerBerserkerModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/PlayerEventLog.h"
#include "tests/game/model/TestRoom.h"

namespace {

TEST(PlayerBerserkerModel, SwingsGrowWithRank) {
    struct Case {
        int32_t rank;
        int32_t damage;
        int32_t duration;
        float knockback;
        float reach;
    };
    // Higher ranks hit harder and further and also recover sooner, since duration falls from 25 to
    // 20 steps.
    const Case cases[] = {
        {0, 2, 25, 0.15625f, 2.25f},
        {1, 3, 22, 0.171875f, 2.5f},
        {2, 5, 20, 0.1875f, 2.75f},
    };
    for (const Case& c : cases) {
        auto room = makeWalledRoom(8, 8);
        auto* player =
            addTo<PlayerBerserkerModel>(*room, CompassDirection::WEST, Vector2f{4.0f, 4.0f});
        EXPECT_EQ(player->playerClass, PLAYER_CLASS_BERSERKER);
        EXPECT_EQ(player->maxSpeed, 0.0546875f);
        EXPECT_EQ(player->acceleration, 0.00390625f);
        EXPECT_EQ(player->deceleration, 0.0078125f);
        // Rank is set after construction, so the swing's numbers must be looked up when the attack
        // starts.
        player->rank = c.rank;
        PlayerEventLog log(*player);
        player->startAttack();
        auto swings = objectsOfType<SwordSwingModel>(*room, GAME_OBJECT_TYPE_SWORD_SWING);
        ASSERT_EQ(swings.size(), 1u) << c.rank;
        const SwordSwingModel& swing = *swings[0];
        EXPECT_EQ(swing.owner, player);
        EXPECT_FALSE(swing.hurtsPlayer);
        EXPECT_EQ(swing.damage, c.damage) << c.rank;
        EXPECT_EQ(swing.duration, c.duration) << c.rank;
        EXPECT_EQ(swing.knockback, c.knockback) << c.rank;
        EXPECT_EQ(swing.innerRadius, 0.5f) << c.rank;
        EXPECT_EQ(swing.reach, c.reach) << c.rank;
        EXPECT_EQ(swing.widthScale, 0.5f) << c.rank;
        EXPECT_EQ(swing.facing, CompassDirection::WEST);
        EXPECT_EQ(player->attackTimer, c.duration) << c.rank;
        EXPECT_EQ(log.events(), std::vector<Atom>{PLAYER_EVENT_ATTACK});
    }
}

TEST(PlayerBerserkerModel, KeepsFacingTheSwingAndCannotSwingAgainMeanwhile) {
    auto room = makeWalledRoom(12, 12);
    auto* player = addTo<PlayerBerserkerModel>(*room, CompassDirection::EAST, Vector2f{6.0f, 3.0f});
    player->startAttack();
    player->startMovingUp();
    // A rank 0 swing lasts 25 steps. Up is held throughout, so the player moves north while still
    // facing east, and turns only on step 26.
    for (int step = 1; step <= 25; ++step) {
        stepRoom(*room);
        EXPECT_EQ(player->facing, CompassDirection::EAST) << step;
        EXPECT_FALSE(player->atRest());
        if (step == 10) {
            player->startAttack();
            EXPECT_EQ(room->objectCount(), 2u);
        }
    }
    EXPECT_EQ(player->attackTimer, 0);
    stepRoom(*room);
    EXPECT_EQ(player->facing, CompassDirection::NORTH);
    EXPECT_EQ(room->objectCount(), 1u);  // the swing is gone
    player->stopMovingUp();
    // Braking from 0.0546875 by 0.0078125 a step takes 7 steps, so 30 leave ample room to stop.
    for (int step = 0; step < 30; ++step) {
        stepRoom(*room);
    }
    EXPECT_TRUE(player->atRest());
}

TEST(PlayerBerserkerModel, CannotSwingWhileProtectedAfterAHit) {
    auto room = makeWalledRoom(8, 8);
    auto* player = addTo<PlayerBerserkerModel>(*room, CompassDirection::EAST, Vector2f{4.0f, 4.0f});
    player->takeDamage(1, CompassDirection::EAST);
    // An unblocked hit protects for 20 steps. The attack is tried before each update, so the last
    // refusal comes with one step left and the next try succeeds.
    for (int step = 0; step < 20; ++step) {
        player->startAttack();
        EXPECT_EQ(room->objectCount(), 1u) << step;
        player->update();
    }
    player->startAttack();
    EXPECT_EQ(room->objectCount(), 2u);
}

TEST(PlayerBerserkerModel, CopiesKeepTheSwingState) {
    auto room = makeWalledRoom(8, 8);
    PlayerBerserkerModel player(room.get(), CompassDirection::EAST, {4.0f, 4.0f});
    player.startAttack();
    player.update();
    auto copy = player.copy();
    auto& copied = static_cast<PlayerBerserkerModel&>(*copy);
    EXPECT_EQ(copied.playerClass, PLAYER_CLASS_BERSERKER);
    // A plain moving entity's copy falls back to the default speed limit, but a berserker's copy
    // must still have the class's own.
    EXPECT_EQ(copied.maxSpeed, 0.0546875f);
    // The rank 0 timer started at 25 and one update has run.
    EXPECT_EQ(copied.attackTimer, 24);
    EXPECT_EQ(copied.attackFacing, CompassDirection::EAST);
}

}  // namespace
