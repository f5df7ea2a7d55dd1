/*
 * Tests the link between the duelist's defence and offence: a blocked blow arms a stronger swing,
 * the riposte, for a limited time. The special action raises the block, `takeDamage` compares the
 * blow's direction with the facing held by the block, and `startAttack` spends the riposte if one
 * is ready. Most tests call these methods directly without stepping, so timers stand still unless
 * a loop advances them. Rank improves the swing, the damage a block absorbs and the resistance to
 * knock-back.
 */
#include <gtest/gtest.h>

#include "game/model/PlayerDuelistModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/PlayerEventLog.h"
#include "tests/game/model/TestRoom.h"

namespace {

constexpr Vector2f kCentre{4.0f, 4.0f};

// The damage of the swing the duelist starts now (the attack timer is cleared first).
int32_t swingDamage(DungeonRoomStateModel& room, PlayerDuelistModel& player) {
    player.attackTimer = 0;
    size_t before = room.objectCount();
    player.startAttack();
    EXPECT_EQ(room.objectCount(), before + 1);
    // Relies on a new swing being appended last, since the cast does not check the type. Starting
    // the attack also uses up a ready riposte, so calling this helper twice can give two different
    // results.
    return static_cast<SwordSwingModel*>(room.objects.back().get())->damage;
}

TEST(PlayerDuelistModel, SwingsAndRipostesGrowWithRank) {
    struct Case {
        int32_t rank;
        int32_t damage;
        int32_t riposte;
        int32_t duration;
        float reach;
    };
    const Case cases[] = {{0, 1, 3, 32, 2.0f}, {1, 2, 5, 28, 2.125f}, {2, 3, 8, 26, 2.25f}};
    for (const Case& c : cases) {
        auto room = makeWalledRoom(8, 8);
        auto* player = addTo<PlayerDuelistModel>(*room, CompassDirection::EAST, kCentre);
        EXPECT_EQ(player->playerClass, PLAYER_CLASS_DUELIST);
        EXPECT_EQ(player->maxSpeed, 0.0546875f);
        player->rank = c.rank;
        PlayerEventLog log(*player);
        player->startAttack();
        const auto& swing = *static_cast<SwordSwingModel*>(room->objects.back().get());
        EXPECT_EQ(swing.damage, c.damage) << c.rank;
        EXPECT_EQ(swing.duration, c.duration) << c.rank;
        EXPECT_EQ(swing.knockback, 0.125f) << c.rank;
        EXPECT_EQ(swing.innerRadius, 0.5f) << c.rank;
        EXPECT_EQ(swing.reach, c.reach) << c.rank;
        EXPECT_EQ(swing.widthScale, 0.625f) << c.rank;
        EXPECT_EQ(player->attackTimer, c.duration) << c.rank;
        EXPECT_EQ(log.events(), std::vector<Atom>{PLAYER_EVENT_ATTACK});
        // One remaining step is enough to arm the riposte, which replaces the normal damage, for
        // example 3 instead of 1 at rank 0.
        player->riposteTimer = 1;
        EXPECT_EQ(swingDamage(*room, *player), c.riposte) << c.rank;
    }
}

TEST(PlayerDuelistModel, BlocksBlowsFromTheFrontHalfPlane) {
    struct Case {
        int32_t rank;
        CompassDirection from;
        bool attacking;
        int32_t damage;
        int32_t taken;
        int32_t invulnerable;
        int32_t riposte;
    };
    // The player faces east. The rows fit a block that absorbs 3, 4 or 5 damage by rank and never
    // goes below zero: 5 - 3 = 2, 6 - 4 = 2 and 6 - 5 = 1. A blocked blow gives 10 steps of
    // protection and a riposte, while an unblocked one gives 20 steps and no riposte.
    const Case cases[] = {
        {0, CompassDirection::EAST, false, 2, 0, 10, 180},
        {0, CompassDirection::NORTH, false, 2, 0, 10, 180},  // beside counts as the front
        {0, CompassDirection::SOUTHEAST, false, 5, 2, 10, 180},
        {0, CompassDirection::SOUTHWEST, false, 5, 5, 20, 0},
        {0, CompassDirection::WEST, false, 2, 2, 20, 0},
        {0, CompassDirection::EAST, true, 2, 2, 20, 0},  // no block while swinging
        {1, CompassDirection::EAST, false, 6, 2, 10, 180},
        {2, CompassDirection::EAST, false, 6, 1, 10, 180},
    };
    for (const Case& c : cases) {
        auto room = makeWalledRoom(8, 8);
        auto* player = addTo<PlayerDuelistModel>(*room, CompassDirection::EAST, kCentre);
        player->rank = c.rank;
        player->startSpecialAction();
        if (c.attacking) {
            player->startAttack();
        }
        // Created after the optional attack, so that the attack event does not appear among the
        // expected entries.
        PlayerEventLog log(*player);
        player->takeDamage(c.damage, c.from);
        const char* name = compassDirectionName(c.from);
        EXPECT_EQ(player->health, 20 - c.taken) << name << " " << c.rank;
        EXPECT_EQ(player->invulnerableTimer, c.invulnerable) << name << " " << c.rank;
        EXPECT_EQ(player->riposteTimer, c.riposte) << name << " " << c.rank;
        // Exactly one hit event is sent even when the block absorbs everything, with the damage
        // actually taken as its value, here possibly 0.
        EXPECT_EQ(log.entries,
                  (std::vector<PlayerEventLog::Entry>{{PLAYER_EVENT_HIT, c.taken, {}, player}}))
            << name << " " << c.rank;
    }
}

TEST(PlayerDuelistModel, RipostesOnceAndAnUnblockedHitCancelsIt) {
    auto room = makeWalledRoom(8, 8);
    auto* player = addTo<PlayerDuelistModel>(*room, CompassDirection::EAST, kCentre);
    auto block = [player] {
        // A running swing prevents blocking, so the timer left by an earlier `swingDamage` call
        // has to be cleared first.
        player->attackTimer = 0;
        player->startSpecialAction();
        // No update runs between some of these hits, yet each one registers, so `takeDamage`
        // itself does not turn blows away while the protection timer is running.
        player->takeDamage(2, CompassDirection::EAST);
        player->stopSpecialAction();
        EXPECT_EQ(player->riposteTimer, 180);
    };
    block();
    EXPECT_EQ(swingDamage(*room, *player), 3);
    EXPECT_EQ(swingDamage(*room, *player), 1);  // one riposte per block

    block();
    // The block was lowered at the end of `block`, so this blow from the front lands and clears
    // the riposte that had just been armed.
    player->takeDamage(1, CompassDirection::EAST);
    EXPECT_EQ(swingDamage(*room, *player), 1);

    // The riposte stays ready for 180 steps.
    block();
    // After 179 updates the timer is at 1 and the riposte still works. The second loop runs it to
    // 0, and the swing is back to normal damage.
    for (int step = 0; step < 179; ++step) {
        player->update();
    }
    EXPECT_EQ(swingDamage(*room, *player), 3);
    block();
    for (int step = 0; step < 180; ++step) {
        player->update();
    }
    EXPECT_EQ(swingDamage(*room, *player), 1);
}

TEST(PlayerDuelistModel, BlockingSlowsAndHoldsTheFacingAndAttacksIgnoreProtection) {
    auto room = makeWalledRoom(12, 12);
    auto* player = addTo<PlayerDuelistModel>(*room, CompassDirection::EAST, Vector2f{6.0f, 6.0f});
    player->startSpecialAction();
    EXPECT_TRUE(player->blocking);
    EXPECT_EQ(player->maxSpeed, 0.03515625f);
    // Up is held while blocking, so the player walks north at the reduced limit but keeps facing
    // east.
    player->startMovingUp();
    for (int step = 0; step < 20; ++step) {
        stepRoom(*room);
    }
    EXPECT_EQ(player->facing, CompassDirection::EAST);
    EXPECT_EQ(player->velocity.y, 0.03515625f);
    player->stopSpecialAction();
    EXPECT_EQ(player->maxSpeed, 0.0546875f);
    // Up is still held, so a single step after lowering the block is enough to turn the player
    // north.
    stepRoom(*room);
    EXPECT_EQ(player->facing, CompassDirection::NORTH);

    player->takeDamage(1, CompassDirection::WEST);
    // The hit has just started the protection time, which would stop a berserker from attacking.
    // The duelist's timer of 32 shows that the swing began anyway.
    player->startAttack();
    EXPECT_EQ(player->attackTimer, 32);
}

TEST(PlayerDuelistModel, KnockBacksAreReducedByRank) {
    // These are the parts of the knock-back that remain. At rank 0, (0.25, -0.5) becomes (0.1875,
    // -0.375), so the direction is kept.
    const float shares[] = {0.75f, 0.625f, 0.5f};
    for (int32_t rank = 0; rank <= 2; ++rank) {
        auto room = makeWalledRoom(8, 8);
        PlayerDuelistModel player(room.get(), CompassDirection::EAST, kCentre);
        player.rank = rank;
        player.knockedBack({0.25f, -0.5f});
        EXPECT_EQ(player.velocity, (Vector2f{0.25f * shares[rank], -0.5f * shares[rank]})) << rank;
    }
}

TEST(PlayerDuelistModel, CopiesKeepTheBlock) {
    auto room = makeWalledRoom(8, 8);
    PlayerDuelistModel player(room.get(), CompassDirection::SOUTH, kCentre);
    player.startSpecialAction();
    player.riposteTimer = 50;
    auto copy = player.copy();
    auto& copied = static_cast<PlayerDuelistModel&>(*copy);
    EXPECT_EQ(copied.playerClass, PLAYER_CLASS_DUELIST);
    EXPECT_TRUE(copied.blocking);
    EXPECT_EQ(copied.blockFacing, CompassDirection::SOUTH);
    // The copy must carry the slowed speed along with the block, or it would block while walking
    // at full speed.
    EXPECT_EQ(copied.maxSpeed, 0.03515625f);
    EXPECT_EQ(copied.riposteTimer, 50);
}

}  // namespace
