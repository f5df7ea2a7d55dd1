/*
 * Checks the two attack objects, a sword swing tied to its owner and a shot that flies by itself,
 * in small rooms built afresh per test or per case. addTo places an object in a room and hands
 * back a pointer for the checks, and steps then run until the swing or shot has hit, stopped or
 * gone. Targets record their contacts in a ContactLog vector, and event callbacks report through a
 * context pointer. A removed object is destroyed, so whatever a test needs from it has to be noted
 * before or during the removal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/model/ProjectileModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/TestRoom.h"

namespace {

constexpr float kRadius = MovingEntityModel::DEFAULT_RADIUS;

// Besides damage 2, the trailing values fix the blade's shape: its inner end is 0.25 from the
// owner, and its tip is 1.0 away straight ahead but 0.5 away at either side. The sweep and bounds
// tests expect coordinates worked out from these numbers, so a change here changes theirs.
SwordSwingModel* addSwing(DungeonRoomStateModel& room, MovingEntityModel* owner,
                          bool hurtsPlayer = false, int32_t duration = 24) {
    return addTo<SwordSwingModel>(room, owner, hurtsPlayer, 2, duration, 0.1f, 0.25f, 1.0f, 0.5f);
}

TEST(SwordSwingModelTest, EasesOverItsDurationAndIsRemovedAfterIt) {
    auto room = makeWalledRoom(10, 10);
    Glider* owner =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{5.0f, 5.0f}, Vector2f{0.0f, 0.0f});
    SwordSwingModel* swing = addSwing(*room, owner);
    EXPECT_EQ(swing->type, GAME_OBJECT_TYPE_SWORD_SWING);
    EXPECT_FALSE(swing->atRest());
    std::vector<float> progress;
    for (int step = 1; step <= 24; ++step) {
        stepRoom(*room);
        progress.push_back(swing->progress);
    }
    // Step 1 fills progress[0], so index 11 is the state after 12 of the 24 steps, half way, and
    // index 23 is the completed sweep.
    EXPECT_EQ(progress[11], 0.5f);
    EXPECT_EQ(progress[23], 1.0f);
    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GT(progress[i], progress[i - 1]) << i;
    }
    // Even progress would make both differences equal; a larger gain around the middle shows the
    // slow start.
    EXPECT_GT(progress[12] - progress[11], progress[1] - progress[0]);  // eases in
    // The owner and the swing: reaching progress 1 does not yet remove the swing.
    EXPECT_EQ(room->objectCount(), 2u);
    stepRoom(*room);  // the 25th step removes it
    EXPECT_EQ(room->objectCount(), 1u);
}

TEST(SwordSwingModelTest, BladeSweepsFromTheRightThroughTheFrontToTheLeft) {
    auto room = makeWalledRoom(10, 10);
    Glider* owner =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{5.0f, 5.0f}, Vector2f{0.0f, 0.0f});
    owner->facing = CompassDirection::EAST;
    SwordSwingModel* swing = addSwing(*room, owner);
    struct Case {
        float progress;
        Vector2f inner, tip;
    };
    // Facing east: the owner's right is south, its left north.
    const Case cases[] = {
        {0.0f, {5.0f, 4.75f}, {5.0f, 4.5f}},
        {0.5f, {5.25f, 5.0f}, {6.0f, 5.0f}},
        {1.0f, {5.0f, 5.25f}, {5.0f, 5.5f}},
    };
    for (const Case& c : cases) {
        // Setting the progress directly gives the exact start, middle and end of the sweep without
        // stepping the room.
        swing->progress = c.progress;
        CollisionGeometry geometry = swing->collisionGeometry();
        ASSERT_EQ(geometry.type, COLLISION_GEOMETRY_LINE);
        EXPECT_NEAR(geometry.line.start.x, c.inner.x, 1e-5f) << c.progress;
        EXPECT_NEAR(geometry.line.start.y, c.inner.y, 1e-5f) << c.progress;
        EXPECT_NEAR(geometry.line.end.x, c.tip.x, 1e-5f) << c.progress;
        EXPECT_NEAR(geometry.line.end.y, c.tip.y, 1e-5f) << c.progress;
        // The normal follows the owner's facing, not the blade's angle: at progress 0 the blade
        // points south, yet the normal is still east.
        EXPECT_NEAR(geometry.line.normal.x, 1.0f, 1e-6f);
        EXPECT_NEAR(geometry.line.normal.y, 0.0f, 1e-6f);
    }
    // The swing follows its owner, and its bounds cover the whole reachable rectangle.
    owner->position = {3.0f, 3.0f};
    owner->facing = CompassDirection::NORTH;
    // With the owner at (3, 3) facing north, the sides reach 0.5 each way, giving 2.5 to 3.5, and
    // the front reaches 1.0, giving 3 to 4. Nothing behind the owner is covered.
    Rect4f bounds = swing->roughBounds();
    EXPECT_NEAR(bounds.left, 2.5f, 1e-6f);
    EXPECT_NEAR(bounds.right, 3.5f, 1e-6f);
    EXPECT_NEAR(bounds.bottom, 3.0f, 1e-6f);
    EXPECT_NEAR(bounds.top, 4.0f, 1e-6f);
    // No step has run since the owner was moved and turned, so the swing must not depend on one to
    // catch up.
    EXPECT_EQ(swing->position, (Vector2f{3.0f, 3.0f}));
    EXPECT_EQ(swing->facing, CompassDirection::NORTH);
}

TEST(SwordSwingModelTest, HitsOnlyTheOppositeSideAlongTheFacing) {
    struct Case {
        bool hurtsPlayer;
        GameObjectType target;
        bool hit;
    };
    const Case cases[] = {
        {false, GAME_OBJECT_TYPE_ENEMY, true},        {false, GAME_OBJECT_TYPE_PLAYER, false},
        {true, GAME_OBJECT_TYPE_PLAYER, true},        {true, GAME_OBJECT_TYPE_ENEMY, false},
        {false, GAME_OBJECT_TYPE_DUNGEON_KEY, false},
    };
    for (const Case& c : cases) {
        auto room = makeWalledRoom(10, 10);
        std::vector<ContactLog> log;
        // The owner stands on the attacking side, so a swing that hurts the player belongs to an
        // enemy and the other kind to a player.
        GameObjectType ownerType = c.hurtsPlayer ? GAME_OBJECT_TYPE_ENEMY : GAME_OBJECT_TYPE_PLAYER;
        Glider* owner = addTo<Glider>(*room, ownerType, Vector2f{3.0f, 5.0f}, Vector2f{0.0f, 0.0f});
        owner->facing = CompassDirection::EAST;
        // Straight ahead, within reach once the blade points forward. Like a creature that
        // turns invulnerable when hit, it declines further contacts.
        Glider* target = addTo<Glider>(*room, c.target, Vector2f{3.5f + kRadius, 5.0f},
                                       Vector2f{0.0f, 0.0f}, &log);
        target->onlyOnce = true;
        // The target's near edge lies at x = 3.5, and the forward blade spans 3.25 to 4.0, so the
        // blade crosses that edge.
        addSwing(*room, owner, c.hurtsPlayer);
        // The limit of 24 steps is the swing's whole duration, so a miss is proven over the full
        // sweep while a hit ends the loop at once.
        for (int step = 0; step < 24 && log.empty(); ++step) {
            stepRoom(*room);
        }
        // A failed count has to end the test here, because log[0] is read below.
        ASSERT_EQ(log.size(), c.hit ? 1u : 0u) << c.target;
        if (c.hit) {
            EXPECT_EQ(log[0].otherType, GAME_OBJECT_TYPE_SWORD_SWING);
            EXPECT_NEAR(log[0].record.normal.x, 1.0f, 1e-6f);
            EXPECT_NEAR(log[0].record.normal.y, 0.0f, 1e-6f);
            EXPECT_EQ(log[0].record.time, 0.0f);
        }
    }
}

TEST(SwordSwingModelTest, DiesWithItsOwnerAndCopiesFollowTheSameOwner) {
    auto room = makeWalledRoom(10, 10);
    Glider* owner =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{4.0f, 4.0f}, Vector2f{0.0f, 0.0f});
    owner->facing = CompassDirection::SOUTHWEST;
    SwordSwingModel* swing = addSwing(*room, owner, true);
    // One step gives stepCount and progress values that a newly made swing would not have, so the
    // checks below show they were copied.
    stepRoom(*room);

    std::unique_ptr<GameObjectModel> copied = swing->copy();
    auto* copy = static_cast<SwordSwingModel*>(copied.get());
    EXPECT_EQ(copy->owner, owner);
    EXPECT_EQ(copy->stepCount, 1);
    EXPECT_EQ(copy->progress, swing->progress);
    EXPECT_EQ(copy->damage, 2);
    EXPECT_EQ(copy->eventDispatcher.registrationCount(), 0u);

    room->removeObject(owner);  // destroyed, as when the controller removes a dead creature
    // The copy was never added to the room, yet it must learn of the owner's end too; otherwise
    // its owner pointer would dangle. Both keep the last place and facing they took from the
    // owner.
    for (SwordSwingModel* orphan : {swing, copy}) {
        EXPECT_EQ(orphan->owner, nullptr);
        EXPECT_TRUE(orphan->markedForRemoval);
        EXPECT_EQ(orphan->position, (Vector2f{4.0f, 4.0f}));
        EXPECT_EQ(orphan->facing, CompassDirection::SOUTHWEST);
        orphan->roughBounds();  // still safe to ask without an owner
    }
    // Being marked is not enough to leave the room; the next step takes the swing out. The copy
    // does not count, as `copied` holds it outside the room.
    stepRoom(*room);
    EXPECT_EQ(room->objectCount(), 0u);
}

// The context must point to an int that outlives the registration.
bool countStop(Atom, void*, void* context) {
    ++*static_cast<int*>(context);
    return false;
}

// Keeps the front edge of the shot the room removes, before it is destroyed.
bool noteFrontEdge(Atom, void* eventData, void* context) {
    // The cast is right as long as the shot is the object being removed. Shots here fly east, so
    // the front edge is the centre plus the radius.
    const auto* shot = static_cast<const ProjectileModel*>(eventData);
    *static_cast<float*>(context) = shot->position.x + shot->radius;
    return false;
}

TEST(ProjectileModelTest, FliesItsRangeAndVanishes) {
    auto room = makeWalledRoom(100, 5);
    ProjectileModel* shot = addTo<ProjectileModel>(*room, false, 1, Vector2f{2.0f, 2.5f},
                                                   Vector2f{1.0f, 0.0f}, 0.09375f, 7.0f, 0.05f);
    EXPECT_EQ(shot->type, GAME_OBJECT_TYPE_PROJECTILE);
    EXPECT_EQ(shot->radius, 0.125f);
    for (int step = 1; step < 75; ++step) {
        // Calling update() directly leaves out collisions and removal, so the shot can still be
        // inspected once it is marked.
        shot->update();
        ASSERT_FALSE(shot->markedForRemoval) << step;
    }
    // After 74 updates the shot has gone 6.9375, short of its range of 7; the 75th brings it to
    // 7.03125. The range is thus tested after the move, and the shot may overshoot by part of a
    // step.
    shot->update();
    EXPECT_TRUE(shot->markedForRemoval);
    EXPECT_EQ(shot->distanceTravelled, 7.03125f);
    EXPECT_EQ(shot->lastPosition.x, 2.0f + 74.0f * 0.09375f);
}

TEST(ProjectileModelTest, StopsAtWallsAndDoorsWithTheWallEvent) {
    struct Case {
        const char* name;
        GameObjectType obstacle;  // GAME_OBJECT_TYPE_NONE: only the wall
        bool hurtsPlayer;
        bool stops;
        int wallEvents;
    };
    const Case cases[] = {
        {"wall", GAME_OBJECT_TYPE_NONE, false, true, 1},
        {"door", GAME_OBJECT_TYPE_DUNGEON_DOOR, false, true, 1},
        {"room exit", GAME_OBJECT_TYPE_ROOM_EXIT, true, true, 0},
        {"enemy", GAME_OBJECT_TYPE_ENEMY, false, true, 0},
        {"own side", GAME_OBJECT_TYPE_PLAYER, false, false, 1},
        {"heal power-up", GAME_OBJECT_TYPE_HEAL_POWERUP, false, false, 1},
        {"key", GAME_OBJECT_TYPE_DUNGEON_KEY, false, false, 1},
    };
    for (const Case& c : cases) {
        auto room = makeRoom({
            "########",
            "#......#",
            "#......#",
            "########",
        });
        std::vector<ContactLog> log;
        if (c.obstacle != GAME_OBJECT_TYPE_NONE) {
            // The box spans x 4 to 5 and the floor's full height, so the shot cannot pass beside
            // it.
            addTo<StillBox>(*room, c.obstacle, Rect4f{4.0f, 5.0f, 1.0f, 3.0f}, &log);
        }
        ProjectileModel* shot =
            addTo<ProjectileModel>(*room, c.hurtsPlayer, 1, Vector2f{2.0f, 2.0f},
                                   Vector2f{1.0f, 0.0f}, 0.25f, 20.0f, 0.05f);
        int stops = 0;
        shot->eventDispatcher.registerForEvent(PROJECTILE_EVENT_SHOT_STOPPED_WALL, countStop,
                                               &stops);
        float frontEdge = 0.0f;
        room->eventDispatcher.registerForEvent(DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED,
                                               noteFrontEdge, &frontEdge);
        // An obstacle that stops the shot does so at its west face, x = 4; otherwise the shot
        // reaches the wall's face at x = 7.
        float stopAt = c.stops && c.obstacle != GAME_OBJECT_TYPE_NONE ? 4.0f : 7.0f;
        bool removed = false;
        // From 2.125 to 7 the front edge needs 20 steps of 0.25, so 40 are ample, and 40 steps
        // cover 10, well within the range of 20. The loop must end on removal because `shot` is
        // destroyed then.
        for (int step = 0; step < 40 && !removed; ++step) {
            removed = room->step(shot);
        }
        // frontEdge is declared after the room and so goes away first; unregistering keeps the
        // room from holding a pointer to it.
        room->eventDispatcher.unregisterForEvent(DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED,
                                                 noteFrontEdge, &frontEdge);
        EXPECT_TRUE(removed) << c.name;
        EXPECT_EQ(stops, c.wallEvents) << c.name;
        EXPECT_EQ(frontEdge, stopAt) << c.name;
        // Objects the shot passes through must not be told of a contact either.
        EXPECT_EQ(log.size(), c.stops && c.obstacle != GAME_OBJECT_TYPE_NONE ? 1u : 0u) << c.name;
    }
}

TEST(ProjectileModelTest, CopiesEveryFieldButNoListeners) {
    ProjectileModel shot(nullptr, true, 3, {1.0f, 2.0f}, {0.0f, -1.0f}, 0.125f, 5.0f, 0.25f);
    // countStop writes through its context, so this null one is acceptable only because the single
    // update() below does not raise the wall event.
    shot.eventDispatcher.registerForEvent(PROJECTILE_EVENT_SHOT_STOPPED_WALL, countStop, nullptr);
    shot.update();
    std::unique_ptr<GameObjectModel> copied = shot.copy();
    auto* copy = static_cast<ProjectileModel*>(copied.get());
    EXPECT_EQ(copy->eventDispatcher.registrationCount(), 0u);
    EXPECT_EQ(copy->type, GAME_OBJECT_TYPE_PROJECTILE);
    EXPECT_EQ(copy->position, (Vector2f{1.0f, 1.875f}));
    EXPECT_EQ(copy->lastPosition, (Vector2f{1.0f, 2.0f}));
    EXPECT_EQ(copy->distanceTravelled, 0.125f);
    EXPECT_TRUE(copy->hurtsPlayer);
    EXPECT_EQ(copy->damage, 3);
    EXPECT_EQ(copy->knockback, 0.25f);
    EXPECT_EQ(copy->range, 5.0f);
}

}  // namespace
