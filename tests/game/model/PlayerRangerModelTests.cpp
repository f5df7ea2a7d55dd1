/*
 * Checks how the ranger shoots and how its aim lock holds the facing. startAttack() puts its shots
 * into the room at once, so the tests read speed, range, damage and direction from the projectiles
 * found there without stepping first. A shot depends on the rank and on how fast the player moves
 * along its facing, and the next one has to wait until the attack timer and the protection after a
 * hit have run out. The last test follows the facing through locking, strafing and unlocking.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/model/PlayerRangerModel.h"
#include "game/model/ProjectileModel.h"
#include "tests/game/model/PlayerEventLog.h"
#include "tests/game/model/TestRoom.h"

namespace {

constexpr Vector2f kCentre{6.0f, 6.0f};

// The spread test relies on the shots coming back in the order in which they were fired.
std::vector<ProjectileModel*> shots(const DungeonRoomStateModel& room) {
    return objectsOfType<ProjectileModel>(room, GAME_OBJECT_TYPE_PROJECTILE);
}

TEST(PlayerRangerModel, ShotsFlyFasterAndFartherWhenRunningForward) {
    struct Case {
        const char* name;
        int32_t rank;
        CompassDirection facing;
        Vector2f velocity;
        float speed;
        float range;
        int32_t damage;
        float knockback;
        int32_t attackTimer;
    };
    // The top running speed. Half of the velocity along the facing goes into the shot, so 0.125
    // becomes 0.125 + 0.029296875 = 0.154296875 when running forward and 0.095703125 when running
    // backward. The range shifts by 2 in the same way, from 7 to 9 or 5. Sideways movement changes
    // neither.
    const float full = 0.05859375f;
    const Case cases[] = {
        {"at rest", 0, CompassDirection::NORTH, {0, 0}, 0.125f, 7.0f, 1, 0.03125f, 12},
        {"forward", 0, CompassDirection::NORTH, {0, full}, 0.154296875f, 9.0f, 1, 0.03125f, 12},
        {"backward", 0, CompassDirection::NORTH, {0, -full}, 0.095703125f, 5.0f, 1, 0.03125f, 12},
        {"sideways", 0, CompassDirection::NORTH, {full, 0}, 0.125f, 7.0f, 1, 0.03125f, 12},
        {"rank 1", 1, CompassDirection::SOUTH, {0, 0}, 0.140625f, 8.0f, 2, 0.046875f, 10},
        {"rank 1 forward",
         1,
         CompassDirection::SOUTH,
         {0, -full},
         0.169921875f,
         10.0f,
         2,
         0.046875f,
         10},
        {"rank 2", 2, CompassDirection::WEST, {0, 0}, 0.15625f, 8.5f, 3, 0.046875f, 8},
    };
    for (const Case& c : cases) {
        auto room = makeWalledRoom(12, 12);
        auto* player = addTo<PlayerRangerModel>(*room, c.facing, kCentre);
        EXPECT_EQ(player->playerClass, PLAYER_CLASS_RANGER);
        EXPECT_EQ(player->maxSpeed, full);
        player->rank = c.rank;
        player->velocity = c.velocity;
        PlayerEventLog log(*player);
        player->startAttack();
        auto fired = shots(*room);
        ASSERT_EQ(fired.size(), c.rank == 2 ? 3u : 1u) << c.name;
        for (const ProjectileModel* shot : fired) {
            // Speed and range may carry a little rounding, while damage and knockback must match
            // exactly.
            EXPECT_FLOAT_EQ(shot->speed, c.speed) << c.name;
            EXPECT_FLOAT_EQ(shot->range, c.range) << c.name;
            EXPECT_EQ(shot->damage, c.damage) << c.name;
            EXPECT_EQ(shot->knockback, c.knockback) << c.name;
            EXPECT_FALSE(shot->hurtsPlayer) << c.name;
            EXPECT_EQ(shot->distanceTravelled, 0.0f) << c.name;
        }
        EXPECT_EQ(player->attackTimer, c.attackTimer) << c.name;
        // The three shots of rank 2 still make a single event.
        EXPECT_EQ(log.events(), std::vector<Atom>{PLAYER_EVENT_SHOOT}) << c.name;
    }
}

TEST(PlayerRangerModel, FullForwardSpeedIsExact) {
    auto room = makeWalledRoom(12, 12);
    auto* player = addTo<PlayerRangerModel>(*room, CompassDirection::NORTH, kCentre);
    player->startMovingUp();
    // Twenty updates are enough to reach the top speed and stay there. The exact comparisons are
    // possible because these values are fractions with a power of two below the line, which a
    // float holds without rounding.
    for (int step = 0; step < 20; ++step) {
        player->update();
    }
    ASSERT_EQ(player->velocity.y, 0.05859375f);
    player->startAttack();
    EXPECT_EQ(shots(*room)[0]->speed, 0.154296875f);
    EXPECT_EQ(shots(*room)[0]->range, 9.0f);
}

TEST(PlayerRangerModel, HighestRankFiresASpreadOfThree) {
    auto room = makeWalledRoom(12, 12);
    auto* player = addTo<PlayerRangerModel>(*room, CompassDirection::EAST, kCentre);
    player->rank = 2;
    player->startAttack();
    auto fired = shots(*room);
    ASSERT_EQ(fired.size(), 3u);
    const float spread = std::numbers::pi_v<float> / 32.0f;
    const float east = std::numbers::pi_v<float> / 2.0f;
    // Puts the centre of the shot where its rim touches the player's rim from the inside.
    const float offset = player->radius - ProjectileModel::RADIUS;
    const float turns[] = {-spread, spread, 0.0f};
    for (int i = 0; i < 3; ++i) {
        // Directions turn counter-clockwise by the given angle; start points lie on the edge at
        // the angle measured clockwise from north.
        float direction = turns[i];
        EXPECT_NEAR(fired[i]->direction.x, std::cos(direction), 1e-6f) << i;
        EXPECT_NEAR(fired[i]->direction.y, std::sin(direction), 1e-6f) << i;
        // Because the two angles run in opposite senses, the first shot starts slightly above the
        // centre line, 84.375 degrees from north, and flies downwards. The second one mirrors it.
        float start = east + turns[i];
        EXPECT_NEAR(fired[i]->position.x, kCentre.x + std::sin(start) * offset, 1e-6f) << i;
        EXPECT_NEAR(fired[i]->position.y, kCentre.y + std::cos(start) * offset, 1e-6f) << i;
        EXPECT_EQ(fired[i]->lastPosition, fired[i]->position) << i;
    }
    EXPECT_LT(fired[0]->direction.y, 0.0f);
    EXPECT_GT(fired[1]->direction.y, 0.0f);
}

TEST(PlayerRangerModel, WaitsForTheCooldownAndTheProtection) {
    auto room = makeWalledRoom(12, 12);
    auto* player = addTo<PlayerRangerModel>(*room, CompassDirection::NORTH, kCentre);
    player->startAttack();
    // The attack timer starts at 12 and drops by one per update. The attempts after the first 11
    // updates are ignored, and the one after the twelfth fires the second shot.
    for (int step = 0; step < 12; ++step) {
        EXPECT_FALSE(player->atRest()) << step;
        player->update();
        player->startAttack();
        EXPECT_EQ(shots(*room).size(), step == 11 ? 2u : 1u) << step;
    }
    // Clears the cooldown of the second shot, so that only the protection can hold back the next
    // attack.
    player->attackTimer = 0;
    player->invulnerableTimer = 1;
    player->startAttack();
    EXPECT_EQ(shots(*room).size(), 2u);
}

TEST(PlayerRangerModel, AimLockTogglesAndHoldsTheFacing) {
    auto room = makeWalledRoom(12, 12);
    auto* player = addTo<PlayerRangerModel>(*room, CompassDirection::EAST, kCentre);
    PlayerEventLog log(*player);
    // Pressing toggles the lock and releasing changes nothing, so the lock outlasts the button.
    player->startSpecialAction();
    player->stopSpecialAction();
    EXPECT_TRUE(player->aimLocked);
    EXPECT_EQ(log.events(), std::vector<Atom>{PLAYER_EVENT_RANGER_LOCK});
    player->startMovingDown();
    for (int step = 0; step < 5; ++step) {
        stepRoom(*room);
        EXPECT_EQ(player->facing, CompassDirection::EAST);
    }
    EXPECT_LT(player->position.y, kCentre.y);  // strafing
    player->startAttack();
    // The shot follows the locked facing, although the player is moving down.
    EXPECT_EQ(shots(*room)[0]->direction.x, 1.0f);

    player->startSpecialAction();
    EXPECT_FALSE(player->aimLocked);
    // Unlocking adds no event, so the last entry is the shot fired before it.
    EXPECT_EQ(log.events(), (std::vector<Atom>{PLAYER_EVENT_RANGER_LOCK, PLAYER_EVENT_SHOOT}));
    // Down is still held, so one step without the lock turns the player south.
    stepRoom(*room);
    EXPECT_EQ(player->facing, CompassDirection::SOUTH);

    auto copy = player->copy();
    EXPECT_EQ(static_cast<PlayerRangerModel&>(*copy).maxSpeed, 0.05859375f);
    // lockedFacing keeps its value after unlocking, and the copy takes it over.
    EXPECT_EQ(static_cast<PlayerRangerModel&>(*copy).lockedFacing, CompassDirection::EAST);
}

}  // namespace
