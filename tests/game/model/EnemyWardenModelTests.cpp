/*
 * Plays a boss enemy against a player in an open 16 by 16 room and checks its attack timetable,
 * when it can be hurt, and how it finds and loses its target. The Boss fixture sets both up and
 * logs the enemy's shoot and attack events with the step they came in, so a test can compare a
 * whole timeline at once. Those step numbers hold only while time passes through run(), which
 * moves the counter and the room together.
 */
#include "game/model/EnemyWardenModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "game/model/PlayerModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

constexpr int32_t UNTOUCHABLE = 1000000;

// The event registrations keep a pointer to this object, so a Boss has to stay where it was
// constructed: a copy or move would leave the log going to the old address.
struct Boss {
    EnemyTestRoom room = EnemyTestRoom::open(16, 16);
    EnemyWardenModel* enemy;
    PlayerModel* player;
    // "shoot" or "sword" with the step it happened in.
    std::vector<std::pair<std::string, int>> attacks;
    int step = 0;

    explicit Boss(int32_t rank) {
        enemy = room.add(EnemyWardenModel::create(room.room.get(), rank, CompassDirection::NORTH,
                                                  {5.5f, 5.5f}, {}, {}));
        player =
            room.add(PlayerModel::create(room.room.get(), CompassDirection::SOUTH, {5.5f, 9.5f}));
        player->lastPosition = player->position;
        player->invulnerableTimer = UNTOUCHABLE;  // attacks pass through; this is about timing
        enemy->eventDispatcher.registerForEvent(ENEMY_EVENT_SHOOT, &shot, this);
        enemy->eventDispatcher.registerForEvent(ENEMY_EVENT_ATTACK, &swung, this);
    }
    static bool shot(Atom, void*, void* context) {
        auto* self = static_cast<Boss*>(context);
        self->attacks.emplace_back("shoot", self->step);
        return false;
    }
    static bool swung(Atom, void*, void* context) {
        auto* self = static_cast<Boss*>(context);
        self->attacks.emplace_back("sword", self->step);
        return false;
    }
    void run(int steps) {
        for (int i = 0; i < steps; i++) {
            // Counted before the room moves, so an event from the very first room step is logged
            // as step 1, not 0.
            step++;
            room.step();
        }
    }
};

using Attacks = std::vector<std::pair<std::string, int>>;

TEST(EnemyWardenModelTest, IsBigHeavyAndStaysSoWhenCopied) {
    Boss b(1);
    EXPECT_EQ(b.enemy->enemyType, ENEMY_TYPE_WARDEN);
    EXPECT_EQ(b.enemy->health, 5);
    EXPECT_EQ(b.enemy->shotsBeforeBreak, 8);
    const std::unique_ptr<GameObjectModel> copied = b.enemy->copy();
    for (const EnemyWardenModel* boss : {static_cast<const EnemyWardenModel*>(b.enemy),
                                         static_cast<const EnemyWardenModel*>(copied.get())}) {
        EXPECT_EQ(boss->radius, 0.5f);
        EXPECT_EQ(boss->inertia, 0.875f);
        EXPECT_EQ(boss->knockbackResistance, 0.5f);
        EXPECT_EQ(boss->patrolSightDistance, 10.0f);
        EXPECT_EQ(boss->stealthDetectionDistance, 10.0f);
        EXPECT_EQ(boss->maxSpeed, EnemyModel::PATROL_MAX_SPEED);
    }
}

// For rank 0 the timetable is six volleys 35 steps apart, from step 15 to 15 + 5 * 35 = 190, then
// a break of 160 steps that ends in the sword swing at 350.
TEST(EnemyWardenModelTest, FiresVolleysThenBreaksThenSwingsTheGreatSword) {
    Boss b(0);
    b.run(15);
    ASSERT_EQ(b.enemy->aiState, AI_STATE_ATTACK);
    const auto shots = b.room.all<ProjectileModel>(GAME_OBJECT_TYPE_PROJECTILE);
    ASSERT_EQ(shots.size(), 3u);
    const Vector2f aim{0.0f, 1.0f};
    // 0.375 pi is 67.5 degrees to either side of the aim. The comparison also fixes the order:
    // middle, positive turn, negative turn.
    const float spread = 0.375f * std::numbers::pi_v<float>;
    const Vector2f directions[3] = {aim, aim.rotate(spread), aim.rotate(-spread)};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(shots[i]->direction, directions[i]);
        // The y is 5.875: the boss's centre at 5.5 plus its radius of 0.5, less 0.125.
        EXPECT_EQ(shots[i]->lastPosition, (Vector2f{5.5f, 5.5f + 0.5f - 0.125f}));
        EXPECT_TRUE(shots[i]->hurtsPlayer);
        EXPECT_EQ(shots[i]->damage, 3);
        EXPECT_EQ(shots[i]->speed, 0.075f);
        EXPECT_EQ(shots[i]->range, 9.0f);
        EXPECT_EQ(shots[i]->knockback, 0.1875f);
    }

    b.run(335);
    EXPECT_EQ(b.attacks, (Attacks{{"shoot", 15},
                                  {"shoot", 50},
                                  {"shoot", 85},
                                  {"shoot", 120},
                                  {"shoot", 155},
                                  {"shoot", 190},
                                  {"sword", 350}}));
    const auto swings = b.room.all<SwordSwingModel>(GAME_OBJECT_TYPE_SWORD_SWING);
    ASSERT_EQ(swings.size(), 1u);
    EXPECT_EQ(swings[0]->owner, b.enemy);
    EXPECT_TRUE(swings[0]->hurtsPlayer);
    EXPECT_EQ(swings[0]->damage, 6);
    EXPECT_EQ(swings[0]->duration, 40);
    EXPECT_EQ(swings[0]->knockback, 0.1875f);
    EXPECT_EQ(swings[0]->innerRadius, 0.5f);
    EXPECT_EQ(swings[0]->reach, 2.75f);
    EXPECT_EQ(swings[0]->widthScale, 1.0f);

    // Shooting starts again 60 steps after the swing.
    b.run(60);
    EXPECT_EQ(b.attacks.back(), (std::pair<std::string, int>{"shoot", 410}));
    EXPECT_EQ(b.attacks.size(), 8u);
}

