#include "game/model/EnemyGyreModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/model/PlayerModel.h"
#include "game/model/ProjectileModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

TEST(EnemyGyreModelTest, FiresFourTurningLinesThenOverheatsAndOnlyThenCanBeHurt) {
    EnemyTestRoom room = EnemyTestRoom::open(16, 16);
    auto* boss = room.add(
        EnemyGyreModel::create(room.room.get(), 0, CompassDirection::NORTH, {8.5f, 8.5f}, {}, {}));
    EXPECT_EQ(describeEnemyType(boss->enemyType).name, std::string("the Gyre"));
    EXPECT_TRUE(describeEnemyType(boss->enemyType).boss);
    room.addUntouchablePlayer({10.5f, 13.5f});
    room.steps(15);
    ASSERT_TRUE(boss->roused);
    room.steps(30);
    auto shots = room.all<ProjectileModel>(GAME_OBJECT_TYPE_PROJECTILE);
    ASSERT_EQ(shots.size(), 4u);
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
    EXPECT_FALSE(boss->vulnerable());
    room.step();
    EXPECT_TRUE(boss->vulnerable());
    const CompassDirection facing = boss->facing;
    room.steps(100);
    EXPECT_EQ(boss->facing, facing);  // silent and still
    boss->invulnerableTimer = 0;
    boss->takeDamage(5, CompassDirection::EAST);
    EXPECT_EQ(boss->health, 3);
    room.steps(79);
    EXPECT_TRUE(boss->vulnerable());
    room.step();
    EXPECT_FALSE(boss->vulnerable());
    EXPECT_EQ(boss->volleysLeft, 20);
}

// A player pushed onto the Gyre's centre does not stay inside it, out of reach of shots that
// start within its radius: the two are pushed apart, and the next volley hits.
TEST(EnemyGyreModelTest, APlayerPushedOntoItsCentreIsHitByTheNextVolley) {
    EnemyTestRoom room = EnemyTestRoom::open(16, 16);
    auto* boss = room.add(
        EnemyGyreModel::create(room.room.get(), 0, CompassDirection::NORTH, {8.5f, 8.5f}, {}, {}));
    auto* player =
        room.add(PlayerModel::create(room.room.get(), CompassDirection::SOUTH, {8.5f, 8.5f}));
    player->lastPosition = player->position;
    int steps = 0;
    while (player->health == PlayerModel::STARTING_HEALTH && steps < 60) {
        room.step();
        ++steps;
        // Moved out of the Gyre by the end of every step.
        const Vector2f apart = player->position - boss->position;
        ASSERT_GE(std::max(std::abs(apart.x), std::abs(apart.y)),
                  player->radius + boss->radius - CollisionManager::CONTACT_TOLERANCE)
            << steps;
    }
    EXPECT_TRUE(boss->roused);
    EXPECT_LT(player->health, PlayerModel::STARTING_HEALTH) << "after " << steps << " steps";
}

}  // namespace
