#include "game/model/CollisionManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameObjectModel.h"
#include "game/model/MovingEntityModel.h"

namespace {

constexpr float kEpsilon = CollisionManager::CONTACT_TOLERANCE;
constexpr float kTieWindow = CollisionManager::TIE_WINDOW;

// A contact found by one of the tests; the normal is the one for the first party.
struct Hit {
    float time = 0.0f;
    float contactLength = 0.0f;
    Vector2f normal;
};

// A contact time is never before the start of the sub-step. A box that starts within the
// tolerance inside a face would otherwise get a negative time, which would move every other
// object's sweep backwards and stretch the rest of the step.
float notBeforeStart(float time) {
    return std::max(time, 0.0f);
}

// The part of the sub-step during which a box edge interval, starting at `start` and moving by
// `displacement`, overlaps an interval [0, extent] by more than the tolerance: from `enter` to
// `leave`. An interval that does not move overlaps always or never. False when it never does.
bool overlapWindow(float start, float displacement, float size, float extent, float& enter,
                   float& leave) {
    const float low = kEpsilon - size;     // overlapping once the start is above this
    const float high = extent - kEpsilon;  // and while it is below this
    if (displacement == 0.0f) {
        enter = -std::numeric_limits<float>::infinity();
        leave = std::numeric_limits<float>::infinity();
        return start > low && start < high;
    }
    const float atLow = (low - start) / displacement;
    const float atHigh = (high - start) / displacement;
    enter = std::min(atLow, atHigh);
    leave = std::max(atLow, atHigh);
    return true;
}

// Which axis a box moving relative to a resting rectangle enters it on, when it does in this
// sub-step: the box must start outside (or within the tolerance) and overlap by more than the
// tolerance on both axes at once before the sub-step ends. The axis is the one whose overlap
// begins last, the x axis on equal times. Testing both axes together is what stops a box whose
// corner meets the rectangle's corner exactly, as a diagonal shot from a tile centre does: each
// face alone is only touched at the moment of contact.
enum class EntryAxis { NONE, X, Y };

// Whether an interval moving from `start` by `displacement` comes into overlap by more than the
// tolerance with [0, extent] during the sub-step, from outside. A box can enter a rectangle
// only on an axis where this holds: no box moves across a whole rectangle in one step.
bool comesIntoOverlap(float start, float displacement, float size, float extent) {
    const float low = kEpsilon - size;
    const float high = extent - kEpsilon;
    const float end = start + displacement;
    return (start <= low && end > low) || (start >= high && end < high);
}

EntryAxis enteredAxis(Vector2f start, Vector2f displacement, float width, float height,
                      float extentX, float extentY) {
    if (!comesIntoOverlap(start.x, displacement.x, width, extentX) &&
        !comesIntoOverlap(start.y, displacement.y, height, extentY)) {
        return EntryAxis::NONE;
    }
    float enterX, leaveX, enterY, leaveY;
    if (!overlapWindow(start.x, displacement.x, width, extentX, enterX, leaveX) ||
        !overlapWindow(start.y, displacement.y, height, extentY, enterY, leaveY)) {
        return EntryAxis::NONE;
    }
    const float enter = std::max(enterX, enterY);
    if (!(enter >= 0.0f && enter < 1.0f && enter < std::min(leaveX, leaveY))) {
        return EntryAxis::NONE;
    }
    return enterX >= enterY ? EntryAxis::X : EntryAxis::Y;
}

// The box–tile test; the tile covers [tx, tx + 1] × [ty, ty + 1].
bool intersectBoxTile(const CollisionBox& box, float tx, float ty, Hit& out) {
    const float lx = box.lastPosition.x;
    const float ly = box.lastPosition.y;
    const float cx = box.position.x;
    const float cy = box.position.y;
    const float w = box.width;
    const float h = box.height;

    switch (enteredAxis({lx - tx, ly - ty}, {cx - lx, cy - ly}, w, h, 1.0f, 1.0f)) {
        case EntryAxis::NONE:
            return false;
        case EntryAxis::X: {
            if (cx > lx) {
                out.normal = {-1.0f, 0.0f};
                out.time = (tx - (lx + w)) / (cx - lx);
            } else {
                out.normal = {1.0f, 0.0f};
                out.time = (tx + 1.0f - lx) / (cx - lx);
            }
            out.time = notBeforeStart(out.time);
            float y = ly + (cy - ly) * out.time;
            out.contactLength = std::min(ty + 1.0f, y + h) - std::max(ty, y);
            return true;
        }
        case EntryAxis::Y: {
            if (cy > ly) {
                out.normal = {0.0f, -1.0f};
                out.time = (ty - (ly + h)) / (cy - ly);
            } else {
                out.normal = {0.0f, 1.0f};
                out.time = (ty + 1.0f - ly) / (cy - ly);
            }
            out.time = notBeforeStart(out.time);
            float x = lx + (cx - lx) * out.time;
            out.contactLength = std::min(tx + 1.0f, x + w) - std::max(tx, x);
            return true;
        }
    }
    return false;
}

// The box–box test; `a` is the object earlier in the list and the normal is the one for it. The
// test runs in `b`'s frame: `a` moves by the difference of the two displacements against `b` at
// its start, so two boxes moving in step never meet.
bool intersectBoxes(const CollisionBox& a, const CollisionBox& b, Hit& out) {
    const float alx = a.lastPosition.x, aly = a.lastPosition.y;
    const float aw = a.width, ah = a.height;
    const float blx = b.lastPosition.x, bly = b.lastPosition.y;
    const float bcx = b.position.x, bcy = b.position.y;
    const float bw = b.width, bh = b.height;
    const Vector2f dA = a.position - a.lastPosition;
    const Vector2f dB = b.position - b.lastPosition;
    const Vector2f relative = dA - dB;

    switch (enteredAxis({alx - blx, aly - bly}, relative, aw, ah, bw, bh)) {
        case EntryAxis::NONE:
            return false;
        case EntryAxis::X: {
            if (relative.x > 0.0f) {
                out.normal = {1.0f, 0.0f};
                out.time = (blx - (alx + aw)) / relative.x;
            } else {
                out.normal = {-1.0f, 0.0f};
                out.time = (blx + bw - alx) / relative.x;
            }
            out.time = notBeforeStart(out.time);
            float y = aly + dA.y * out.time;
            out.contactLength = std::min(bcy + bh, y + ah) - std::max(bcy, y);
            return true;
        }
        case EntryAxis::Y: {
            if (relative.y > 0.0f) {
                out.normal = {0.0f, 1.0f};
                out.time = (bly - (aly + ah)) / relative.y;
            } else {
                out.normal = {0.0f, -1.0f};
                out.time = (bly + bh - aly) / relative.y;
            }
            out.time = notBeforeStart(out.time);
            float x = alx + dA.x * out.time;
            out.contactLength = std::min(bcx + bw, x + aw) - std::max(bcx, x);
            return true;
        }
    }
    return false;
}

// The pair test by the two geometry types; lines meet only boxes.
bool intersectPair(const CollisionGeometry& a, const CollisionGeometry& b, Hit& out) {
    CollisionRecord record;
    if (a.type == COLLISION_GEOMETRY_BOX && b.type == COLLISION_GEOMETRY_BOX) {
        return intersectBoxes(a.box, b.box, out);
    }
    if (a.type == COLLISION_GEOMETRY_BOX && b.type == COLLISION_GEOMETRY_LINE) {
        if (!intersectSweptAABBLine(record, a.box, b.line)) {
            return false;
        }
        out = {record.time, record.contactLength, record.normal};
        return true;
    }
    if (a.type == COLLISION_GEOMETRY_LINE && b.type == COLLISION_GEOMETRY_BOX) {
        if (!intersectSweptAABBLine(record, b.box, a.line)) {
            return false;
        }
        // The box's owner gets the line's normal, the line's owner its negation.
        out = {record.time, record.contactLength, -record.normal};
        return true;
    }
    return false;
}

bool overlaps(const Rect4f& a, const Rect4f& b) {
    return !(b.right < a.left || a.right < b.left || b.top < a.bottom || a.top < b.bottom);
}

// The range of tile indices [first, last] covered by [low, high] on an axis of `size` tiles,
// clipped to the grid; empty (first > last) when it lies outside. The first is floor(low) and the
// last ceil(high) - 1; within the grid both values are positive, where a conversion to an integer
// is the floor, which spares the rounding calls in this innermost loop.
void tileRange(float low, float high, uint32_t size, int64_t& first, int64_t& last) {
    const float limit = static_cast<float>(size);
    first = low > 0.0f ? (low < limit ? static_cast<int64_t>(low) : size) : 0;
    if (!(high > 0.0f)) {
        last = -1;
    } else if (high > limit) {
        last = static_cast<int64_t>(size) - 1;
    } else {
        const int64_t whole = static_cast<int64_t>(high);
        last = static_cast<float>(whole) == high ? whole - 1 : whole;
    }
}

// The best contact of a pass: the earliest, and among contacts within the tie window of each
// other the one with the longer touching face.
struct Candidate {
    float time = 1.0f + kTieWindow;
    float contactLength = 0.0f;
    Vector2f normal;
    GameObjectModel* first = nullptr;
    GameObjectModel* second = nullptr;  // null for a wall tile
    int64_t tile = -1;                  // the wall tile's index, for a wall
    bool found = false;

