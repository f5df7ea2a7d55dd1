#include "game/model/EnemyAI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A tile grid drawn as text, top row first: '#' is a wall, anything else floor.
struct Grid {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<DungeonTile> tiles;

    explicit Grid(std::vector<std::string> rows)
        : width(static_cast<uint32_t>(rows[0].size())), height(static_cast<uint32_t>(rows.size())) {
        for (size_t y = 0; y < rows.size(); y++) {
            for (char c : rows[rows.size() - 1 - y]) {
                DungeonTile tile;
                tile.type = c == '#' ? TILE_TYPE_WALL : TILE_TYPE_FLOOR;
                tiles.push_back(tile);
            }
        }
    }
    int32_t index(int x, int y) const { return static_cast<int32_t>(y * width + x); }
    std::vector<int32_t> path(int32_t start, int32_t goal) const {
        return AIBestPathToDestination(start, goal, tiles, width, height);
    }
};

// A motionless object occupying a fixed rectangle.
class Block : public GameObjectModel {
  public:
    Block(Rect4f bounds, GameObjectType kind) : GameObjectModel(nullptr), bounds(bounds) {
        type = kind;
    }
    static std::unique_ptr<Block> around(Vector2f centre, GameObjectType kind) {
        return std::make_unique<Block>(
            Rect4f{centre.x - 0.4375f, centre.x + 0.4375f, centre.y - 0.4375f, centre.y + 0.4375f},
            kind);
    }
    std::unique_ptr<GameObjectModel> copy() const override {
        return std::make_unique<Block>(*this);
    }
    Rect4f roughBounds() override { return bounds; }
    CollisionGeometry collisionGeometry() override {
        return CollisionGeometry::makeBox({bounds.left, bounds.bottom},
                                          {bounds.left, bounds.bottom}, bounds.right - bounds.left,
                                          bounds.top - bounds.bottom);
    }
    Rect4f bounds;
};

TEST(IntersectLineRectTest, CountsOnlyCrossedEdges) {
    struct Case {
        Vector2f p1, p2;
        bool expected;
    };
    const Case cases[] = {
        {{0.5f, -1.0f}, {0.5f, 0.5f}, true},      // into the bottom edge
        {{-1.0f, 0.5f}, {0.5f, 0.5f}, true},      // into the left edge
        {{0.5f, 2.0f}, {0.5f, 0.5f}, true},       // into the top edge
        {{2.0f, 0.5f}, {0.5f, 0.5f}, true},       // into the right edge
        {{-1.0f, -1.0f}, {2.0f, 2.0f}, true},     // straight through
        {{0.25f, 0.25f}, {0.75f, 0.75f}, false},  // wholly inside
        {{-1.0f, 2.0f}, {2.0f, 2.0f}, false},     // passes above
        {{1.5f, -1.0f}, {1.5f, 2.0f}, false},     // passes to the right
    };
    for (const Case& c : cases) {
        EXPECT_EQ(intersectLineRect(c.p1, c.p2, 0.0f, 1.0f, 0.0f, 1.0f), c.expected)
            << "(" << c.p1.x << ", " << c.p1.y << ") - (" << c.p2.x << ", " << c.p2.y << ")";
    }
}

TEST(AIBestPathToDestinationTest, OpenFloorGoesStraightForTheGoal) {
    Grid grid({"...", "...", "..."});
    EXPECT_EQ(grid.path(grid.index(0, 0), grid.index(2, 2)),
              (std::vector<int32_t>{grid.index(1, 1), grid.index(2, 2)}));
    EXPECT_EQ(grid.path(grid.index(2, 1), grid.index(0, 1)),
              (std::vector<int32_t>{grid.index(1, 1), grid.index(0, 1)}));
}

TEST(AIBestPathToDestinationTest, EqualScoresAreTakenInNeighbourOrder) {
    // Left and right of the start score the same; left is tried first, so the route goes round
    // the pillar on the left.
    Grid grid({"...", ".#.", "..."});
    EXPECT_EQ(grid.path(grid.index(1, 0), grid.index(1, 2)),
              (std::vector<int32_t>{grid.index(0, 0), grid.index(0, 1), grid.index(0, 2),
                                    grid.index(1, 2)}));
}

TEST(AIBestPathToDestinationTest, GreedyRouteFollowsTheScoreIntoDeadEnds) {
    // The goal lies straight above, past a cup that opens towards the start. The search first
    // walks into the cup (it scores best), then leaves round the left rim, which scores as well
    // as the right one but was found first.
    Grid grid({
        ".....",
        ".###.",
        ".#.#.",
        ".....",
        ".....",
    });
    EXPECT_EQ(grid.path(grid.index(2, 0), grid.index(2, 4)),
              (std::vector<int32_t>{grid.index(1, 1), grid.index(0, 1), grid.index(0, 2),
                                    grid.index(0, 3), grid.index(0, 4), grid.index(1, 4),
                                    grid.index(2, 4)}));
}

TEST(AIBestPathToDestinationTest, NoPathCases) {
    Grid corner({".#", "#."});  // floors touching only at a corner
    EXPECT_TRUE(corner.path(corner.index(0, 0), corner.index(1, 1)).empty());
    EXPECT_TRUE(corner.path(corner.index(1, 1), corner.index(0, 0)).empty());

    Grid room({"....", ".#..", "...."});
    EXPECT_TRUE(room.path(room.index(0, 0), room.index(0, 0)).empty());  // already there
    EXPECT_TRUE(room.path(room.index(0, 0), room.index(1, 1)).empty());  // goal is a wall
    EXPECT_TRUE(room.path(-1, room.index(1, 1)).empty());                // outside the grid
    EXPECT_TRUE(room.path(room.index(0, 0), 12).empty());

    Grid walled({"..#..", "..#..", "..#.."});
    EXPECT_TRUE(walled.path(walled.index(0, 1), walled.index(4, 1)).empty());
}

