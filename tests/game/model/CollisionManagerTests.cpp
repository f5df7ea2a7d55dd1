#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/model/CollisionManager.h"
#include "game/model/ProjectileModel.h"
#include "tests/game/model/TestRoom.h"

namespace {

constexpr float kRadius = MovingEntityModel::DEFAULT_RADIUS;

TEST(CollisionManagerTest, WallContactRemovesOnlyTheNormalComponent) {
    auto room = makeWalledRoom(8, 8);
    std::vector<ContactLog> log;
    // Right edge 0.125 short of the wall column x = 7, moving right and up.
    Glider* glider =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{7.0f - 0.125f - kRadius, 3.5f},
                      Vector2f{0.25f, 0.125f}, &log);
    stepRoom(*room);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].wall);
    EXPECT_EQ(log[0].record.time, 0.5f);
    EXPECT_EQ(log[0].record.normal, (Vector2f{-1.0f, 0.0f}));
    EXPECT_EQ(log[0].record.contactLength, 0.875f);
    EXPECT_EQ(glider->velocity, (Vector2f{0.0f, 0.125f}));
    EXPECT_EQ(glider->position, (Vector2f{7.0f - kRadius, 3.625f}));
}

TEST(CollisionManagerTest, BoxStartingOnAFaceStopsAtOnceAndSlidingProducesNoContact) {
    struct Case {
        const char* name;
        Vector2f center;
        Vector2f velocity;
        size_t contacts;
        float time;
        Vector2f velocityAfter;
    };
    const float onFace = 7.0f - kRadius;  // right edge exactly on the wall's face
    const Case cases[] = {
        {"on the face", {onFace, 3.5f}, {0.01f, 0.005f}, 1, 0.0f, {0.0f, 0.005f}},
        {"just short", {onFace - 0.0001f, 3.5f}, {0.01f, 0.005f}, 1, 0.01f, {0.0f, 0.005f}},
        // Starting within the tolerance inside the face counts as a contact at the start.
        {"just inside", {onFace + 0.0001f, 3.5f}, {0.01f, 0.005f}, 1, 0.0f, {0.0f, 0.005f}},
        {"along the face", {onFace, 3.5f}, {0.0f, 0.05f}, 0, 0.0f, {0.0f, 0.05f}},
        {"along the floor", {3.5f, 1.0f + kRadius}, {-0.05f, 0.0f}, 0, 0.0f, {-0.05f, 0.0f}},
    };
    for (const Case& c : cases) {
        auto room = makeWalledRoom(8, 8);
        std::vector<ContactLog> log;
        Glider* glider = addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, c.center, c.velocity, &log);
        stepRoom(*room);
        ASSERT_EQ(log.size(), c.contacts) << c.name;
        if (c.contacts > 0) {
            EXPECT_NEAR(log[0].record.time, c.time, 1e-4f) << c.name;
            EXPECT_GE(log[0].record.time, 0.0f) << c.name;
        }
        EXPECT_EQ(glider->velocity, c.velocityAfter) << c.name;
        EXPECT_LE(glider->position.x + kRadius, 7.0001f) << c.name;
    }
}

TEST(CollisionManagerTest, DiagonalMoveIntoAnInsideCornerStopsInTwoPasses) {
    auto room = makeWalledRoom(6, 6);
    std::vector<ContactLog> log;
    Glider* glider = addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY,
                                   Vector2f{5.0f - 0.125f - kRadius, 5.0f - 0.125f - kRadius},
                                   Vector2f{0.25f, 0.25f}, &log);
    stepRoom(*room);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].record.normal, (Vector2f{-1.0f, 0.0f}));  // x face wins a tie in time
    EXPECT_EQ(log[0].timeslice, 1.0f);
    EXPECT_EQ(log[1].record.normal, (Vector2f{0.0f, -1.0f}));
    EXPECT_EQ(log[1].record.time, 0.0f);
    EXPECT_EQ(log[1].timeslice, 0.5f);
    EXPECT_EQ(glider->velocity, (Vector2f{0.0f, 0.0f}));
    EXPECT_EQ(glider->position, (Vector2f{5.0f - kRadius, 5.0f - kRadius}));
}

