/*
 * Pins down when a berserker enemy attacks, chases and swings. A fixture puts the enemy and a
 * player in an open room, counts steps and logs the step of each attack event. A test either calls
 * aiUpdate() once to look at a single decision, or runs the room and compares the log with a
 * schedule. The first AI tick falls at step 15, so the schedules start there.
 */
#include "game/model/EnemyBerserkerModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/model/PlayerModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

// Far above the 150 steps of the longest run here, so the player stays unhittable and is not
// knocked out of the distance a test chose.
constexpr int32_t UNTOUCHABLE = 1000000;

// The constructor registers this object's address as the callback context, so a Berserker must
// stay where it was built. Events for a copy would still be logged in the original.
struct Berserker {
    EnemyTestRoom room = EnemyTestRoom::open(16, 12);
    EnemyBerserkerModel* enemy;
    PlayerModel* player;
    std::vector<int> swingSteps;
    int step = 0;

    Berserker(int32_t rank, float distance) {
        enemy = room.add(EnemyBerserkerModel::create(room.room.get(), rank, CompassDirection::EAST,
                                                     {5.5f, 5.5f}, {}, {}));
        player = room.add(
            PlayerModel::create(room.room.get(), CompassDirection::WEST, {5.5f + distance, 5.5f}));
        player->lastPosition = player->position;
        player->invulnerableTimer = UNTOUCHABLE;  // attacks pass through; this is about timing
        enemy->eventDispatcher.registerForEvent(ENEMY_EVENT_ATTACK, &swung, this);
    }
    static bool swung(Atom, void*, void* context) {
        auto* self = static_cast<Berserker*>(context);
        self->swingSteps.push_back(self->step);
        return false;
    }
    void run(int steps) {
        for (int i = 0; i < steps; i++) {
            // Counted before the room moves on, so an event raised inside room.step() is logged
            // with a step number that starts at 1.
            step++;
            room.step();
        }
    }
};

// A single aiUpdate() without a room step leaves the distance exactly as given. Each rank has two
// distances around its switch from attack to chase: 1.9 and 2.1 for rank 0, 2.1 and 2.2 for rank
// 1, 2.3 and 2.4 for rank 2.
TEST(EnemyBerserkerModelTest, AttacksWithinReachElseChasesFaster) {
    struct Case {
        int32_t rank;
        float distance;
        AIState state;
        float maxSpeed;
    };
    const Case cases[] = {
        {0, 1.9f, AI_STATE_ATTACK, EnemyModel::PATROL_MAX_SPEED},
        {0, 2.1f, AI_STATE_CHASE, 0.033203125f},
        {1, 2.1f, AI_STATE_ATTACK, EnemyModel::PATROL_MAX_SPEED},
        {1, 2.2f, AI_STATE_CHASE, 0.037109375f},
        {2, 2.3f, AI_STATE_ATTACK, EnemyModel::PATROL_MAX_SPEED},
        {2, 2.4f, AI_STATE_CHASE, 0.041015625f},
    };
    for (const Case& c : cases) {
        Berserker b(c.rank, c.distance);
        b.enemy->aiUpdate();
        EXPECT_EQ(b.enemy->aiState, c.state) << "rank " << c.rank << " at " << c.distance;
        // The chase speeds are exact binary fractions (0.033203125 is 8.5/256), so they can be
        // compared without a tolerance.
        EXPECT_EQ(b.enemy->maxSpeed, c.maxSpeed) << "rank " << c.rank << " at " << c.distance;
        if (c.state == AI_STATE_CHASE) {
            EXPECT_EQ(b.enemy->acceleration, 0.00390625f);
            EXPECT_EQ(b.enemy->deceleration, 0.0078125f);
        }
    }
}