TEST(AIBestPathToDestinationTest, RoutesStepBetweenNeighboursWithoutCuttingCorners) {
    Grid grid({
        "............",
        "..#...##....",
        "..#....#..#.",
        "......#...#.",
        ".##.......#.",
        "....#..##...",
        "............",
    });
    auto walkable = [&](int x, int y) { return grid.tiles[grid.index(x, y)].type != 0; };
    int routes = 0;
    for (int32_t start = 0; start < static_cast<int32_t>(grid.tiles.size()); start++) {
        for (int32_t goal = 0; goal < static_cast<int32_t>(grid.tiles.size()); goal++) {
            if (start == goal || grid.tiles[start].type == 0 || grid.tiles[goal].type == 0) {
                continue;
            }
            const std::vector<int32_t> path = grid.path(start, goal);
            ASSERT_FALSE(path.empty()) << start << " -> " << goal;
            EXPECT_EQ(path.back(), goal);
            int32_t from = start;
            for (int32_t to : path) {
                const int fx = from % 12, fy = from / 12, tx = to % 12, ty = to / 12;
                ASSERT_LE(std::abs(tx - fx), 1);
                ASSERT_LE(std::abs(ty - fy), 1);
                ASSERT_TRUE(walkable(fx, fy) && walkable(tx, ty) && walkable(tx, fy) &&
                            walkable(fx, ty))
                    << start << " -> " << goal << " cuts a corner at " << from << " -> " << to;
                from = to;
            }
            routes++;
        }
    }
    EXPECT_GT(routes, 0);
}

class LineOfSightTest : public ::testing::Test {
  protected:
    // The eye stands at (2.5, 2.5) looking north; a wall tile at (2, 5) and one at (5, 2).
    Grid grid{{
        "........",
        "........",
        "..#.....",
        "........",
        "........",
        ".....#..",
        "........",
        "........",
    }};
    const Vector2f eye{2.5f, 2.5f};
    std::vector<std::unique_ptr<GameObjectModel>> objects;

    GameObjectModel* place(Vector2f centre, GameObjectType kind = GAME_OBJECT_TYPE_PLAYER) {
        objects.push_back(Block::around(centre, kind));
        return objects.back().get();
    }
    std::vector<GameObjectModel*> look(Vector2f direction = {0.0f, 1.0f}, float range = 7.0f) {
        return AIObjectsInLineOfSight(grid.tiles, grid.width, grid.height, objects, eye, direction,
                                      std::numbers::pi_v<float>, range);
    }
    using Seen = std::vector<GameObjectModel*>;
};

TEST_F(LineOfSightTest, SeesTheHalfPlaneInFrontWithinRange) {
    GameObjectModel* far = place({4.5f, 9.3f});     // 7.1 tiles away
    GameObjectModel* beside = place({0.5f, 2.5f});  // perpendicular to the look
    GameObjectModel* behind = place({4.5f, 2.4f});  // a little behind
    GameObjectModel* ahead = place({3.5f, 4.5f});
    EXPECT_EQ(look(), (Seen{beside, ahead}));
    EXPECT_EQ(look({0.0f, -1.0f}), (Seen{beside, behind}));
    EXPECT_EQ(look({0.0f, 1.0f}, 7.5f), (Seen{far, beside, ahead}));
}

TEST_F(LineOfSightTest, WallsAndClosedDoorsBlockTheView) {
    place({2.5f, 6.5f});  // behind the wall tile at (2, 5)
    GameObjectModel* besideWall = place({3.5f, 6.5f});
    GameObjectModel* behindDoor = place({4.5f, 6.5f});
    objects.push_back(
        std::make_unique<Block>(Rect4f{3.3f, 4.3f, 4.0f, 5.0f}, GAME_OBJECT_TYPE_DUNGEON_DOOR));
    GameObjectModel* door = objects.back().get();
    // The door itself is seen; what it hides is not.
    EXPECT_EQ(look(), (Seen{besideWall, door}));
    // Once the door is gone the view is clear.
    objects.pop_back();
    EXPECT_EQ(look(), (Seen{besideWall, behindDoor}));
}

TEST_F(LineOfSightTest, WallTilesOnEverySideHideWhatIsBeyond) {
    GameObjectModel* pastEastWall = place({7.5f, 2.5f}, GAME_OBJECT_TYPE_ENEMY);
    GameObjectModel* east = place({4.5f, 2.5f}, GAME_OBJECT_TYPE_ENEMY);
    EXPECT_EQ(look({1.0f, 0.0f}), (Seen{east}));
    EXPECT_EQ(look({0.0f, 1.0f}), (Seen{east}));  // pastEastWall is beside, but walled off
    (void)pastEastWall;
}

TEST_F(LineOfSightTest, ObjectsOutsideTheGridAreJudgedByTheTilesInside) {
    place({2.5f, 8.9f});  // above the grid, behind the wall tile at (2, 5)
    GameObjectModel* westOutside = place({-1.5f, 3.5f});
    EXPECT_EQ(look({0.0f, 1.0f}, 10.0f), (Seen{westOutside}));
}

}  // namespace