    void offer(const Hit& hit, GameObjectModel* a, GameObjectModel* b, int64_t tileIndex) {
        if (hit.time < time ||
            (hit.time < time + kTieWindow && hit.contactLength > contactLength)) {
            time = hit.time;
            contactLength = hit.contactLength;
            normal = hit.normal;
            first = a;
            second = b;
            tile = tileIndex;
            found = true;
        }
    }
};

// The contacts resolved so far in the step. A contact whose response changed nothing is found
// again at once, at the start of the next sub-step: between two creatures walking in step whose
// faces touch within the tolerance, or two that cannot be moved. Finding it again and again
// would use up the step's contacts on one pair, so a resolved contact is passed over until
// either party responds to another contact, which may have changed what they do.
//
// Bodies pressed together against a wall respond to each other at the same instant, again and
// again: each response shares only part of the push between two of them, so the push passes to
// and fro along the row and dies out only geometrically, down to the last bit of a float. With
// three in a row that takes more contacts than a step may resolve. So a contact is resolved
// MAX_RESOLUTIONS_PER_CONTACT times in a step at most; what is left of the push by then is a
// tiny fraction of the tolerance, and the separation at the end of the step takes it up.
class SettledContacts {
  public:
    void responded(const GameObjectModel* object) { ++entry(object); }

