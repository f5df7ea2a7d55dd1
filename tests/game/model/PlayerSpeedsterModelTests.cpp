/*
 * Checks the speedster's dash: its speed, how long it hurts, its cooldown and what ends it.
 * startAttack() sets the velocity and the damage at once, each update() then brakes the player and
 * counts down, and a wall or an enemy ends the dash early. Tests that need walls step the room,
 * while the others call update(), collision() or knockedBack() directly. The last test covers what
 * a rank-up adds and whether a copy keeps it.
 */
#include <gtest/gtest.h>

#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "tests/game/model/PlayerEventLog.h"
#include "tests/game/model/TestRoom.h"

namespace {

constexpr Vector2f kCentre{4.0f, 4.0f};

TEST(PlayerSpeedsterModel, DashesHurtForTheirDurationAndCoolDown) {
    struct Case {
        int32_t rank;
        float speed;
        int32_t damage;
        int32_t duration;
        int32_t cooldown;
    };
    const Case cases[] = {
        {0, 0.3125f, 3, 20, 60}, {1, 0.34375f, 4, 28, 50}, {2, 0.375f, 6, 36, 40}};
    for (const Case& c : cases) {
        auto room = makeWalledRoom(8, 8);
        auto* player = addTo<PlayerSpeedsterModel>(*room, CompassDirection::SOUTH, kCentre);
        EXPECT_EQ(player->playerClass, PLAYER_CLASS_SPEEDSTER);
        EXPECT_EQ(player->acceleration, 0.015625f);
        EXPECT_EQ(player->deceleration, 0.0078125f);
        EXPECT_EQ(player->maxSpeed, 0.0625f);
        player->rank = c.rank;
        PlayerEventLog log(*player);
        player->startAttack();
        EXPECT_EQ(player->velocity.y, -c.speed) << c.rank;
        EXPECT_NEAR(player->velocity.x, 0.0f, 1e-7f) << c.rank;
        // The cast gives the expected pointer the type under which the log compares its senders.
        EXPECT_EQ(log.entries, (std::vector<PlayerEventLog::Entry>{
                                   {PLAYER_EVENT_DASH, 0, {}, static_cast<PlayerModel*>(player)}}));
        // At rank 0 the dash hurts after updates 1 to 20, is harmless after updates 21 to 59 and
        // can be repeated after the sixtieth. Attempts in between must leave no event. Only the
        // player is updated, not the room, so no wall cuts the dash short.
        for (int step = 1; step < c.cooldown; ++step) {
            player->update();
            EXPECT_EQ(player->dashDamage, step <= c.duration ? c.damage : 0)
                << c.rank << " " << step;
            EXPECT_FALSE(player->atRest());
            player->startAttack();
            EXPECT_EQ(log.entries.size(), 1u) << c.rank << " " << step;
        }
        player->update();
        player->startAttack();
        EXPECT_EQ(log.entries.size(), 2u) << c.rank;
    }
}

TEST(PlayerSpeedsterModel, TheDashBrakesWhateverIsHeld) {
    auto room = makeWalledRoom(8, 8);
    PlayerSpeedsterModel player(room.get(), CompassDirection::NORTH, kCentre);
    player.startMovingUp();
    player.startAttack();
    // Holding up would otherwise speed the player up, but in a dash the deceleration applies:
    // 0.3125 - 0.0078125 = 0.3046875 after one update. The running limit of 0.0625 does not cut
    // the speed either.
    for (int step = 1; step <= 3; ++step) {
        player.update();
        EXPECT_EQ(player.velocity.y, 0.3125f - 0.0078125f * static_cast<float>(step));
    }
}

TEST(PlayerSpeedsterModel, AWallEndsTheDash) {
    auto room = makeWalledRoom(8, 8);
    auto* player = addTo<PlayerSpeedsterModel>(*room, CompassDirection::EAST, kCentre);
    player->startAttack();
    int steps = 0;
    // The wall takes away the velocity, which ends the loop. The first pass also shows that the
    // damage is in force before any update.
    while (player->velocity.x > 0.0f) {
        EXPECT_EQ(player->dashDamage, 3);
        stepRoom(*room);
        ++steps;
    }
    EXPECT_LT(steps, 20);  // well within the time the dash would hurt
    EXPECT_EQ(player->position.x, 7.0f - player->radius);
    EXPECT_EQ(player->dashDamage, 0);
}

TEST(PlayerSpeedsterModel, HittingAnEnemyThrowsTheSpeedsterBack) {
    auto room = makeWalledRoom(8, 8);
    PlayerSpeedsterModel player(room.get(), CompassDirection::EAST, kCentre);
    Glider enemy(room.get(), GAME_OBJECT_TYPE_ENEMY, {5.0f, 4.0f}, {0.0f, 0.0f});
    player.startAttack();
    // Knock-backs do not touch a dashing speedster.
    player.knockedBack({-1.0f, 0.0f});
    EXPECT_EQ(player.velocity.x, 0.3125f);

    player.collision(&enemy, {0.0f, 1.0f, {1.0f, 0.0f}}, 1.0f);
    // Half the normal speed is shared with the enemy, the rest and the push reverse it.
    EXPECT_EQ(player.velocity.x, -0.125f);
    EXPECT_EQ(player.dashDamage, 0);
    // The contact has ended the dash, so the knock-back now counts and adds to the velocity:
    // -0.125 - 1 = -1.125.
    player.knockedBack({-1.0f, 0.0f});
    EXPECT_EQ(player.velocity.x, -1.125f);

    // Outside a dash an enemy is only pushed against.
    player.velocity = {0.25f, 0.0f};
    // Half of 0.25 is lost and no dash push is applied, so the player keeps moving towards the
    // enemy.
    player.collision(&enemy, {0.0f, 1.0f, {1.0f, 0.0f}}, 1.0f);
    EXPECT_EQ(player.velocity.x, 0.125f);
}

TEST(PlayerSpeedsterModel, RankUpsRaiseSpeedAndPushAndCopiesFollow) {
    auto room = makeWalledRoom(8, 8);
    PlayerSpeedsterModel player(room.get(), CompassDirection::EAST, kCentre);
    EXPECT_EQ(player.dashPush, 0.125f);
    RankUpPowerupModel gem(room.get(), kCentre);
    // The gem is not in the room and collision() is called directly, so the same gem can serve the
    // player and later the copy.
    player.collision(&gem, {0.0f, 0.5f, {1.0f, 0.0f}}, 1.0f);
    EXPECT_EQ(player.maxSpeed, 0.06640625f);
    EXPECT_EQ(player.dashPush, 0.15625f);

    auto copy = player.copy();
    auto& copied = static_cast<PlayerSpeedsterModel&>(*copy);
    EXPECT_EQ(copied.maxSpeed, 0.06640625f);
    EXPECT_EQ(copied.dashPush, 0.15625f);
    // The copy already has the first rank-up, so this is its second: another 0.00390625 of speed
    // and 0.03125 of push, without touching the original.
    copied.collision(&gem, {0.0f, 0.5f, {1.0f, 0.0f}}, 1.0f);
    EXPECT_EQ(copied.maxSpeed, 0.0703125f);
    EXPECT_EQ(copied.dashPush, 0.1875f);
    EXPECT_EQ(player.maxSpeed, 0.06640625f);
}

}  // namespace