TEST(EnemyBerserkerModelTest, SwingsFromItsRankTableAndCoolsDown) {
    struct Case {
        int32_t rank;
        int32_t damage, duration;
        float knockback, reach;
        int cooldown;
        int32_t health;
        float knockbackResistance;
    };
    const Case cases[] = {
        {0, 1, 24, 0.09375f, 1.75f, 60, 4, 0.0f},
        {1, 3, 24, 0.125f, 2.0f, 50, 14, 0.0f},
        {2, 5, 20, 0.15625f, 2.25f, 35, 45, 0.375f},
    };
    for (const Case& c : cases) {
        Berserker b(c.rank, 1.5f);
        EXPECT_EQ(b.enemy->enemyType, ENEMY_TYPE_BERSERKER);
        EXPECT_EQ(b.enemy->health, c.health);
        EXPECT_EQ(b.enemy->maxHealth, c.health);
        EXPECT_EQ(b.enemy->knockbackResistance, c.knockbackResistance);

        b.run(15);  // the first AI tick sees the player within reach and swings at once
        ASSERT_EQ(b.swingSteps, (std::vector<int>{15}));
        const auto swings = b.room.all<SwordSwingModel>(GAME_OBJECT_TYPE_SWORD_SWING);
        ASSERT_EQ(swings.size(), 1u);
        const SwordSwingModel& swing = *swings[0];
        EXPECT_EQ(swing.owner, b.enemy);
        EXPECT_TRUE(swing.hurtsPlayer);
        EXPECT_EQ(swing.damage, c.damage);
        EXPECT_EQ(swing.duration, c.duration);
        EXPECT_EQ(swing.knockback, c.knockback);
        EXPECT_EQ(swing.innerRadius, 0.5f);
        EXPECT_EQ(swing.reach, c.reach);
        EXPECT_EQ(swing.widthScale, 0.5f);
        EXPECT_FALSE(b.enemy->atRest());

        // Ends 15 steps after the third swing and before a fourth. For rank 2 that is step 100,
        // with swings at 15, 50 and 85 and the next one due at 120.
        b.run(15 + 2 * c.cooldown);
        EXPECT_EQ(b.swingSteps, (std::vector<int>{15, 15 + c.cooldown, 15 + 2 * c.cooldown}));
    }
}

TEST(EnemyBerserkerModelTest, KeepsFacingItsSwingDuringTheCooldown) {
    Berserker b(0, 1.5f);
    b.run(15);
    ASSERT_EQ(b.enemy->facing, CompassDirection::EAST);
    // The player steps round to the north; the berserker keeps facing east until it may swing
    // again, then turns and swings north.
    b.player->position = b.player->lastPosition = {5.5f, 7.0f};
    // Stops at step 73, two steps short of the end of the 60-step cooldown that began at step 15.
    b.run(58);
    EXPECT_EQ(b.enemy->facing, CompassDirection::EAST);
    b.run(2);
    EXPECT_EQ(b.swingSteps, (std::vector<int>{15, 75}));
    EXPECT_EQ(b.enemy->facing, CompassDirection::NORTH);
}

TEST(EnemyBerserkerModelTest, HitReactionHoldsBackTheSwing) {
    Berserker b(0, 1.5f);
    b.run(15);
    b.run(60);  // the second swing, at step 75
    ASSERT_EQ(b.swingSteps, (std::vector<int>{15, 75}));
    // Now at step 125. The cooldown begun at 75 would end at 135, but the hit reaction runs until
    // 145.
    b.run(50);
    // Hit ten steps before the cooldown ends: the 20 steps of hit reaction hold the next swing
    // back by another ten.
    b.enemy->takeDamage(1, CompassDirection::EAST);
    EXPECT_EQ(b.enemy->aiState, AI_STATE_ATTACK);
    b.run(19);
    EXPECT_EQ(b.swingSteps, (std::vector<int>{15, 75}));
    b.run(1);
    EXPECT_EQ(b.swingSteps, (std::vector<int>{15, 75, 145}));
}

}  // namespace