    void settle(const Candidate& contact) {
        settled_.push_back({contact.first, contact.second, contact.tile, entry(contact.first),
                            contact.second != nullptr ? entry(contact.second) : 0});
        ++resolutions(contact.first, contact.second, contact.tile);
    }

    bool isSettled(const GameObjectModel* first, const GameObjectModel* second,
                   int64_t tile) const {
        for (const Resolved& contact : resolved_) {
            if (contact.first == first && contact.second == second && contact.tile == tile &&
                contact.count >= CollisionManager::MAX_RESOLUTIONS_PER_CONTACT) {
                return true;
            }
        }
        for (const Settled& contact : settled_) {
            if (contact.first == first && contact.second == second && contact.tile == tile &&
                contact.firstResponses == responses(first) &&
                (second == nullptr || contact.secondResponses == responses(second))) {
                return true;
            }
        }
        return false;
    }

  private:
    struct Settled {
        const GameObjectModel* first;
        const GameObjectModel* second;
        int64_t tile;
        uint32_t firstResponses;
        uint32_t secondResponses;
    };

    struct Resolved {
        const GameObjectModel* first;
        const GameObjectModel* second;
        int64_t tile;
        int count;
    };

    int& resolutions(const GameObjectModel* first, const GameObjectModel* second, int64_t tile) {
        for (Resolved& contact : resolved_) {
            if (contact.first == first && contact.second == second && contact.tile == tile) {
                return contact.count;
            }
        }
        resolved_.push_back({first, second, tile, 0});
        return resolved_.back().count;
    }

    uint32_t& entry(const GameObjectModel* object) {
        for (auto& [known, count] : responses_) {
            if (known == object) {
                return count;
            }
        }
        return responses_.emplace_back(object, 0u).second;
    }

    uint32_t responses(const GameObjectModel* object) const {
        for (const auto& [known, count] : responses_) {
            if (known == object) {
                return count;
            }
        }
        return 0;
    }