TEST(EnemyWardenModelTest, IsHurtOnlyDuringItsBreakAndThenByOne) {
    Boss b(0);
    b.run(100);
    // Step 100 falls between the volleys at 85 and 120, so the boss is not on its break: the blow
    // costs no health, yet it turns the boss and sets the invulnerable timer.
    b.enemy->takeDamage(5, CompassDirection::EAST);
    EXPECT_EQ(b.enemy->health, 3);
    EXPECT_TRUE(b.enemy->lastHitHarmless);
    EXPECT_EQ(b.enemy->invulnerableTimer, 30);
    EXPECT_EQ(b.enemy->facing, CompassDirection::EAST);

    b.run(100);  // the sixth volley went at step 190: the break is on
    ASSERT_EQ(b.enemy->shotsBeforeBreak, 0);
    // The timer of 30 from the first blow has run out in the 100 steps between, so this blow
    // counts, but its strength of 5 is cut to 1.
    b.enemy->takeDamage(5, CompassDirection::EAST);
    EXPECT_EQ(b.enemy->health, 2);
    EXPECT_FALSE(b.enemy->lastHitHarmless);
    EXPECT_EQ(b.enemy->invulnerableTimer, 30);
    // The hit ends the break early by refilling the count of shots; otherwise the sword would have
    // come at step 350.
    EXPECT_EQ(b.enemy->shotsBeforeBreak, 6);
    // Shooting resumes after 40 steps, without the great sword.
    b.run(41);
    EXPECT_EQ(b.attacks.back(), (std::pair<std::string, int>{"shoot", 241}));
    EXPECT_EQ(b.attacks.size(), 7u);
}

TEST(EnemyWardenModelTest, GoesBackToPatrolWhenThePlayerIsGone) {
    Boss b(2);
    b.run(15);
    ASSERT_EQ(b.enemy->aiState, AI_STATE_ATTACK);
    // The boss does not react at once: it stays in attack for 14 more steps, to step 29, and gives
    // up on step 30.
    b.room.room->removeObject(b.player);
    b.run(14);
    EXPECT_EQ(b.enemy->aiState, AI_STATE_ATTACK);
    b.run(1);
    EXPECT_EQ(b.enemy->aiState, AI_STATE_PATROL);
    EXPECT_EQ(b.enemy->moveX, 0);
    EXPECT_EQ(b.enemy->moveY, 0);
}

TEST(EnemyWardenModelTest, NoticesAStealthedSpyWithinTenTiles) {
    for (const float distance : {9.5f, 10.5f}) {
        EnemyTestRoom room = EnemyTestRoom::open(16, 16);
        auto* boss = room.add(EnemyWardenModel::create(room.room.get(), 0, CompassDirection::NORTH,
                                                       {5.5f, 2.5f}, {}, {}));
        const Vector2f at{5.5f, 2.5f + distance};
        auto* spy = room.add(PlayerSpyModel::create(room.room.get(), CompassDirection::SOUTH, at));
        spy->lastPosition = at;
        spy->enterStealth();
        // One direct AI decision with no room step, so the distance is exactly the one set. Being
        // noticed also ends the spy's stealth.
        boss->aiUpdate();
        EXPECT_EQ(boss->aiState, distance < 10.0f ? AI_STATE_ATTACK : AI_STATE_PATROL);
        EXPECT_EQ(spy->stealthed, distance >= 10.0f);
    }
}

// A player walking diagonally into the Warden, which is heavy, slides along it and never ends a
// step inside it: it cannot walk through the boss.
TEST(EnemyWardenModelTest, APlayerWalkingDiagonallyIntoItNeverEndsInsideIt) {
    for (bool fromBelow : {true, false}) {
        Boss boss(0);
        boss.player->position = boss.player->lastPosition = {3.5f, fromBelow ? 3.5f : 7.5f};
        boss.player->startMovingRight();
        if (fromBelow) {
            boss.player->startMovingUp();
        } else {
            boss.player->startMovingDown();
        }
        for (int step = 0; step < 240; ++step) {
            boss.room.step();
            const Vector2f apart = boss.player->position - boss.enemy->position;
            // Two squares overlap only if they are closer than the sum of their radii on both
            // axes, so the larger axis distance alone decides: with a sum of 1, {0.2, 1.0} touches
            // and {0.2, 0.9} is inside.
            ASSERT_GE(
                std::max(std::abs(apart.x), std::abs(apart.y)),
                boss.player->radius + boss.enemy->radius - CollisionManager::CONTACT_TOLERANCE)
                << (fromBelow ? "from below" : "from above") << ", step " << step;
        }
    }
}

}  // namespace
