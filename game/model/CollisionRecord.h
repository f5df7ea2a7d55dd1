#pragma once

#include "framework/math/Vector2f.h"

// One contact as the collision manager reports it to each side.
struct CollisionRecord {
    // Fraction of the current sub-step at which the contact happens, from 0 to just under 1.
    float time = 0.0f;
    // Length over which the two touching faces overlap; 0 for contacts with a line.
    float contactLength = 0.0f;
    // Unit axis vector pointing from the receiver towards what it hit, or a line's normal.
    Vector2f normal;
};
