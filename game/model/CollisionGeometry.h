#pragma once

#include <cstdint>

#include "framework/math/Vector2f.h"
#include "game/model/Rect4f.h"

enum CollisionGeometryType : int32_t {
    COLLISION_GEOMETRY_BOX = 0,
    COLLISION_GEOMETRY_LINE = 1,
};

// A box swept in a straight line over the current sub-step, by its lower-left corner.
struct CollisionBox {
    Vector2f lastPosition;
    Vector2f position;
    float width = 0.0f;
    float height = 0.0f;
};

// A segment (a sword blade); whatever it hits is pushed along `normal`.
struct CollisionLine {
    Vector2f start;
    Vector2f end;
    Vector2f normal;
};

// The exact shape an object hands to the collision manager: `box` is meaningful for
// COLLISION_GEOMETRY_BOX, `line` for COLLISION_GEOMETRY_LINE.
struct CollisionGeometry {
    CollisionGeometryType type = COLLISION_GEOMETRY_BOX;
    CollisionBox box;
    CollisionLine line;

    static CollisionGeometry makeBox(Vector2f lastPosition, Vector2f position, float width,
                                     float height) {
        CollisionGeometry geometry;
        geometry.type = COLLISION_GEOMETRY_BOX;
        geometry.box = {lastPosition, position, width, height};
        return geometry;
    }
    // A box that stays where it is: the rectangle at the start and at the end of the step.
    static CollisionGeometry makeStaticBox(Rect4f bounds) {
        Vector2f corner{bounds.left, bounds.bottom};
        return makeBox(corner, corner, bounds.right - bounds.left, bounds.top - bounds.bottom);
    }
    static CollisionGeometry makeLine(Vector2f start, Vector2f end, Vector2f normal) {
        CollisionGeometry geometry;
        geometry.type = COLLISION_GEOMETRY_LINE;
        geometry.line = {start, end, normal};
        return geometry;
    }
};
