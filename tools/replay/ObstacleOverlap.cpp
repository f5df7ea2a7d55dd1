/*
 * Puts an axis-aligned square around each creature and shot in a room and measures how far it
 * reaches into wall tiles, doors and other creatures. Each measurement goes through one helper
 * that drops depths within the contact tolerance and keeps the largest of the rest, so the whole
 * room is scanned before a result is given. The result owns its text, so it can still be printed
 * after the room has changed or gone.
 */
#include "tools/replay/ObstacleOverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/model/CollisionManager.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/MovingEntityModel.h"
#include "game/model/ProjectileModel.h"

namespace {

struct Area {
    float left, right, bottom, top;
};

// How far two rectangles reach into each other on the shallower axis; 0 or less when apart.
float depthOf(const Area& a, const Area& b) {
    // A negative value is the gap on that axis, so being apart on one axis is enough to make the
    // result negative. For a box from (12.2, 4.3) to (13, 5.1) and tile (12, 5), x gives 13 - 12.2
    // = 0.8 and y gives 5.1 - 5 = 0.1, so the depth is 0.1.
    const float x = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float y = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
    return std::min(x, y);
}

std::string format(const char* pattern, double a, double b) {
    // The pattern must take exactly two doubles. The "%.9g" used for coordinates gives enough
    // digits to tell any two float values apart.
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

std::string ObstacleOverlap::describe() const {
    char depthText[32];
    std::snprintf(depthText, sizeof depthText, "%.6g", static_cast<double>(depth));
    return object + " at " + position + " is " + depthText + " tiles inside " + obstacle;
}

std::optional<ObstacleOverlap> ObstacleOverlap::deepestIn(const DungeonRoomStateModel& room) {
    std::optional<ObstacleOverlap> deepest;
    auto consider = [&](float depth, const std::string& object, Vector2f at,
                        const std::string& obstacle) {
        // Both comparisons are strict: a depth equal to the tolerance passes, and of two equal
        // depths the one found first stays.
        if (depth > CollisionManager::CONTACT_TOLERANCE && (!deepest || depth > deepest->depth)) {
            deepest = ObstacleOverlap{object, obstacle, depth, format("(%.9g, %.9g)", at.x, at.y)};
        }
    };

    for (size_t index = 0; index < room.objectCount(); ++index) {
        const GameObjectModel* object = room.objects[index].get();
        Vector2f at;
        float radius;
        std::string name;
        // The type tag decides which cast is valid. Whatever is neither creature nor shot is
        // skipped as a mover; doors come up again below as obstacles.
        if (object->type == GAME_OBJECT_TYPE_PLAYER || object->type == GAME_OBJECT_TYPE_ENEMY) {
            const auto* creature = static_cast<const MovingEntityModel*>(object);
            at = creature->position;
            radius = creature->radius;
            name = object->type == GAME_OBJECT_TYPE_PLAYER ? "player" : "enemy";
        } else if (object->type == GAME_OBJECT_TYPE_PROJECTILE) {
            const auto* shot = static_cast<const ProjectileModel*>(object);
            at = shot->position;
            radius = shot->radius;
            name = "projectile";
        } else {
            continue;
        }
        name += ' ';
        name += std::to_string(index);
        const Area box{at.x - radius, at.x + radius, at.y - radius, at.y + radius};

        // Tile (c, r) covers c to c + 1 and r to r + 1, so the columns to test run from
        // floor(left) to ceil(right) - 1. A box from 12.3 to 13.1 gives columns 12 and 13; one
        // ending exactly at 13 stops at 12. Clamping keeps tileAt inside the room, and the signed
        // type lets a left edge of -0.2 become -1 before it is raised to 0.
        const int64_t firstColumn =
            std::max<int64_t>(0, static_cast<int64_t>(std::floor(box.left)));
        const int64_t lastColumn =
            std::min<int64_t>(room.width, static_cast<int64_t>(std::ceil(box.right))) - 1;
        const int64_t firstRow = std::max<int64_t>(0, static_cast<int64_t>(std::floor(box.bottom)));
        const int64_t lastRow =
            std::min<int64_t>(room.height, static_cast<int64_t>(std::ceil(box.top))) - 1;
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            for (int64_t column = firstColumn; column <= lastColumn; ++column) {
                if (room.tileAt(static_cast<uint32_t>(column), static_cast<uint32_t>(row)).type !=
                    TILE_TYPE_WALL) {
                    continue;
                }
                const Area tile{static_cast<float>(column), static_cast<float>(column + 1),
                                static_cast<float>(row), static_cast<float>(row + 1)};
                consider(depthOf(box, tile), name, at,
                         format("wall tile (%.0f, %.0f)", static_cast<double>(column),
                                static_cast<double>(row)));
            }
        }

        // The doors still in the room are the closed ones: an opened door leaves at the end of
        // the step that opened it.
        for (const auto& other : room.objects) {
            if (other->type != GAME_OBJECT_TYPE_DUNGEON_DOOR) {
                continue;
            }
            // Doors need no range of their own: a distant one gives a negative depth, which the
            // tolerance test discards.
            const Rect4f& bounds = static_cast<const DungeonDoorModel*>(other.get())->bounds;
            consider(depthOf(box, {bounds.left, bounds.right, bounds.bottom, bounds.top}), name, at,
                     format("door [%.9g, %.9g]", bounds.left, bounds.right) +
                         format(" x [%.9g, %.9g]", bounds.bottom, bounds.top));
        }

        // Nor may two creatures that meet stand inside each other; each pair is looked at once.
        if (object->type == GAME_OBJECT_TYPE_PROJECTILE) {
            continue;
        }
        // Starting after index makes the earlier object the one reported and the later one its
        // obstacle. Both must say they would collide; one refusal exempts the pair.
        for (size_t otherIndex = index + 1; otherIndex < room.objectCount(); ++otherIndex) {
            const GameObjectModel* other = room.objects[otherIndex].get();
            if ((other->type != GAME_OBJECT_TYPE_PLAYER && other->type != GAME_OBJECT_TYPE_ENEMY) ||
                !object->wouldCollide(*other) || !other->wouldCollide(*object)) {
                continue;
            }
            const auto* creature = static_cast<const MovingEntityModel*>(other);
            const Vector2f c = creature->position;
            const float r = creature->radius;
            std::string what = other->type == GAME_OBJECT_TYPE_PLAYER ? "player " : "enemy ";
            what += std::to_string(otherIndex);
            what += format(" at (%.9g, %.9g)", c.x, c.y);
            consider(depthOf(box, {c.x - r, c.x + r, c.y - r, c.y + r}), name, at, what);
        }
    }
    return deepest;
}