    std::vector<std::pair<const GameObjectModel*, uint32_t>> responses_;
    std::vector<Settled> settled_;
    std::vector<Resolved> resolved_;
};

// What a pass knows of every object: its bounds and shape, asked for once per pass since
// nothing moves while a pass searches, and whether its box ends the sub-step inside a wall tile.
struct PassShapes {
    std::vector<Rect4f> bounds;
    std::vector<CollisionGeometry> geometries;
    std::vector<uint8_t> endsInWall;

    void read(DungeonRoomStateModel& room) {
        const size_t count = room.objects.size();
        bounds.resize(count);
        geometries.resize(count);
        endsInWall.assign(count, 0);
        for (size_t i = 0; i < count; ++i) {
            bounds[i] = room.objects[i]->roughBounds();
            geometries[i] = room.objects[i]->collisionGeometry();
        }
    }
};

// Whether a box's end position reaches into the tile by more than the tolerance.
bool endsInTile(const CollisionBox& box, float tx, float ty) {
    return box.position.x + box.width > tx + kEpsilon && box.position.x < tx + 1.0f - kEpsilon &&
           box.position.y + box.height > ty + kEpsilon && box.position.y < ty + 1.0f - kEpsilon;
}

Candidate findEarliestContact(DungeonRoomStateModel& room, const SettledContacts& settled,
                              PassShapes& shapes) {
    shapes.read(room);
    const size_t count = room.objects.size();
    const std::vector<Rect4f>& bounds = shapes.bounds;
    const std::vector<CollisionGeometry>& geometries = shapes.geometries;

    Candidate best;
    auto offer = [&](const Hit& hit, GameObjectModel* a, GameObjectModel* b, int64_t tile) {
        if (settled.isSettled(a, b, tile)) {
            return;
        }
        best.offer(hit, a, b, tile);
    };
    for (size_t i = 0; i < count; ++i) {
        GameObjectModel* a = room.objects[i].get();
        const Rect4f& rA = bounds[i];
        const CollisionGeometry& gA = geometries[i];

        if (gA.type == COLLISION_GEOMETRY_BOX) {
            int64_t firstColumn, lastColumn, firstRow, lastRow;
            tileRange(rA.left, rA.right, room.width, firstColumn, lastColumn);
            tileRange(rA.bottom, rA.top, room.height, firstRow, lastRow);
            for (int64_t row = firstRow; row <= lastRow; ++row) {
                for (int64_t column = firstColumn; column <= lastColumn; ++column) {
                    const DungeonTile& tile =
                        room.tileAt(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
                    if (tile.type != TILE_TYPE_WALL) {
                        continue;
                    }
                    const float tx = static_cast<float>(column), ty = static_cast<float>(row);
                    Hit hit;
                    if (intersectBoxTile(gA.box, tx, ty, hit)) {
                        offer(hit, a, nullptr, row * room.width + column);
                    }
                    if (endsInTile(gA.box, tx, ty)) {
                        shapes.endsInWall[i] = 1;
                    }
                }
            }
        }

        for (size_t j = i + 1; j < count; ++j) {
            GameObjectModel* b = room.objects[j].get();
            if (!overlaps(rA, bounds[j]) || !a->wouldCollide(*b) || !b->wouldCollide(*a)) {
                continue;
            }
            Hit hit;
            if (intersectPair(gA, geometries[j], hit)) {
                offer(hit, a, b, -1);
            }
        }
    }
    return best;
}

// Where a box stands at the end of the step: its lower left corner and size.
struct Box {
    float x, y, width, height;

    bool overlapsBeyondTolerance(const Box& other) const {
        return x + width > other.x + kEpsilon && x < other.x + other.width - kEpsilon &&
               y + height > other.y + kEpsilon && y < other.y + other.height - kEpsilon;
    }
};

// The walls and closed doors that a box must stay out of.
class Obstacles {
  public:
    explicit Obstacles(DungeonRoomStateModel& room) : room_(room) {
        for (const auto& object : room.objects) {
            if (object->type == GAME_OBJECT_TYPE_DUNGEON_DOOR) {
                doors_.push_back(object.get());
            }
        }
    }

    // The obstacles of `object` within `area`: wall tiles, then the doors it would meet, which
    // are the closed ones. `visit(box, door)` gets a null door for a wall tile and ends the walk
    // by returning true; true when it did.
    template <class Visit>
    bool within(const GameObjectModel& object, const Box& area, Visit visit) const {
        int64_t firstColumn, lastColumn, firstRow, lastRow;
        tileRange(area.x, area.x + area.width, room_.width, firstColumn, lastColumn);
        tileRange(area.y, area.y + area.height, room_.height, firstRow, lastRow);
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            for (int64_t column = firstColumn; column <= lastColumn; ++column) {
                if (room_.tileAt(static_cast<uint32_t>(column), static_cast<uint32_t>(row)).type ==
                        TILE_TYPE_WALL &&
                    visit(Box{static_cast<float>(column), static_cast<float>(row), 1.0f, 1.0f},
                          static_cast<const GameObjectModel*>(nullptr))) {
                    return true;
                }
            }
        }
        for (GameObjectModel* door : doors_) {
            if (door == &object || !object.wouldCollide(*door) || !door->wouldCollide(object)) {
                continue;
            }
            const CollisionGeometry geometry = door->collisionGeometry();
            const Box box{geometry.box.position.x, geometry.box.position.y, geometry.box.width,
                          geometry.box.height};
            if (box.x <= area.x + area.width && area.x <= box.x + box.width &&
                box.y <= area.y + area.height && area.y <= box.y + box.height &&
                visit(box, static_cast<const GameObjectModel*>(door))) {
                return true;
            }
        }
        return false;
    }

    // Whether `box` lies inside an obstacle of `object` by more than the tolerance; `inside` is
    // set to the first such obstacle (null for a wall tile).
    bool anyDoors() const { return !doors_.empty(); }

    bool inside(const GameObjectModel& object, const Box& box,
                const GameObjectModel*& obstacle) const {
        return within(object, box, [&](const Box& other, const GameObjectModel* door) {
            if (!box.overlapsBeyondTolerance(other)) {
                return false;
            }
            obstacle = door;
            return true;
        });
    }

  private:
    DungeonRoomStateModel& room_;
    std::vector<GameObjectModel*> doors_;
};

// The shortest move that takes `box` out of every obstacle of `object`. The candidates put a
// side of the box against a side of an obstacle within one tile around it, on one axis or on
// both; the shortest that leaves the box clear wins, the first found among equals.
bool shortestWayOut(const Obstacles& obstacles, const GameObjectModel& object, const Box& box,
                    Vector2f& offset) {
    const Box around{box.x - 1.0f, box.y - 1.0f, box.width + 2.0f, box.height + 2.0f};
    std::vector<float> movesX{0.0f}, movesY{0.0f};
    obstacles.within(object, around, [&](const Box& other, const GameObjectModel*) {
        movesX.push_back(other.x - (box.x + box.width));
        movesX.push_back(other.x + other.width - box.x);
        movesY.push_back(other.y - (box.y + box.height));
        movesY.push_back(other.y + other.height - box.y);
        return false;
    });

    float best = std::numeric_limits<float>::infinity();
    for (float moveY : movesY) {
        for (float moveX : movesX) {
            const float length = moveX * moveX + moveY * moveY;
            const GameObjectModel* ignored;
            if (length < best &&
                !obstacles.inside(object, Box{box.x + moveX, box.y + moveY, box.width, box.height},
                                  ignored)) {
                best = length;
                offset = {moveX, moveY};
            }
        }
    }
    return best < std::numeric_limits<float>::infinity();
}

// Nothing may end a step inside a wall or a closed door. The contact tests only see faces being
// crossed, so a box that got in (when the step's contacts ran out, or placed there) would stay
// in for good; it is moved out the shortest way. `shapes` describes every object as the step's
// contacts left it.
void separateFromObstacles(DungeonRoomStateModel& room, const PassShapes& shapes) {
    const Obstacles obstacles(room);
    for (size_t i = 0; i < room.objects.size(); ++i) {
        GameObjectModel& object = *room.objects[i];
        const CollisionGeometry& geometry = shapes.geometries[i];
        if (object.markedForRemoval || geometry.type != COLLISION_GEOMETRY_BOX ||
            !(shapes.endsInWall[i] || obstacles.anyDoors())) {
            continue;
        }
        const Box box{geometry.box.position.x, geometry.box.position.y, geometry.box.width,
                      geometry.box.height};
        const GameObjectModel* obstacle = nullptr;
        Vector2f offset;
        if (obstacles.inside(object, box, obstacle) &&
            shortestWayOut(obstacles, object, box, offset)) {
            object.separate(offset, obstacle);
        }
    }
}

bool isCreature(const GameObjectModel& object) {
    return object.type == GAME_OBJECT_TYPE_PLAYER || object.type == GAME_OBJECT_TYPE_ENEMY;
}

Box endBoxOf(const MovingEntityModel& creature) {
    return Box{creature.position.x - creature.radius, creature.position.y - creature.radius,
               creature.radius * 2.0f, creature.radius * 2.0f};
}

// Moves `a` and `b`, which overlap, apart on the axis of the shallower overlap (x among equals)
// until they touch, each by its share: the one with less inertia moves more. A share that would
// take its box into a wall goes to the other one instead, then the other axis is tried; when
// every way is walled, both stay. True when they moved.
bool pushApart(const Obstacles& obstacles, MovingEntityModel& a, MovingEntityModel& b) {
    const Box boxA = endBoxOf(a), boxB = endBoxOf(b);
    const float overlapX =
        std::min(boxA.x + boxA.width, boxB.x + boxB.width) - std::max(boxA.x, boxB.x);
    const float overlapY =
        std::min(boxA.y + boxA.height, boxB.y + boxB.height) - std::max(boxA.y, boxB.y);
    // The side each goes to: `a` to the lower side when its centre is not above `b`'s.
    const float signX = a.position.x <= b.position.x ? -1.0f : 1.0f;
    const float signY = a.position.y <= b.position.y ? -1.0f : 1.0f;
    const Vector2f axes[2] = {
        overlapX <= overlapY ? Vector2f{overlapX * signX, 0.0f} : Vector2f{0.0f, overlapY * signY},
        overlapX <= overlapY ? Vector2f{0.0f, overlapY * signY} : Vector2f{overlapX * signX, 0.0f}};

    float weightA = 1.0f - a.inertia, weightB = 1.0f - b.inertia;
    if (!(weightA + weightB > 0.0f)) {
        weightA = weightB = 1.0f;
    }
    const float shareA = weightA / (weightA + weightB);
    auto clear = [&](const MovingEntityModel& creature, const Box& box, Vector2f move) {
        const GameObjectModel* ignored;
        return (move.x == 0.0f && move.y == 0.0f) ||
               !obstacles.inside(
                   creature, Box{box.x + move.x, box.y + move.y, box.width, box.height}, ignored);
    };
    for (const Vector2f& apart : axes) {
        const Vector2f moveA = apart * shareA;
        const Vector2f shares[3][2] = {
            {moveA, moveA - apart}, {apart, {0.0f, 0.0f}}, {{0.0f, 0.0f}, -apart}};
        for (const auto& share : shares) {
            if (clear(a, boxA, share[0]) && clear(b, boxB, share[1])) {
                a.separate(share[0], &b);
                b.separate(share[1], &a);
                return true;
            }
        }
    }
    return false;
}

// No two creatures may end a step inside each other either: contacts only stop the normal
// speeds they see, so two bodies whose new speeds differ, or one placed on another, would sink
// in. Every pair still overlapping by more than the tolerance is pushed apart the shortest way,
// in list order; a push can make a new overlap, so the room is gone over again until none is
// left (PASSES times at most: a crowd of six thrown together in a corner needs a dozen). Walls
// win: nobody is pushed into one.
void separateCreatures(DungeonRoomStateModel& room) {
    std::vector<MovingEntityModel*> creatures;
    for (const auto& object : room.objects) {
        // The game's players and enemies are all moving entities; anything else has no body.
        auto* creature = !object->markedForRemoval && isCreature(*object)
                             ? dynamic_cast<MovingEntityModel*>(object.get())
                             : nullptr;
        if (creature != nullptr) {
            creatures.push_back(creature);
        }
    }
    if (creatures.size() < 2) {
        return;
    }
    const Obstacles obstacles(room);
    constexpr int PASSES = 16;
    for (int pass = 0; pass < PASSES; ++pass) {
        bool pushed = false;
        for (size_t i = 0; i < creatures.size(); ++i) {
            for (size_t j = i + 1; j < creatures.size(); ++j) {
                MovingEntityModel& a = *creatures[i];
                MovingEntityModel& b = *creatures[j];
                if (endBoxOf(a).overlapsBeyondTolerance(endBoxOf(b)) && a.wouldCollide(b) &&
                    b.wouldCollide(a) && pushApart(obstacles, a, b)) {
                    pushed = true;
                }
            }
        }
        if (!pushed) {
            return;
        }
    }
}

}  // namespace