TEST(CollisionManagerTest, BoxesMeetingHeadOnMeetHalfWay) {
    auto room = makeWalledRoom(10, 5);
    std::vector<ContactLog> log;
    // Each covers 0.25 in the step; the gap between them is 0.25.
    Glider* left = addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{3.0f, 2.5f},
                                 Vector2f{0.25f, 0.0f}, &log);
    Glider* right =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{3.0f + 2.0f * kRadius + 0.25f, 2.5f},
                      Vector2f{-0.25f, 0.0f}, &log);
    stepRoom(*room);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].receiver, left);
    EXPECT_EQ(log[0].otherType, GAME_OBJECT_TYPE_ENEMY);
    EXPECT_EQ(log[0].record.time, 0.5f);
    EXPECT_EQ(log[0].record.normal, (Vector2f{1.0f, 0.0f}));
    EXPECT_EQ(log[0].record.contactLength, 0.875f);
    EXPECT_EQ(log[1].receiver, right);
    EXPECT_EQ(log[1].otherType, GAME_OBJECT_TYPE_PLAYER);
    EXPECT_EQ(log[1].record.time, 0.5f);
    EXPECT_EQ(log[1].record.normal, (Vector2f{-1.0f, 0.0f}));
    // Equal inertia: the normal velocities meet at their mean, here zero, at the contact point.
    EXPECT_EQ(left->velocity, (Vector2f{0.0f, 0.0f}));
    EXPECT_EQ(right->velocity, (Vector2f{0.0f, 0.0f}));
    EXPECT_EQ(left->position.x, 3.125f);
    EXPECT_EQ(right->position.x, 3.125f + 2.0f * kRadius);
}

TEST(CollisionManagerTest, SnapshotsShowEachSideTheOtherBeforeItResponded) {
    auto room = makeWalledRoom(10, 5);
    // The right one is still; the left one's velocity is halved by the contact, and the right
    // one must still see the original 0.25, so it ends at half of that.
    Glider* left =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{3.0f, 2.5f}, Vector2f{0.25f, 0.0f});
    Glider* right =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{3.0f + 2.0f * kRadius + 0.125f, 2.5f},
                      Vector2f{0.0f, 0.0f});
    stepRoom(*room);
    EXPECT_EQ(left->velocity.x, 0.125f);
    EXPECT_EQ(right->velocity.x, 0.125f);
}

TEST(CollisionManagerTest, TieWindowPrefersTheLongerContact) {
    // The first glider reaches a wall whose face overlaps it over 0.25 only, slightly before
    // (or at the same time as) the second, which meets a wall over its full 0.875.
    struct Case {
        const char* name;
        float earlierBy;  // how much sooner the first glider's contact comes
        bool longerFirst;
    };
    const Case cases[] = {
        {"same time", 0.0f, true},
        {"within the window", 1.0f / 32768.0f, true},
        {"outside the window", 1.0f / 2048.0f, false},
    };
    for (const Case& c : cases) {
        auto room = makeRoom({
            "............",
            "............",
            "..........#.",
            "............",
            "............",
            "............",
            "..........#.",
            "............",
        });
        std::vector<ContactLog> log;
        // Moving 0.25 a step: a gap of 0.125 is reached at t = 0.5.
        float gap = 0.125f - 0.25f * c.earlierBy;
        Glider* partial = addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER,
                                        Vector2f{10.0f - gap - kRadius, 5.75f + kRadius},
                                        Vector2f{0.25f, 0.0f}, &log);
        Glider* full =
            addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{10.0f - 0.125f - kRadius, 1.5f},
                          Vector2f{0.25f, 0.0f}, &log);
        stepRoom(*room);
        ASSERT_EQ(log.size(), 2u) << c.name;
        EXPECT_EQ(log[0].receiver, c.longerFirst ? full : partial) << c.name;
        EXPECT_EQ(log[1].receiver, c.longerFirst ? partial : full) << c.name;
        const ContactLog& partialContact = log[c.longerFirst ? 1 : 0];
        EXPECT_EQ(partialContact.record.contactLength, 0.25f) << c.name;
    }
}

