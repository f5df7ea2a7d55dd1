/*
 * Steps entities through movement, braking and collision without a room, passing a null one to the
 * constructor. Input calls set a direction per axis, `update` turns it into velocity, position and
 * facing, and `collision` then corrects the velocity and the rest of the move. The tests write
 * public fields directly to start in the middle of such a sequence. Many values are compared
 * exactly, so changing the order of the float arithmetic can break them even when the behaviour
 * looks the same.
 */
#include <gtest/gtest.h>

#include "game/model/MovingEntityModel.h"

namespace {

// A creature of the given kind, as players and enemies are to the collision response.
class Creature : public MovingEntityModel {
  public:
    // The type is assigned after the base constructor has run. Collision responses and
    // `wouldCollide` depend on it, so one class can play a door, a key, an enemy or a player.
    explicit Creature(GameObjectType kind) : MovingEntityModel(nullptr) { type = kind; }
};

void steps(MovingEntityModel& entity, int count) {
    for (int i = 0; i < count; ++i) {
        entity.update();
    }
}

TEST(MovingEntityModelTest, LatestPressOfAnAxisWinsAndReleaseStartsTheGrace) {
    MovingEntityModel entity(nullptr);
    entity.startMovingLeft();
    entity.startMovingRight();
    steps(entity, 1);
    EXPECT_EQ(entity.moveX, 1);
    EXPECT_GT(entity.velocity.x, 0.0f);
    EXPECT_EQ(entity.facing, CompassDirection::EAST);

    // Right replaced left as the active direction, so this late release must neither stop the
    // entity nor start the release timer.
    entity.stopMovingLeft();  // not the active direction
    EXPECT_EQ(entity.moveX, 1);
    EXPECT_EQ(entity.releaseTimerX, 0);

    entity.stopMovingRight();
    EXPECT_EQ(entity.moveX, 0);
    EXPECT_EQ(entity.releaseTimerX, 10);
}

TEST(MovingEntityModelTest, DiagonalFacingSurvivesTenStepsAfterARelease) {
    auto headingNorthWest = [](MovingEntityModel& entity) {
        entity.startMovingLeft();
        entity.startMovingUp();
        steps(entity, 1);
        EXPECT_EQ(entity.facing, CompassDirection::NORTHWEST);
    };

    // Up released while left is held: north-west for ten steps, then west.
    MovingEntityModel oneHeld(nullptr);
    headingNorthWest(oneHeld);
    oneHeld.stopMovingUp();
    // Nine steps and then one more pin the boundary: the diagonal still holds after step 9 and
    // gives way to the held direction on step 10.
    steps(oneHeld, 9);
    EXPECT_EQ(oneHeld.facing, CompassDirection::NORTHWEST);
    steps(oneHeld, 1);
    EXPECT_EQ(oneHeld.facing, CompassDirection::WEST);

    // Both released within ten steps: north-west stays for good.
    MovingEntityModel bothReleased(nullptr);
    headingNorthWest(bothReleased);
    bothReleased.stopMovingUp();
    // Five steps lie inside the ten-step grace, so the second release comes while the facing is
    // still diagonal. The 200 steps after it show that the expiring timers do not turn the entity
    // later.
    steps(bothReleased, 5);
    bothReleased.stopMovingLeft();
    steps(bothReleased, 200);
    EXPECT_EQ(bothReleased.facing, CompassDirection::NORTHWEST);
    EXPECT_TRUE(bothReleased.atRest());
}

TEST(MovingEntityModelTest, AccelerationIsClampedPerAxis) {
    MovingEntityModel entity(nullptr);
    entity.startMovingRight();
    entity.startMovingDown();
    steps(entity, 1);
    // Down is negative y. One step adds 0.001 on each axis, so 21 steps would reach 0.021 without
    // the limit of 0.01. Because each axis is clamped separately, a diagonal move is faster
    // overall, about 0.0141.
    EXPECT_EQ(entity.velocity, (Vector2f{0.001f, -0.001f}));
    EXPECT_EQ(entity.position, entity.velocity);
    EXPECT_EQ(entity.lastPosition, (Vector2f{0.0f, 0.0f}));
    steps(entity, 20);
    EXPECT_EQ(entity.velocity, (Vector2f{0.01f, -0.01f}));
    EXPECT_EQ(entity.facing, CompassDirection::SOUTHEAST);
}

TEST(MovingEntityModelTest, AKnockedBackEntityBrakesBeforeItAcceleratesAgain) {
    MovingEntityModel entity(nullptr);
    // Three times the input limit, as after a knock-back. Ten brakes of 0.002 bring 0.03 down to
    // about 0.01, so the twelve steps cover both the braking and the return to held input.
    entity.velocity = {0.03f, 0.0f};
    entity.startMovingRight();
    std::vector<float> speeds;
    for (int i = 0; i < 12; ++i) {
        entity.update();
        speeds.push_back(entity.velocity.x);
    }
    // Down by 0.002 a step until within 0.01, then input applies (clamped at the limit).
    for (size_t i = 1; i < speeds.size(); ++i) {
        if (speeds[i - 1] > 0.01f) {
            EXPECT_FLOAT_EQ(speeds[i], speeds[i - 1] - 0.002f) << i;
        } else {
            EXPECT_EQ(speeds[i], 0.01f) << i;
        }
    }
    EXPECT_EQ(speeds.back(), 0.01f);
}

TEST(MovingEntityModelTest, BrakingStopsAtExactlyZero) {
    MovingEntityModel entity(nullptr);
    // The speed here is about 0.0011, less than one brake of 0.002. Subtracting the full amount
    // would send the entity backwards, so the step has to end at zero.
    entity.velocity = {0.001f, 0.0005f};
    steps(entity, 1);
    EXPECT_EQ(entity.velocity, (Vector2f{0.0f, 0.0f}));
    EXPECT_TRUE(entity.atRest());

    // A diagonal glide brakes along its own direction: 0.002 / √2 per axis.
    entity.velocity = {0.005f, -0.005f};
    steps(entity, 1);
    EXPECT_EQ(entity.velocity.x, 0.005f - 0.70710677f * 0.002f);
    EXPECT_EQ(entity.velocity.y, -entity.velocity.x);
    // The diagonal speed starts near 0.00707 and falls to about 0.00507, 0.00307 and 0.00107, so
    // the fourth brake is the one that must stop at zero.
    steps(entity, 3);
    EXPECT_EQ(entity.velocity, (Vector2f{0.0f, 0.0f}));
}

TEST(MovingEntityModelTest, HeldInputAgainstAWallIsNotAtRest) {
    MovingEntityModel entity(nullptr);
    entity.startMovingUp();
    // No step has run and the velocity is still zero, so it is the held input alone that keeps the
    // entity from being at rest.
    EXPECT_FALSE(entity.atRest());
    // Both release timers start, although only the vertical axis was held.
    entity.stopMoving();
    EXPECT_TRUE(entity.atRest());
    EXPECT_EQ(entity.releaseTimerX, 10);
    EXPECT_EQ(entity.releaseTimerY, 10);
}

TEST(MovingEntityModelTest, WallsAndDoorsRemoveOnlyTheNormalComponent) {
    Creature door(GAME_OBJECT_TYPE_DUNGEON_DOOR);
    Creature key(GAME_OBJECT_TYPE_DUNGEON_KEY);
    struct Case {
        const GameObjectModel* other;
        Vector2f expectedVelocity;
    };
    // A null object stands for a wall. The normal points along x, so a wall or door cancels the
    // 0.02 and leaves the 0.01 along y, letting the entity slide.
    const Case cases[] = {
        {nullptr, {0.0f, 0.01f}},
        {&door, {0.0f, 0.01f}},
        {&key, {0.02f, 0.01f}},  // other kinds do not push back
    };
    for (const Case& c : cases) {
        MovingEntityModel entity(nullptr);
        entity.lastPosition = {0.0f, 0.0f};
        entity.position = {0.02f, 0.01f};
        entity.velocity = {0.02f, 0.01f};
        entity.collision(c.other, {0.5f, 1.0f, {-1.0f, 0.0f}}, 1.0f);
        EXPECT_EQ(entity.velocity, c.expectedVelocity);
        // Contact at half the step, then the rest of it with the new velocity.
        EXPECT_EQ(entity.lastPosition, (Vector2f{0.01f, 0.005f}));
        EXPECT_EQ(entity.position, entity.lastPosition + c.expectedVelocity * 0.5f);
    }
}

TEST(MovingEntityModelTest, CreaturesMeetAtTheirMeanNormalVelocity) {
    Creature enemy(GAME_OBJECT_TYPE_ENEMY);
    enemy.velocity = {-0.01f, 0.0f};
    Creature player(GAME_OBJECT_TYPE_PLAYER);
    player.velocity = {0.03f, 0.005f};
    player.position = player.velocity;
    // The normal components average to (0.03 - 0.01) / 2 = 0.01, while the 0.005 across the normal
    // is untouched. Contact is at time 0 and the last argument is 0.5, so the player moves half a
    // step at the new velocity.
    player.collision(&enemy, {0.0f, 0.875f, {1.0f, 0.0f}}, 0.5f);
    EXPECT_EQ(player.velocity, (Vector2f{0.01f, 0.005f}));
    EXPECT_EQ(player.position, player.velocity * 0.5f);

    player.inertia = 1.0f;  // an immovable creature keeps its velocity
    // Plain averaging would now give (0.01 - 0.01) / 2 = 0, so the unchanged x shows the effect of
    // the inertia.
    player.collision(&enemy, {0.0f, 0.875f, {1.0f, 0.0f}}, 1.0f);
    EXPECT_EQ(player.velocity, (Vector2f{0.01f, 0.005f}));
}

TEST(MovingEntityModelTest, GeometryCollisionInterestAndInterpolation) {
    MovingEntityModel entity(nullptr);
    entity.lastPosition = {2.0f, 3.0f};
    entity.position = {1.5f, 3.25f};
    // The bounds cover the box at both ends of the step. Half of 0.875 is 0.4375, so left is 1.5 -
    // 0.4375 = 1.0625 and right is 2 + 0.4375 = 2.4375. The geometry below gives lower-left
    // corners, not centres.
    Rect4f bounds = entity.roughBounds();
    EXPECT_EQ(bounds.left, 1.0625f);
    EXPECT_EQ(bounds.right, 2.4375f);
    EXPECT_EQ(bounds.bottom, 2.5625f);
    EXPECT_EQ(bounds.top, 3.6875f);
    CollisionGeometry geometry = entity.collisionGeometry();
    EXPECT_EQ(geometry.type, COLLISION_GEOMETRY_BOX);
    EXPECT_EQ(geometry.box.lastPosition, (Vector2f{1.5625f, 2.5625f}));
    EXPECT_EQ(geometry.box.position, (Vector2f{1.0625f, 2.8125f}));
    EXPECT_EQ(geometry.box.width, 0.875f);
    EXPECT_EQ(geometry.box.height, 0.875f);

    // Only the start of the step moves, halfway towards the end: x goes from 2 to 1.75. The end
    // position stays.
    entity.interpolate(0.5f);
    EXPECT_EQ(entity.lastPosition, (Vector2f{1.75f, 3.125f}));
    EXPECT_EQ(entity.position, (Vector2f{1.5f, 3.25f}));

    for (int kind = GAME_OBJECT_TYPE_NONE; kind <= GAME_OBJECT_TYPE_ROOM_EXIT; ++kind) {
        Creature other(static_cast<GameObjectType>(kind));
        // The rule is tested on raw enum values, so reordering `GameObjectType` changes which
        // kinds this expects to collide.
        EXPECT_EQ(entity.wouldCollide(other), kind >= 1 && kind <= 4) << kind;
    }
}

bool countCall(Atom, void*, void* context) {
    ++*static_cast<int*>(context);
    return false;
}

TEST(MovingEntityModelTest, CopiesKeepMotionButNotListenersOrTuning) {
    // Declared outside the block because destroying `original` at its end still writes to this
    // counter.
    int calls = 0;
    {
        Creature original(GAME_OBJECT_TYPE_ENEMY);
        original.eventDispatcher.registerForEvent(GAME_OBJECT_EVENT_DISPOSED, countCall, &calls);
        original.startMovingLeft();
        original.update();
        // Differs from the default so that the copy's return to the default limit can be seen.
        original.maxSpeed = 0.5f;
        original.markedForRemoval = true;

        std::unique_ptr<GameObjectModel> copy = original.copy();
        auto* moving = static_cast<MovingEntityModel*>(copy.get());
        EXPECT_EQ(copy->eventDispatcher.registrationCount(), 0u);
        EXPECT_TRUE(copy->markedForRemoval);
        EXPECT_EQ(moving->velocity, original.velocity);
        EXPECT_EQ(moving->position, original.position);
        EXPECT_EQ(moving->moveX, -1);
        EXPECT_EQ(moving->facing, CompassDirection::WEST);
        EXPECT_EQ(moving->maxSpeed, MovingEntityModel::DEFAULT_MAX_SPEED);
        // Destroying the copy must not reach the original's listener, so the count stays 0 until
        // `original` itself goes.
        copy.reset();
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);
}

}  // namespace
