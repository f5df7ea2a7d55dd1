#include "game/model/EnemyAI.h"

#include <algorithm>
#include <cmath>

#include "framework/PortableMath.h"
#include "game/model/CollisionManager.h"

bool intersectLineRect(Vector2f p1, Vector2f p2, float left, float right, float bottom, float top) {
    return intersectLineSegments(p1, p2, Vector2f{left, bottom}, Vector2f{right, bottom}) ||
           intersectLineSegments(p1, p2, Vector2f{left, bottom}, Vector2f{left, top}) ||
           intersectLineSegments(p1, p2, Vector2f{left, top}, Vector2f{right, top}) ||
           intersectLineSegments(p1, p2, Vector2f{right, bottom}, Vector2f{right, top});
}

namespace {

// First and last tile (inclusive) of the span [low, high] on an axis of `count` tiles; empty
// (first > last) when the span lies wholly outside the grid.
struct TileRange {
    int64_t first;
    int64_t last;
};

TileRange tilesSpanned(float low, float high, uint32_t count) {
    const float limit = static_cast<float>(count);
    const float first = std::clamp(std::floor(low), 0.0f, limit);
    const float last = std::clamp(std::ceil(high) - 1.0f, -1.0f, limit - 1.0f);
    return {static_cast<int64_t>(first), static_cast<int64_t>(last)};
}

Vector2f centreOf(const Rect4f& bounds) {
    return Vector2f{(bounds.left + bounds.right) / 2.0f, (bounds.bottom + bounds.top) / 2.0f};
}

bool wallBetween(Vector2f from, Vector2f eye, std::span<const DungeonTile> tiles, uint32_t width,
                 uint32_t height) {
    const TileRange columns = tilesSpanned(std::min(from.x, eye.x), std::max(from.x, eye.x), width);
    const TileRange rows = tilesSpanned(std::min(from.y, eye.y), std::max(from.y, eye.y), height);
    for (int64_t row = rows.first; row <= rows.last; row++) {
        for (int64_t column = columns.first; column <= columns.last; column++) {
            if (tiles[static_cast<size_t>(row * width + column)].type != TILE_TYPE_WALL) {
                continue;
            }
            const float x = static_cast<float>(column);
            const float y = static_cast<float>(row);
            if (intersectLineRect(from, eye, x, x + 1.0f, y, y + 1.0f)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::vector<GameObjectModel*> AIObjectsInLineOfSight(
    std::span<const DungeonTile> tiles, uint32_t width, uint32_t height,
    std::span<const std::unique_ptr<GameObjectModel>> objects, Vector2f eye, Vector2f lookDirection,
    float fieldOfView, float maxDistance) {
    std::vector<GameObjectModel*> visible;
    if (tiles.size() < static_cast<size_t>(width) * height) {
        return visible;
    }
    for (const std::unique_ptr<GameObjectModel>& entry : objects) {
        GameObjectModel* object = entry.get();
        const Vector2f centre = centreOf(object->roughBounds());
        const Vector2f toObject = centre - eye;
        if (!(toObject.magnitudeSquared() < maxDistance * maxDistance)) {
            continue;
        }
        // Rounding can push the cosine of a dead-ahead object just past 1.
        const double cosine =
            std::clamp(static_cast<double>(toObject.normalized().dot(lookDirection)), -1.0, 1.0);
        // Inside the field of view when the angle is below its half: acos(cosine) < half, that
        // is cosine > cos(half), which keeps an object exactly at the edge of a half-plane view
        // (cosine 0, half the float nearest pi/2) in sight.
        if (!(cosine > static_cast<double>(PortableMath::cos(fieldOfView / 2.0f)))) {
            continue;
        }
        if (!wallBetween(centre, eye, tiles, width, height)) {
            visible.push_back(object);
        }
    }

    // Closed doors hide what is behind them.
    std::erase_if(visible, [&](GameObjectModel* seen) {
        const Vector2f centre = centreOf(seen->roughBounds());
        return std::any_of(objects.begin(), objects.end(), [&](const auto& door) {
            if (door.get() == seen || door->type != GAME_OBJECT_TYPE_DUNGEON_DOOR) {
                return false;
            }
            const Rect4f bounds = door->roughBounds();
            return intersectLineRect(centre, eye, bounds.left, bounds.right, bounds.bottom,
                                     bounds.top);
        });
    });
    return visible;
}

namespace {

// One node of the search: the tile, the node it was reached from (an index into the node
// store, -1 for the start), the steps from the start, and the squared distance to the goal.
struct PathNode {
    int64_t tile;
    int64_t parent;
    uint32_t steps;
    float score;
};

enum TileMark : uint8_t { TILE_UNSEEN, TILE_OPEN, TILE_CLOSED };

// Neighbours in the order the search tries them: down-left, down, down-right, left, right,
// up-left, up, up-right.
constexpr int kNeighbourColumns[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kNeighbourRows[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

}  // namespace

std::vector<int32_t> AIBestPathToDestination(int32_t start, int32_t goal,
                                             std::span<const DungeonTile> tiles, uint32_t width,
                                             uint32_t height) {
    const int64_t columns = width;
    const int64_t count = columns * height;
    if (start == goal || start < 0 || goal < 0 || start >= count || goal >= count ||
        tiles.size() < static_cast<size_t>(count)) {
        return {};
    }
    auto walkable = [&](int64_t tile) {
        return tiles[static_cast<size_t>(tile)].type != TILE_TYPE_WALL;
    };
    const int64_t goalColumn = goal % columns;
    const int64_t goalRow = goal / columns;
    auto score = [&](int64_t tile) {
        const int64_t dx = tile % columns - goalColumn;
        const int64_t dy = tile / columns - goalRow;
        return static_cast<float>(dx * dx + dy * dy);
    };

    std::vector<PathNode> nodes;
    // The open list, kept sorted by descending score so that the best node is at the back; a
    // new node goes in front of every node of equal or lower score, which makes it the later
    // one to be taken among equals.
    std::vector<size_t> open;
    std::vector<uint8_t> marks(static_cast<size_t>(count), TILE_UNSEEN);

    nodes.push_back({start, -1, 0, score(start)});
    open.push_back(0);
    marks[static_cast<size_t>(start)] = TILE_OPEN;

    while (true) {
        const size_t current = open.back();
        open.pop_back();
        const int64_t tile = nodes[current].tile;
        marks[static_cast<size_t>(tile)] = TILE_CLOSED;

        const int64_t column = tile % columns;
        for (int i = 0; i < 8; i++) {
            const int dx = kNeighbourColumns[i];
            const int dy = kNeighbourRows[i];
            if ((dx < 0 && column == 0) || (dx > 0 && column == columns - 1)) {
                continue;
            }
            const int64_t neighbour = tile + dy * columns + dx;
            if (neighbour < 0 || neighbour >= count) {
                continue;
            }
            // Every tile of the rectangle spanned by the move must be walkable, so a diagonal
            // step never cuts a wall's corner.
            if (!walkable(tile) || !walkable(neighbour)) {
                continue;
            }
            if (dx != 0 && dy != 0 && (!walkable(tile + dx) || !walkable(tile + dy * columns))) {
                continue;
            }
            if (marks[static_cast<size_t>(neighbour)] != TILE_UNSEEN) {
                continue;
            }
            const PathNode node{neighbour, static_cast<int64_t>(current), nodes[current].steps + 1,
                                score(neighbour)};
            const auto position = std::partition_point(open.begin(), open.end(), [&](size_t other) {
                return nodes[other].score > node.score;
            });
            open.insert(position, nodes.size());
            nodes.push_back(node);
            marks[static_cast<size_t>(neighbour)] = TILE_OPEN;
        }

        if (open.empty()) {
            return {};
        }
        const PathNode& best = nodes[open.back()];
        if (best.tile == goal) {
            std::vector<int32_t> path(best.steps);
            for (int64_t node = static_cast<int64_t>(open.back()); nodes[node].parent >= 0;
                 node = nodes[node].parent) {
                path[nodes[node].steps - 1] = static_cast<int32_t>(nodes[node].tile);
            }
            return path;
        }
    }
}