bool intersectLineSegments(Vector2f p1, Vector2f p2, Vector2f q1, Vector2f q2) {
    Vector2f p = p2 - p1;
    float c1 = p.cross(q1 - p1);
    float c2 = p.cross(q2 - p1);
    if ((c1 > 0.0f) == (c2 > 0.0f)) {
        return false;
    }
    Vector2f q = q2 - q1;
    float c3 = q.cross(p1 - q1);
    float c4 = q.cross(p2 - q1);
    return (c3 > 0.0f) != (c4 > 0.0f);
}

bool intersectSweptAABBLine(CollisionRecord& out, const CollisionBox& box,
                            const CollisionLine& line) {
    const Vector2f w{box.width, 0.0f};
    const Vector2f h{0.0f, box.height};
    const Vector2f l00 = box.lastPosition, l10 = l00 + w, l01 = l00 + h, l11 = l00 + w + h;
    const Vector2f c00 = box.position, c10 = c00 + w, c01 = c00 + h, c11 = c00 + w + h;
    const Vector2f edges[12][2] = {{l00, l10}, {l00, l01}, {l10, l11}, {l01, l11},
                                   {c00, c10}, {c00, c01}, {c10, c11}, {c01, c11},
                                   {l00, c00}, {l10, c10}, {l01, c01}, {l11, c11}};
    for (const auto& edge : edges) {
        if (intersectLineSegments(line.start, line.end, edge[0], edge[1])) {
            out.time = 0.0f;
            out.contactLength = 0.0f;
            out.normal = line.normal;
            return true;
        }
    }
    return false;
}

