#include "game/model/CollisionManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameObjectModel.h"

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

// The box–tile test; the tile covers [tx, tx + 1] × [ty, ty + 1].
bool intersectBoxTile(const CollisionBox& box, float tx, float ty, Hit& out) {
    const float lx = box.lastPosition.x;
    const float ly = box.lastPosition.y;
    const float cx = box.position.x;
    const float cy = box.position.y;
    const float w = box.width;
    const float h = box.height;

    bool hitX = false;
    Hit onX;
    if (ty + 1.0f - kEpsilon > std::min(cy, ly) && std::max(cy + h, ly + h) > ty + kEpsilon) {
        if (tx + kEpsilon >= lx + w && cx + w > tx + kEpsilon) {
            onX.normal = {-1.0f, 0.0f};
            onX.time = (tx - (lx + w)) / (cx - lx);
            hitX = true;
        } else if (lx >= tx + 1.0f - kEpsilon && tx + 1.0f - kEpsilon > cx) {
            onX.normal = {1.0f, 0.0f};
            onX.time = (tx + 1.0f - lx) / (cx - lx);
            hitX = true;
        }
        if (hitX) {
            onX.time = notBeforeStart(onX.time);
            float y = ly + (cy - ly) * onX.time;
            hitX = y < ty + 1.0f - kEpsilon && y + h > ty + kEpsilon;
            onX.contactLength = std::min(ty + 1.0f, y + h) - std::max(ty, y);
        }
    }

    bool hitY = false;
    Hit onY;
    if (tx + 1.0f - kEpsilon > std::min(cx, lx) && std::max(cx + w, lx + w) > tx + kEpsilon) {
        if (ty + kEpsilon >= ly + h && cy + h > ty + kEpsilon) {
            onY.normal = {0.0f, -1.0f};
            onY.time = (ty - (ly + h)) / (cy - ly);
            hitY = true;
        } else if (ly >= ty + 1.0f - kEpsilon && ty + 1.0f - kEpsilon > cy) {
            onY.normal = {0.0f, 1.0f};
            onY.time = (ty + 1.0f - ly) / (cy - ly);
            hitY = true;
        }
        if (hitY) {
            onY.time = notBeforeStart(onY.time);
            float x = lx + (cx - lx) * onY.time;
            hitY = x < tx + 1.0f - kEpsilon && x + w > tx + kEpsilon;
            onY.contactLength = std::min(tx + 1.0f, x + w) - std::max(tx, x);
        }
    }

    if (hitX && (!hitY || onX.time <= onY.time)) {
        out = onX;
        return true;
    }
    if (hitY) {
        out = onY;
        return true;
    }
    return false;
}

