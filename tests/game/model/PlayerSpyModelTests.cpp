/*
 * Checks the spy's stabs and its stealth. A stab puts a sword swing into the room whose values
 * depend on the rank and, for the damage, on whether the spy was hidden. Stealth lowers the speed
 * limit and ends by a second press, a stab, being spotted or being hit, and the last two also
 * start a timer that bars a return to hiding. Rank-ups raise the limits for both states, so
 * maxSpeed has to be set again whenever the rank or the stealth changes.
 */
#include <gtest/gtest.h>

#include "game/model/PlayerSpyModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/PlayerEventLog.h"
#include "tests/game/model/TestRoom.h"

namespace {

constexpr Vector2f kCentre{4.0f, 4.0f};

TEST(PlayerSpyModel, StabsGrowWithRankAndStealthMultipliesThem) {
    struct Case {
        int32_t rank;
        bool stealthed;
        int32_t damage;
        int32_t duration;
        float knockback;
        float reach;
        int32_t attackTimer;
    };
    // Stealth raises the damage from 1 to 5, 2 to 7 and 3 to 11, so the factor differs by rank,
    // and the other values stay the same. Higher ranks stab harder and farther, with a shorter
    // swing and a shorter wait.
    const Case cases[] = {
        {0, false, 1, 18, 0.0625f, 1.75f, 15},    {0, true, 5, 18, 0.0625f, 1.75f, 15},
        {1, false, 2, 16, 0.078125f, 1.875f, 13}, {1, true, 7, 16, 0.078125f, 1.875f, 13},
        {2, false, 3, 14, 0.09375f, 2.0f, 11},    {2, true, 11, 14, 0.09375f, 2.0f, 11},
    };
    for (const Case& c : cases) {
        auto room = makeWalledRoom(8, 8);
        auto* player = addTo<PlayerSpyModel>(*room, CompassDirection::EAST, kCentre);
        EXPECT_EQ(player->playerClass, PLAYER_CLASS_SPY);
        player->rank = c.rank;
        // Done before the log exists, so that the log holds the events of the stab alone.
        if (c.stealthed) {
            player->enterStealth();
        }
        PlayerEventLog log(*player);
        player->startAttack();
        auto swings = objectsOfType<SwordSwingModel>(*room, GAME_OBJECT_TYPE_SWORD_SWING);
        ASSERT_EQ(swings.size(), 1u);
        EXPECT_EQ(swings[0]->damage, c.damage) << c.rank << c.stealthed;
        EXPECT_EQ(swings[0]->duration, c.duration) << c.rank;
        EXPECT_EQ(swings[0]->knockback, c.knockback) << c.rank;
        EXPECT_EQ(swings[0]->innerRadius, 0.625f) << c.rank;
        EXPECT_EQ(swings[0]->reach, c.reach) << c.rank;
        EXPECT_EQ(swings[0]->widthScale, 0.375f) << c.rank;
        EXPECT_EQ(player->attackTimer, c.attackTimer) << c.rank;
        // A stab reveals the spy.
        EXPECT_FALSE(player->stealthed);
        // Assigning the rank directly leaves maxSpeed as it was. Leaving stealth sets it anew from
        // the rank, so only the stealthed rows can expect the value for their rank.
        if (c.stealthed) {
            EXPECT_EQ(player->maxSpeed, PlayerSpyModel::MAX_VELOCITIES[c.rank]);
        }
        EXPECT_EQ(log.events(), std::vector<Atom>{PLAYER_EVENT_ATTACK});
    }
}

TEST(PlayerSpyModel, StealthTogglesAndSlows) {
    auto room = makeWalledRoom(8, 8);
    auto* player = addTo<PlayerSpyModel>(*room, CompassDirection::EAST, kCentre);
    EXPECT_EQ(player->maxSpeed, 0.05859375f);
    PlayerEventLog log(*player);
    // Pressing toggles stealth and releasing changes nothing. Entering sends an event and leaving
    // does not, which is why the log holds just one after both presses.
    player->startSpecialAction();
    player->stopSpecialAction();
    EXPECT_TRUE(player->stealthed);
    EXPECT_EQ(player->maxSpeed, 0.0390625f);
    player->startSpecialAction();
    EXPECT_FALSE(player->stealthed);
    EXPECT_EQ(player->maxSpeed, 0.05859375f);
    EXPECT_EQ(log.events(), std::vector<Atom>{PLAYER_EVENT_SPY_SNEAK});

    // No sneaking in the middle of a stab.
    player->startAttack();
    // The attack timer of the stab is still running, so the press is ignored.
    player->startSpecialAction();
    EXPECT_FALSE(player->stealthed);
}

TEST(PlayerSpyModel, BeingSeenOrHitRevealsAndExposesForFortySteps) {
    for (bool hit : {false, true}) {
        auto room = makeWalledRoom(8, 8);
        auto* player = addTo<PlayerSpyModel>(*room, CompassDirection::EAST, kCentre);
        player->enterStealth();
        if (hit) {
            player->takeDamage(2, CompassDirection::WEST);
            EXPECT_EQ(player->health, 18);
        } else {
            player->spotted(nullptr);
        }
        EXPECT_FALSE(player->stealthed) << hit;
        EXPECT_EQ(player->maxSpeed, 0.05859375f) << hit;
        EXPECT_EQ(player->exposedTimer, 40) << hit;
        // The attempt comes before the update, so it is refused with the timer at 40 down to 1.
        // After a hit the 20 steps of protection end sooner, and the exposure alone keeps the spy
        // from being at rest.
        for (int step = 0; step < 40; ++step) {
            EXPECT_FALSE(player->atRest()) << step;
            player->enterStealth();
            EXPECT_FALSE(player->stealthed) << hit << " " << step;
            player->update();
        }
        EXPECT_TRUE(player->atRest());
        player->enterStealth();
        EXPECT_TRUE(player->stealthed) << hit;
    }
}

TEST(PlayerSpyModel, RankUpsRaiseBothSpeedLimitsAndCopiesFollow) {
    auto room = makeWalledRoom(8, 8);
    PlayerSpyModel player(room.get(), CompassDirection::EAST, kCentre);
    RankUpPowerupModel gem(room.get(), kCentre);
    player.collision(&gem, {0.0f, 0.5f, {1.0f, 0.0f}}, 1.0f);
    EXPECT_EQ(player.rank, 1);
    EXPECT_EQ(player.maxSpeed, 0.0625f);
    player.enterStealth();
    // Hiding picks the stealth limit for the current rank: 0.044921875 at rank 1 instead of the
    // 0.0390625 of rank 0.
    EXPECT_EQ(player.maxSpeed, 0.044921875f);

    auto copy = player.copy();
    auto& copied = static_cast<PlayerSpyModel&>(*copy);
    EXPECT_TRUE(copied.stealthed);
    EXPECT_EQ(copied.maxSpeed, 0.044921875f);
    // The copy ranks up while hidden. It stays on the stealth limit, now that of rank 2, and does
    // not jump to the normal one.
    copied.collision(&gem, {0.0f, 0.5f, {1.0f, 0.0f}}, 1.0f);
    EXPECT_EQ(copied.maxSpeed, 0.05078125f);
    // Leaving stealth switches to the normal limit of the rank reached while hidden, 0.06640625
    // for rank 2.
    copied.exitStealth();
    EXPECT_EQ(copied.maxSpeed, 0.06640625f);
    EXPECT_EQ(player.maxSpeed, 0.044921875f);  // the original is untouched
}

}  // namespace