TEST(IntersectLineSegmentsTest, CrossingTouchingAndCollinear) {
    struct Case {
        Vector2f p1, p2, q1, q2;
        bool expected;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},   // X crossing
        {{0, 0}, {1, 1}, {2, 0}, {2, 2}, false},  // apart
        // An end point on the other segment: a cross product of 0 is on the non-positive side.
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, true},
        {{0, 0}, {2, 0}, {1, 0}, {1, -1}, false},
        {{0, 0}, {2, 0}, {1, 1}, {1, -1}, true},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false},  // collinear overlap
        {{0, 0}, {0, 2}, {-1, 1}, {1, 1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(intersectLineSegments(c.p1, c.p2, c.q1, c.q2), c.expected)
            << c.p1.x << "," << c.p1.y << " " << c.q1.x << "," << c.q1.y;
    }
}

TEST(IntersectSweptAABBLineTest, FindsCrossingsButNotALineInsideTheSweep) {
    const CollisionBox box{{0.0f, 0.0f}, {2.0f, 0.0f}, 1.0f, 1.0f};  // sweeps [0, 3] × [0, 1]
    struct Case {
        CollisionLine line;
        bool expected;
    };
    const Case cases[] = {
        {{{-1.0f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.0f}}, true},   // enters the start box
        {{{2.5f, 2.0f}, {2.5f, 0.5f}, {0.0f, -1.0f}}, true},   // enters the end box from above
        {{{1.5f, 2.0f}, {1.5f, -1.0f}, {0.0f, -1.0f}}, true},  // cuts the sweep only
        {{{1.2f, 0.4f}, {1.8f, 0.6f}, {1.0f, 0.0f}}, false},   // wholly inside the sweep
        {{{4.0f, 0.0f}, {4.0f, 1.0f}, {1.0f, 0.0f}}, false},   // beside it
    };
    for (const Case& c : cases) {
        CollisionRecord record{0.5f, 3.0f, {}};
        bool hit = intersectSweptAABBLine(record, box, c.line);
        EXPECT_EQ(hit, c.expected) << c.line.start.x << "," << c.line.start.y;
        if (hit) {
            EXPECT_EQ(record.time, 0.0f);
            EXPECT_EQ(record.contactLength, 0.0f);
            EXPECT_EQ(record.normal, c.line.normal);
        }
    }
}

TEST(CollisionManagerTest, ObjectsOutsideTheGridFindNoWalls) {
    auto room = makeWalledRoom(4, 4);
    std::vector<ContactLog> log;
    Glider* outside = addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{-5.0f, 20.0f},
                                    Vector2f{0.25f, -0.25f}, &log);
    Glider* beyond = addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{4.6f, 2.0f},
                                   Vector2f{1.0f, 0.0f}, &log);
    stepRoom(*room);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(outside->position, (Vector2f{-4.75f, 19.75f}));
    EXPECT_EQ(beyond->position.x, 5.6f);
}

}  // namespace