// The box–box test; `a` is the object earlier in the list and the normal is the one for it.
bool intersectBoxes(const CollisionBox& a, const CollisionBox& b, Hit& out) {
    const float alx = a.lastPosition.x, aly = a.lastPosition.y;
    const float acx = a.position.x, acy = a.position.y;
    const float aw = a.width, ah = a.height;
    const float blx = b.lastPosition.x, bly = b.lastPosition.y;
    const float bcx = b.position.x, bcy = b.position.y;
    const float bw = b.width, bh = b.height;
    const Vector2f dA = a.position - a.lastPosition;
    const Vector2f dB = b.position - b.lastPosition;

    bool hitX = false;
    Hit onX;
    if (std::max(bcy + bh, bly + bh) - kEpsilon > std::min(acy, aly) &&
        std::max(acy + ah, aly + ah) > std::min(bly, bcy) + kEpsilon) {
        if (blx + kEpsilon >= alx + aw && acx + aw > bcx + kEpsilon) {
            onX.normal = {1.0f, 0.0f};
            onX.time = (blx - (alx + aw)) / (dA.x - dB.x);
            hitX = true;
        } else if (alx >= blx + bw - kEpsilon && bcx + bw - kEpsilon > acx) {
            onX.normal = {-1.0f, 0.0f};
            onX.time = (blx + bw - alx) / (dA.x - dB.x);
            hitX = true;
        }
        onX.time = notBeforeStart(onX.time);
    }

    bool hitY = false;
    Hit onY;
    if (std::max(bcx + bw, blx + bw) - kEpsilon > std::min(acx, alx) &&
        std::max(alx + aw, acx + aw) > std::min(bcx, blx) + kEpsilon) {
        if (bly + kEpsilon >= aly + ah && acy + ah > bcy + kEpsilon) {
            onY.normal = {0.0f, 1.0f};
            onY.time = (bly - (aly + ah)) / (dA.y - dB.y);
            hitY = true;
        } else if (aly >= bly + bh - kEpsilon && bcy + bh - kEpsilon > acy) {
            onY.normal = {0.0f, -1.0f};
            onY.time = (bly + bh - aly) / (dA.y - dB.y);
            hitY = true;
        }
        onY.time = notBeforeStart(onY.time);
    }

    if (hitX && (!hitY || onX.time <= onY.time)) {
        float y = aly + dA.y * onX.time;
        onX.contactLength = std::min(bcy + bh, y + ah) - std::max(bcy, y);
        out = onX;
        return true;
    }
    if (hitY) {
        float x = alx + dA.x * onY.time;
        onY.contactLength = std::min(bcx + bw, x + aw) - std::max(bcx, x);
        out = onY;
        return true;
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
// clipped to the grid; empty (first > last) when it lies outside.
void tileRange(float low, float high, uint32_t size, int64_t& first, int64_t& last) {
    float lowTile = std::floor(low);
    float highTile = std::ceil(high) - 1.0f;
    first = lowTile > 0.0f
                ? (lowTile < static_cast<float>(size) ? static_cast<int64_t>(lowTile) : size)
                : 0;
    last = highTile >= 0.0f ? (highTile < static_cast<float>(size) ? static_cast<int64_t>(highTile)
                                                                   : static_cast<int64_t>(size) - 1)
                            : -1;
}

// The best contact of a pass: the earliest, and among contacts within the tie window of each
// other the one with the longer touching face.
struct Candidate {
    float time = 1.0f + kTieWindow;
    float contactLength = 0.0f;
    Vector2f normal;
    GameObjectModel* first = nullptr;
    GameObjectModel* second = nullptr;  // null for a wall tile
    bool found = false;

    void offer(const Hit& hit, GameObjectModel* a, GameObjectModel* b) {
        if (hit.time < time ||
            (hit.time < time + kTieWindow && hit.contactLength > contactLength)) {
            time = hit.time;
            contactLength = hit.contactLength;
            normal = hit.normal;
            first = a;
            second = b;
            found = true;
        }
    }
};

Candidate findEarliestContact(DungeonRoomStateModel& room, std::vector<Rect4f>& bounds,
                              std::vector<CollisionGeometry>& geometries) {
    // Each object's bounds and shape are asked for once per pass: nothing moves while a pass
    // searches.
    const size_t count = room.objects.size();
    bounds.resize(count);
    geometries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        bounds[i] = room.objects[i]->roughBounds();
        geometries[i] = room.objects[i]->collisionGeometry();
    }

    Candidate best;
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
                    Hit hit;
                    if (tile.type == TILE_TYPE_WALL &&
                        intersectBoxTile(gA.box, static_cast<float>(column),
                                         static_cast<float>(row), hit)) {
                        best.offer(hit, a, nullptr);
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
                best.offer(hit, a, b);
            }
        }
    }
    return best;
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

void CollisionManager::run(DungeonRoomStateModel& room) {
    float remaining = 1.0f;
    int contactsAllowed = MAX_CONTACTS;
    std::vector<Rect4f> bounds;
    std::vector<CollisionGeometry> geometries;
    for (;;) {
        Candidate best = findEarliestContact(room, bounds, geometries);
        if (!best.found) {
            return;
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
        }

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
                "Warning: Maximum timeslice subdivisons reached; collision resolution may be "
                "incomplete\n",
                stderr);
            return;
        }
        if (!(remaining > kTieWindow)) {
            return;
        }
    }
}
