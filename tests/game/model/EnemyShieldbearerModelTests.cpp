#include "game/model/EnemyShieldbearerModel.h"

#include <gtest/gtest.h>

#include "game/model/PlayerModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

constexpr int32_t UNTOUCHABLE = 1000000;

TEST(EnemyShieldbearerModelTest, TheRaisedShieldStopsBlowsFromTheFrontOnly) {
    EnemyTestRoom room = EnemyTestRoom::open(10, 10);
    const struct {
        CompassDirection from;
        bool blocked;
    } cases[] = {
        {CompassDirection::NORTH, true},      {CompassDirection::NORTHEAST, true},
        {CompassDirection::NORTHWEST, true},  {CompassDirection::EAST, false},
        {CompassDirection::WEST, false},      {CompassDirection::SOUTH, false},
        {CompassDirection::SOUTHEAST, false}, {CompassDirection::SOUTHWEST, false},
    };
    for (const auto& c : cases) {
        auto enemy = EnemyShieldbearerModel::create(room.room.get(), 1, CompassDirection::NORTH,
                                                    {5.5f, 5.5f}, {}, {});
        ASSERT_EQ(enemy->health, 16);
        enemy->takeDamage(3, c.from);
        EXPECT_EQ(enemy->health, c.blocked ? 16 : 13) << static_cast<int>(c.from);
        EXPECT_EQ(enemy->lastHitHarmless, c.blocked);
        // Whatever hit it, it turns to face the blow.
        EXPECT_EQ(enemy->facing, c.from);
    }
}

TEST(EnemyShieldbearerModelTest, TurnsSlowlyAtCloseQuartersAndLowersItsShieldToSwing) {
    EnemyTestRoom room = EnemyTestRoom::open(12, 12);
    auto* enemy = room.add(EnemyShieldbearerModel::create(
        room.room.get(), 0, CompassDirection::NORTH, {5.5f, 5.5f}, {}, {}));
    // The player stands close, to the north-east: seen, but not yet faced.
    auto* player =
        room.add(PlayerModel::create(room.room.get(), CompassDirection::SOUTH, {6.75f, 6.75f}));
    player->lastPosition = player->position;
    player->invulnerableTimer = UNTOUCHABLE;
    room.steps(15);
    ASSERT_EQ(enemy->aiState, AI_STATE_ATTACK);
    EXPECT_EQ(enemy->facing, CompassDirection::NORTHEAST);
    // Facing it now, it swings at once and lowers its shield.
    EXPECT_EQ(room.all<SwordSwingModel>(GAME_OBJECT_TYPE_SWORD_SWING).size(), 1u);
    EXPECT_TRUE(enemy->exposed());
    EXPECT_FALSE(enemy->blocks(CompassDirection::NORTHEAST));

    // The player walks round to the south-east; the shieldbearer keeps its swing's facing through
    // the 70 steps of its cooldown, then turns one step of the compass each 30 steps.
    player->position = player->lastPosition = {6.75f, 4.25f};
    room.steps(69);
    EXPECT_EQ(enemy->facing, CompassDirection::NORTHEAST);
    room.steps(1);
    EXPECT_EQ(enemy->facing, CompassDirection::EAST);
    EXPECT_TRUE(enemy->exposed());
    room.steps(14);  // 24 + 60 steps after the swing: the shield is up again
    EXPECT_FALSE(enemy->exposed());
    EXPECT_TRUE(enemy->blocks(CompassDirection::EAST));
    EXPECT_FALSE(enemy->blocks(CompassDirection::SOUTH));
    room.steps(15);
    EXPECT_EQ(enemy->facing, CompassDirection::EAST);
    room.steps(1);
    EXPECT_EQ(enemy->facing, CompassDirection::SOUTHEAST);
}

TEST(EnemyShieldbearerModelTest, ASpeedstersDashKnocksTheShieldAside) {
    EnemyTestRoom room = EnemyTestRoom::open(14, 8);
    auto* enemy = room.add(EnemyShieldbearerModel::create(
        room.room.get(), 0, CompassDirection::WEST, {8.5f, 4.5f}, {}, {}));
    auto* speedster = room.add(
        PlayerSpeedsterModel::create(room.room.get(), CompassDirection::EAST, {4.5f, 4.5f}));
    speedster->lastPosition = speedster->position;
    speedster->startAttack();
    room.steps(20);
    EXPECT_LT(enemy->health, 6);
    EXPECT_TRUE(enemy->exposed());
}

}  // namespace