namespace {

// A crowded room stepped twice from identical copies ends bit for bit the same.
TEST(CollisionManagerTest, SteppingIsDeterministic) {
    auto room = makeWalledRoom(12, 9);
    for (int i = 0; i < 12; ++i) {
        auto creature = MovingEntityModel::create(room.get());
        creature->type = i % 3 == 0 ? GAME_OBJECT_TYPE_PLAYER : GAME_OBJECT_TYPE_ENEMY;
        creature->position = creature->lastPosition = {1.5f + static_cast<float>(i % 6) * 1.5f,
                                                       2.0f + static_cast<float>(i / 6) * 3.0f};
        room->addObject(std::move(creature));
    }
    auto twin = room->copy();
    for (DungeonRoomStateModel* r : {room.get(), twin.get()}) {
        for (int stepIndex = 0; stepIndex < 400; ++stepIndex) {
            for (size_t i = 0; i < r->objectCount(); ++i) {
                auto* creature = static_cast<MovingEntityModel*>(r->objectAtIndex(i));
                if (stepIndex % 50 == static_cast<int>(i) % 50) {
                    creature->stopMoving();
                    (i + stepIndex / 50) % 2 ? creature->startMovingLeft()
                                             : creature->startMovingRight();
                    (i + stepIndex / 100) % 2 ? creature->startMovingUp()
                                              : creature->startMovingDown();
                }
            }
            stepRoom(*r);
        }
    }
    ASSERT_EQ(room->objectCount(), twin->objectCount());
    bool anyMoved = false;
    for (size_t i = 0; i < room->objectCount(); ++i) {
        auto* a = static_cast<MovingEntityModel*>(room->objectAtIndex(i));
        auto* b = static_cast<MovingEntityModel*>(twin->objectAtIndex(i));
        EXPECT_EQ(std::memcmp(&a->position, &b->position, sizeof(Vector2f)), 0) << i;
        EXPECT_EQ(std::memcmp(&a->velocity, &b->velocity, sizeof(Vector2f)), 0) << i;
        anyMoved |= a->position.x != 1.5f + static_cast<float>(i % 6) * 1.5f;
        // Nobody ends inside a wall.
        EXPECT_GE(a->position.x - a->radius, 1.0f - 1e-4f) << i;
        EXPECT_LE(a->position.x + a->radius, 11.0f + 1e-4f) << i;
        EXPECT_GE(a->position.y - a->radius, 1.0f - 1e-4f) << i;
        EXPECT_LE(a->position.y + a->radius, 8.0f + 1e-4f) << i;
    }
    EXPECT_TRUE(anyMoved);
}

}  // namespace

namespace {

// A creature that pushes the same way every step, as a steering creature pressing on does.
class Pusher : public Glider {
  public:
    using Glider::Glider;
    std::unique_ptr<GameObjectModel> copy() const override {
        return std::unique_ptr<GameObjectModel>(new Pusher(*this));
    }
    void update() override {
        velocity = push;
        Glider::update();
    }
    Vector2f push;