namespace {

// Resolves the step's contacts. True when it ended with a search that found none, so that
// `shapes` describes every object as the contacts left it.
bool resolveContacts(DungeonRoomStateModel& room, PassShapes& shapes) {
    float remaining = 1.0f;
    int contactsAllowed = CollisionManager::MAX_CONTACTS;
    SettledContacts settled;
    for (;;) {
        Candidate best = findEarliestContact(room, settled, shapes);
        if (!best.found) {
            return true;
        }

        CollisionRecord record{best.time, best.contactLength, best.normal};
        if (best.second == nullptr) {
            best.first->collision(nullptr, record, remaining);
        } else {
            // Each side sees the other as it was before either responded.
            std::unique_ptr<GameObjectModel> firstBefore = best.first->copy();
            std::unique_ptr<GameObjectModel> secondBefore = best.second->copy();
            best.first->collision(secondBefore.get(), record, remaining);
            CollisionRecord reversed{best.time, best.contactLength, -best.normal};
            best.second->collision(firstBefore.get(), reversed, remaining);
            settled.responded(best.second);
        }
        settled.responded(best.first);
        settled.settle(best);

        // Read afresh: the handlers may have added objects.
        for (size_t i = 0; i < room.objects.size(); ++i) {
            GameObjectModel* object = room.objects[i].get();
            if (object != best.first && object != best.second) {
                object->interpolate(best.time);
            }
        }

        --contactsAllowed;
        remaining *= 1.0f - best.time;
        if (contactsAllowed == 0) {
            std::fputs(
                "Warning: Maximum timeslice subdivisions reached; collision resolution may be "
                "incomplete\n",
                stderr);
            return false;
        }
        if (!(remaining > kTieWindow)) {
            return false;
        }
    }
}

}  // namespace

void CollisionManager::run(DungeonRoomStateModel& room) {
    PassShapes shapes;
    if (!resolveContacts(room, shapes)) {
        // The last search came before the last response: look at every box again.
        shapes.read(room);
        shapes.endsInWall.assign(room.objects.size(), 1);
    }
    separateFromObstacles(room, shapes);
    separateCreatures(room);
}
