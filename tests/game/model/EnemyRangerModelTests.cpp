/*
 * Checks when a ranger shoots, chases, strafes and reloads, counted in exact simulation steps. The
 * fixture puts one ranger and one player in an open room, and a handler on the ranger's shoot
 * event notes the step and damage of each shot. Tests advance time through the fixture's own run,
 * so its step counter stays level with the room, and then compare the notes and the ranger's state
 * with expected values.
 */
#include "game/model/EnemyRangerModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/model/PlayerModel.h"
#include "game/model/ProjectileModel.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

constexpr int32_t UNTOUCHABLE = 1000000;

// The room owns both creatures and the pointers only borrow them. The shoot handler is registered
// with this object's address, so a Ranger must stay where it was built.
struct Ranger {
    EnemyTestRoom room = EnemyTestRoom::open(24, 12);
    EnemyRangerModel* enemy;
    PlayerModel* player;
    std::vector<int> shotSteps;
    std::vector<int32_t> damages;
    int step = 0;

    Ranger(int32_t rank, float distance) {
        enemy = room.add(EnemyRangerModel::create(room.room.get(), rank, CompassDirection::EAST,
                                                  {5.5f, 5.5f}, {}, {}));
        player = room.add(
            PlayerModel::create(room.room.get(), CompassDirection::WEST, {5.5f + distance, 5.5f}));
        player->lastPosition = player->position;
        player->invulnerableTimer = UNTOUCHABLE;  // attacks pass through; this is about timing
        enemy->eventDispatcher.registerForEvent(ENEMY_EVENT_SHOOT, &shot, this);
    }
    // Records the step and the shot just added to the room.
    static bool shot(Atom, void*, void* context) {
        auto* self = static_cast<Ranger*>(context);
        self->shotSteps.push_back(self->step);
        // Takes the last object in the list as the shot without checking its type, so the event
        // has to be dispatched after the projectile was added and before anything else is.
        const auto* added = static_cast<const ProjectileModel*>(
            self->room.room->objectAtIndex(self->room.room->objectCount() - 1));
        self->damages.push_back(added->damage);
        return false;
    }
    void run(int steps) {
        for (int i = 0; i < steps; i++) {
            // Counted before the room runs, so a shot fired in the very first step is noted as
            // step 1.
            step++;
            room.step();
        }
    }
};

TEST(EnemyRangerModelTest, ShootsWithinRangeElseChases) {
    struct Case {
        int32_t rank;
        float distance;
        AIState state;
        float maxSpeed;
    };
    // Each pair lies 0.1 tiles either side of a rank's shooting range: 7, 7.5 and 8.5. All are
    // below the sight distance of 9, so sight does not decide the outcome. The speeds are 17, 19
    // and 22 512ths, exact in a float, and can be compared without tolerance.
    const Case cases[] = {
        {0, 6.9f, AI_STATE_ATTACK, 0.033203125f}, {0, 7.1f, AI_STATE_CHASE, 0.033203125f},
        {1, 7.4f, AI_STATE_ATTACK, 0.037109375f}, {1, 7.6f, AI_STATE_CHASE, 0.037109375f},
        {2, 8.4f, AI_STATE_ATTACK, 0.04296875f},  {2, 8.6f, AI_STATE_CHASE, 0.04296875f},
    };
    for (const Case& c : cases) {
        Ranger r(c.rank, c.distance);
        EXPECT_EQ(r.enemy->enemyType, ENEMY_TYPE_RANGER);
        EXPECT_EQ(r.enemy->patrolSightDistance, 9.0f);
        r.enemy->aiUpdate();
        EXPECT_EQ(r.enemy->aiState, c.state) << "rank " << c.rank << " at " << c.distance;
        EXPECT_EQ(r.enemy->maxSpeed, c.maxSpeed);
    }
}

TEST(EnemyRangerModelTest, FiresItsMagazineThenStrafesAndReloads) {
    Ranger r(1, 5.0f);
    EXPECT_EQ(r.enemy->shotsLeft, 4);
    r.run(15);
    ASSERT_EQ(r.enemy->aiState, AI_STATE_ATTACK);
    const auto shots = r.room.all<ProjectileModel>(GAME_OBJECT_TYPE_PROJECTILE);
    ASSERT_EQ(shots.size(), 1u);
    // The first shot leaves the ranger's edge flying east, and flies in the step it was fired.
    EXPECT_EQ(shots[0]->lastPosition, (Vector2f{5.5f + 0.4375f - 0.125f, 5.5f}));
    EXPECT_EQ(shots[0]->direction, (Vector2f{1.0f, 0.0f}));
    EXPECT_TRUE(shots[0]->hurtsPlayer);
    EXPECT_EQ(shots[0]->damage, 2);
    EXPECT_EQ(shots[0]->speed, 0.09375f);
    EXPECT_EQ(shots[0]->range, 8.0f);
    EXPECT_EQ(shots[0]->knockback, 0.0625f);

    r.run(75);
    EXPECT_EQ(r.shotSteps, (std::vector<int>{15, 40, 65, 90}));
    EXPECT_EQ(r.enemy->shotsLeft, 0);
    EXPECT_EQ(r.enemy->strafeTimer, 100);

    // 100 steps of strafing towards the spot 4 tiles from the player on the ranger's side.
    r.run(10);
    EXPECT_GT(r.enemy->velocity.x, 0.0f);
    r.run(89);
    EXPECT_EQ(r.enemy->shotsLeft, 0);
    r.run(1);
    EXPECT_EQ(r.enemy->moveX, 0);
    EXPECT_EQ(r.enemy->shotsLeft, 4);
    EXPECT_NEAR(r.enemy->position.x, 10.5f - EnemyRangerModel::STRAFE_DISTANCE, 0.3f);
    EXPECT_NEAR(r.enemy->position.y, 5.5f, 0.001f);
    EXPECT_EQ(r.enemy->facing, CompassDirection::EAST);

    r.run(26);
    // The 100 strafing steps after the shot at 90 end at step 190; the new magazine starts at once
    // with 191, and 216 is the usual 25 steps later.
    EXPECT_EQ(r.shotSteps, (std::vector<int>{15, 40, 65, 90, 191, 216}));
}

TEST(EnemyRangerModelTest, RankTwoMagazinesHitHarderEveryThirdShot) {
    Ranger r(2, 5.0f);
    // 15 steps to the first shot, five gaps of 15 to the sixth at step 90, 80 of strafing, then 90
    // for the second six: 260 in all.
    r.run(15 + 5 * 15 + 80 + 6 * 15);
    ASSERT_EQ(r.shotSteps.size(), 12u);
    EXPECT_EQ(r.damages, (std::vector<int32_t>{4, 4, 5, 4, 4, 5, 4, 4, 5, 4, 4, 5}));
}

TEST(EnemyRangerModelTest, HitReactionHoldsBackTheShot) {
    Ranger r(1, 5.0f);
    r.run(25);
    // Hit 15 steps before the next shot is due: the 20 steps of hit reaction delay it by 5.
    r.enemy->takeDamage(1, CompassDirection::EAST);
    EXPECT_EQ(r.enemy->aiState, AI_STATE_ATTACK);
    r.run(19);
    EXPECT_EQ(r.shotSteps, (std::vector<int>{15}));
    r.run(1);
    EXPECT_EQ(r.shotSteps, (std::vector<int>{15, 45}));
}

}  // namespace