  protected:
    Pusher(const Pusher& source) = default;
};

// How far a creature's box reaches into the room's walls, on the shallower axis; 0 when clear.
float wallDepth(const DungeonRoomStateModel& room, const MovingEntityModel& creature) {
    float deepest = 0.0f;
    for (uint32_t y = 0; y < room.height; ++y) {
        for (uint32_t x = 0; x < room.width; ++x) {
            if (room.tileAt(x, y).type != TILE_TYPE_WALL) {
                continue;
            }
            float overlapX = std::min(creature.position.x + creature.radius, x + 1.0f) -
                             std::max(creature.position.x - creature.radius, float(x));
            float overlapY = std::min(creature.position.y + creature.radius, y + 1.0f) -
                             std::max(creature.position.y - creature.radius, float(y));
            deepest = std::max(deepest, std::min(overlapX, overlapY));
        }
    }
    return deepest;
}

// A contact whose response changes nothing is not resolved again in the same step, so it cannot
// use up the step's contacts.
TEST(CollisionManagerTest, AContactThatChangesNothingIsResolvedOnce) {
    struct Case {
        const char* name;
        Vector2f firstCenter, secondCenter;
        Vector2f firstVelocity, secondVelocity;
        float inertia;
    };
    // Two creatures walking in step whose faces touch within the tolerance. Their displacements
    // round differently, so the later one seems to reach into the earlier by more than the
    // tolerance at the end of the step.
    const float left = 1.10906994f, right = 1.9838258f, step = 0.0164062493f;
    const Case cases[] = {
        {"walking in step",
         {left + kRadius, 2.5f},
         {right + kRadius, 2.5f},
         {step, 0.0f},
         {step, 0.0f},
         0.0f},
        {"two that cannot be moved", {2.0f, 2.5f}, {2.9f, 2.5f}, {0.1f, 0.0f}, {-0.1f, 0.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        auto room = makeWalledRoom(8, 5);
        std::vector<ContactLog> log;
        Glider* first =
            addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, c.firstCenter, c.firstVelocity, &log);
        Glider* second =
            addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, c.secondCenter, c.secondVelocity, &log);
        first->inertia = second->inertia = c.inertia;
        testing::internal::CaptureStderr();
        stepRoom(*room);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_LE(log.size(), 2u) << c.name;  // one contact at most, seen from both sides
    }
}

// A player pressed against a wall by a row of enemies stays out of the wall, and the pressing
// takes no more contacts than a step may resolve.
TEST(CollisionManagerTest, APlayerPinnedByThreeEnemiesStaysOutOfTheWall) {
    auto room = makeWalledRoom(10, 5);
    Pusher* player =
        addTo<Pusher>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{1.0f + kRadius, 2.5f}, Vector2f{});
    player->push = {-0.01f, 0.0f};
    std::vector<Pusher*> enemies;
    for (int i = 1; i <= 3; ++i) {
        Pusher* enemy =
            addTo<Pusher>(*room, GAME_OBJECT_TYPE_ENEMY,
                          Vector2f{1.0f + kRadius + 2.0f * kRadius * float(i), 2.5f}, Vector2f{});
        enemy->push = {-0.03f, 0.0f};
        enemies.push_back(enemy);
    }
    testing::internal::CaptureStderr();
    for (int stepIndex = 0; stepIndex < 240; ++stepIndex) {
        stepRoom(*room);
        ASSERT_LE(wallDepth(*room, *player), CollisionManager::CONTACT_TOLERANCE) << stepIndex;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NEAR(player->position.x, 1.0f + kRadius, CollisionManager::CONTACT_TOLERANCE);
    EXPECT_EQ(player->position.y, 2.5f);
    EXPECT_GE(player->velocity.x, 0.0f);  // no longer moving into the wall
    for (Pusher* enemy : enemies) {
        EXPECT_LE(wallDepth(*room, *enemy), CollisionManager::CONTACT_TOLERANCE);
    }
}

// A shot flying at 45 degrees from a tile centre runs its corner exactly through the corner of
// a wall tile diagonally ahead; it strikes that corner instead of flying on through the wall.
TEST(CollisionManagerTest, ADiagonalShotStopsAtAWallCorner) {
    auto room = makeRoom({
        "#####",
        "#.#.#",
        "#...#",
        "#####",
    });
    // Northeast from the centre of tile (1, 1) towards the wall tile (2, 2).
    const Vector2f direction{0.70710677f, 0.70710677f};
    auto shot =
        ProjectileModel::create(room.get(), true, 1, {1.5f, 1.5f}, direction, 0.09375f, 7.0f, 0.0f);
    struct Stop {
        ProjectileModel* shot;
        int count = 0;
        Vector2f at;
    } stop{shot.get(), 0, {}};
    shot->eventDispatcher.registerForEvent(
        PROJECTILE_EVENT_SHOT_STOPPED_WALL,
        [](Atom, void*, void* context) {
            auto* stop = static_cast<Stop*>(context);
            ++stop->count;
            stop->at = stop->shot->position;
            return false;
        },
        &stop);
    room->addObject(std::move(shot));
    int steps = 0;
    while (room->objectCount() == 1 && steps < 100) {
        stepRoom(*room);
        ++steps;
    }
    EXPECT_EQ(room->objectCount(), 0u);
    EXPECT_EQ(stop.count, 1);
    EXPECT_EQ(steps, 6);  // 0.375 along each axis at 0.0663 a step
    // Its corner met the tile's corner (2, 2).
    EXPECT_NEAR(stop.at.x, 1.875f, 1e-5f);
    EXPECT_NEAR(stop.at.y, 1.875f, 1e-5f);
}

// A creature that meets doors, as the game's players and enemies do.
class DoorMeetingGlider : public Glider {
  public:
    using Glider::Glider;
    std::unique_ptr<GameObjectModel> copy() const override {
        return std::unique_ptr<GameObjectModel>(new DoorMeetingGlider(*this));
    }
    bool wouldCollide(const GameObjectModel& other) const override {
        return other.type == GAME_OBJECT_TYPE_DUNGEON_DOOR || Glider::wouldCollide(other);
    }

  protected:
    DoorMeetingGlider(const DoorMeetingGlider& source) = default;
};

// A creature found inside a wall or a closed door is moved out along the shortest way, and
// stops moving into it.
TEST(CollisionManagerTest, ACreatureInsideAWallIsMovedOutTheShortestWay) {
    struct Case {
        const char* name;
        Vector2f center;
        Vector2f velocity;
        Vector2f expected;
        Vector2f expectedVelocity;
    };
    // The room's floor is x in [1, 8], y in [1, 5]; a pillar fills tile (4, 3).
    const Case cases[] = {
        {"a little inside the west wall",
         {1.0f + kRadius - 0.1f, 2.5f},
         {},
         {1.0f + kRadius, 2.5f},
         {}},
        {"deep in the north wall, moving up",
         {2.5f, 5.2f},
         {0.0f, 0.02f},
         {2.5f, 5.0f - kRadius},
         {0.0f, 0.0f}},
        {"in the south-west corner",
         {1.2f, 1.3f},
         {-0.01f, 0.01f},
         {1.0f + kRadius, 1.0f + kRadius},
         {0.0f, 0.01f}},
        {"overlapping the pillar's east side", {5.3f, 3.5f}, {}, {5.0f + kRadius, 3.5f}, {}},
        {"inside the closed door",
         {6.0f, 2.6f},
         {0.01f, -0.01f},
         {6.0f, 3.0f + kRadius},
         {0.01f, 0.0f}},
    };
    for (const Case& c : cases) {
        auto room = makeRoom({
            "#########",
            "#.......#",
            "#...#...#",
            "#.......#",
            "#.......#",
            "#########",
        });
        // A door across the east part of the room, from y = 2 to 3.
        addTo<StillBox>(*room, GAME_OBJECT_TYPE_DUNGEON_DOOR, Rect4f{5.0f, 8.0f, 2.0f, 3.0f});
        Glider* creature =
            addTo<DoorMeetingGlider>(*room, GAME_OBJECT_TYPE_ENEMY, c.center, c.velocity);
        creature->update();
        creature->lastPosition = creature->position = c.center;
        CollisionManager::run(*room);
        EXPECT_NEAR(creature->position.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_NEAR(creature->position.y, c.expected.y, 1e-6f) << c.name;
        EXPECT_EQ(creature->velocity, c.expectedVelocity) << c.name;
    }
}

// Two creatures found inside each other are pushed apart the shortest way until they touch,
// sharing the move by their inertia. Walls win: a share that would go into a wall goes to the
// other one, and an axis walled on both sides gives way to the other axis.
TEST(CollisionManagerTest, OverlappingCreaturesArePushedApartByTheirInertia) {
    struct Case {
        const char* name;
        bool corridor;
        Vector2f first, second;
        float firstInertia, secondInertia;
        Vector2f expectedFirst, expectedSecond;
    };
    // The room's floor is x in [1, 9] and y in [1, 5], or y in [1, 2] in the corridor; boxes
    // are 0.875 wide.
    const Case cases[] = {
        {"equals meet half way",
         false,
         {4.0f, 3.0f},
         {4.3f, 3.1f},
         0.5f,
         0.5f,
         {3.7125f, 3.0f},
         {4.5875f, 3.1f}},
        {"a heavy one moves less",
         false,
         {4.0f, 3.0f},
         {4.0f, 3.3f},
         0.5f,
         0.875f,
         {4.0f, 2.54f},
         {4.0f, 3.415f}},
        {"an immovable one does not move",
         false,
         {4.0f, 3.0f},
         {4.3f, 3.0f},
         1.0f,
         0.0f,
         {4.0f, 3.0f},
         {4.875f, 3.0f}},
        {"on the same spot, the first goes down the x axis",
         false,
         {4.0f, 3.0f},
         {4.0f, 3.0f},
         0.5f,
         0.5f,
         {3.5625f, 3.0f},
         {4.4375f, 3.0f}},
        {"against the west wall the other moves it all",
         false,
         {1.0f + kRadius, 3.0f},
         {1.0f + kRadius + 0.2f, 3.0f},
         0.5f,
         0.5f,
         {1.0f + kRadius, 3.0f},
         {1.0f + 3.0f * kRadius, 3.0f}},
        {"walled on the shallower axis, apart on the other",
         true,
         {3.0f, 1.0f + kRadius},
         {3.1f, 2.0f - kRadius},
         0.0f,
         0.0f,
         {2.6125f, 1.0f + kRadius},
         {3.4875f, 2.0f - kRadius}},
    };
    for (const Case& c : cases) {
        auto room = c.corridor ? makeRoom({"##########", "#........#", "##########"})
                               : makeWalledRoom(10, 6);
        Glider* first = addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, c.first, Vector2f{});
        Glider* second = addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, c.second, Vector2f{});
        first->inertia = c.firstInertia;
        second->inertia = c.secondInertia;
        CollisionManager::run(*room);
        EXPECT_NEAR(first->position.x, c.expectedFirst.x, 1e-5f) << c.name;
        EXPECT_NEAR(first->position.y, c.expectedFirst.y, 1e-5f) << c.name;
        EXPECT_NEAR(second->position.x, c.expectedSecond.x, 1e-5f) << c.name;
        EXPECT_NEAR(second->position.y, c.expectedSecond.y, 1e-5f) << c.name;
    }
}

// Bodies pressed together against a wall respond to each other at the same instant over and
// over. An immovable enemy pressing a pinned player never lets up, and three in a row share the
// push so that it dies out only after hundreds of contacts: each contact is resolved sixteen
// times at most, the step ends without a warning, and the separation at its end leaves nobody
// inside a wall or another.
TEST(CollisionManagerTest, BodiesPressedAgainstAWallResolveEachContactSixteenTimesAtMost) {
    struct Case {
        const char* name;
        std::vector<float> inertias;  // from the one against the wall, the last one pressing
        float push;
        size_t expectedHalfResolutions;  // 0: no more than sixteen per contact
    };
    const Case cases[] = {
        {"an immovable enemy pressing a pinned player", {0.5f, 1.0f}, -0.5f, 2u * 2u * 16u},
        {"three in a row", {0.5f, 0.5f, 0.5f}, -0.004f, 0},
        {"four in a row", {0.5f, 0.5f, 0.5f, 0.5f}, -0.02f, 0},
    };
    for (const Case& c : cases) {
        auto room = makeRoom({"#######", "#.....#", "#######"});
        std::vector<ContactLog> log;
        std::vector<Pusher*> row;
        for (size_t i = 0; i < c.inertias.size(); ++i) {
            Pusher* body =
                addTo<Pusher>(*room, i == 0 ? GAME_OBJECT_TYPE_PLAYER : GAME_OBJECT_TYPE_ENEMY,
                              Vector2f{1.0f + kRadius * float(2 * i + 1), 1.5f}, Vector2f{}, &log);
            body->inertia = c.inertias[i];
            row.push_back(body);
        }
        row.back()->push = {c.push, 0.0f};
        testing::internal::CaptureStderr();
        for (int stepIndex = 0; stepIndex < 5; ++stepIndex) {
            log.clear();
            stepRoom(*room);
            size_t halfResolutions = 0;
            for (const ContactLog& contact : log) {
                halfResolutions += contact.wall ? 2 : 1;  // a pair contact is logged by both sides
            }
            const size_t contacts = 2 * row.size() - 1;  // every pair and every wall it touches
            if (c.expectedHalfResolutions != 0) {
                EXPECT_EQ(halfResolutions, c.expectedHalfResolutions) << c.name;
            }
            EXPECT_LE(halfResolutions, 2u * contacts * 16u) << c.name;
            for (size_t i = 0; i < row.size(); ++i) {
                EXPECT_LE(wallDepth(*room, *row[i]), CollisionManager::CONTACT_TOLERANCE)
                    << c.name << ", step " << stepIndex;
                if (i + 1 < row.size()) {
                    EXPECT_GE(row[i + 1]->position.x - row[i]->position.x,
                              2.0f * kRadius - CollisionManager::CONTACT_TOLERANCE)
                        << c.name << ", step " << stepIndex << ": " << i;
                }
            }
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    }
}

// Five lanes, each with an immovable enemy pressing a pinned player: 32 resolutions a lane are
// more than a step may make. The step ends at the limit with one warning.
TEST(CollisionManagerTest, ContactLimitEndsTheStepWithOneWarning) {
    std::vector<std::string> rows{"#####"};
    for (int lane = 0; lane < 5; ++lane) {
        rows.insert(rows.end(), {"#...#", "#####"});
    }
    auto room = makeRoom(rows);
    std::vector<ContactLog> log;
    for (int lane = 0; lane < 5; ++lane) {
        const float y = 1.5f + 2.0f * float(lane);
        addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{1.0f + kRadius, y},
                      Vector2f{-0.25f, 0.0f}, &log);
        Glider* pressing =
            addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{1.0f + 3.0f * kRadius, y},
                          Vector2f{-0.5f, 0.0f}, &log);
        pressing->inertia = 1.0f;
    }
    testing::internal::CaptureStderr();
    stepRoom(*room);
    std::string warnings = testing::internal::GetCapturedStderr();
    size_t halfResolutions = 0;
    for (const ContactLog& contact : log) {
        halfResolutions += contact.wall ? 2 : 1;  // a pair contact is logged by both sides
    }
    EXPECT_EQ(halfResolutions, 2u * 129u);
    EXPECT_EQ(warnings,
              "Warning: Maximum timeslice subdivisions reached; collision resolution may be "
              "incomplete\n");
}

// A crowd pressed into a corner ends every step apart and out of the walls.
TEST(CollisionManagerTest, ACrowdInACornerEndsEveryStepApart) {
    auto room = makeWalledRoom(6, 6);
    std::vector<Pusher*> crowd;
    for (int i = 0; i < 6; ++i) {
        Pusher* creature = addTo<Pusher>(
            *room, i == 0 ? GAME_OBJECT_TYPE_PLAYER : GAME_OBJECT_TYPE_ENEMY,
            Vector2f{1.5f + 0.6f * float(i % 3), 1.5f + 0.6f * float(i / 3)}, Vector2f{});
        creature->push = {-0.02f - 0.005f * float(i), -0.03f + 0.004f * float(i)};
        crowd.push_back(creature);
    }
    testing::internal::CaptureStderr();
    for (int stepIndex = 0; stepIndex < 200; ++stepIndex) {
        stepRoom(*room);
        for (size_t i = 0; i < crowd.size(); ++i) {
            ASSERT_LE(wallDepth(*room, *crowd[i]), CollisionManager::CONTACT_TOLERANCE)
                << stepIndex;
            for (size_t j = i + 1; j < crowd.size(); ++j) {
                const Vector2f apart = crowd[j]->position - crowd[i]->position;
                ASSERT_GE(std::max(std::abs(apart.x), std::abs(apart.y)),
                          2.0f * kRadius - CollisionManager::CONTACT_TOLERANCE)
                    << stepIndex << ": " << i << " and " << j;
            }
        }
    }
    // Six pressed together touch in a dozen places: they may still use up a step's contacts.
    testing::internal::GetCapturedStderr();
}

}  // namespace
