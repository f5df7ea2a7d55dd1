#pragma once

#include "framework/math/Vector2f.h"
#include "game/model/CollisionGeometry.h"
#include "game/model/CollisionRecord.h"

class DungeonRoomStateModel;

// Continuous collision resolution for one simulation step of a room. Every object describes its
// motion of the step as a box swept in a straight line (or as a line segment, a sword blade);
// the manager finds the earliest contact of the whole room, lets the two parties respond,
// advances every other object's sweep to that instant and searches again over the rest of the
// step.
namespace CollisionManager {

// Contact tolerance: a face must be crossed by more than this to count.
constexpr float CONTACT_TOLERANCE = 1.0f / 4096.0f;
// Contacts this close in time are told apart by their contact length; a remaining fraction of
// the step below this ends the resolution.
constexpr float TIE_WINDOW = 1.0f / 8192.0f;
// Contacts resolved per step at most.
constexpr int MAX_CONTACTS = 129;
// Times one contact (the same two objects, or an object and the same wall tile) is resolved per
// step at most: bodies pressed together respond to each other at the same instant over and over.
constexpr int MAX_RESOLUTIONS_PER_CONTACT = 16;

// Resolves, in time order, every contact that the swept motions of this step produce between
// moving boxes and wall tiles, boxes and boxes, and boxes and lines, then moves every box that
// ended inside a wall or a closed door out of it (GameObjectModel::separate). The list order
// decides which object of a pair comes first and breaks ties. Objects added by collision
// handlers take part in the following passes. A resolved contact is not resolved again until one
// of its parties has responded to another, nor more than MAX_RESOLUTIONS_PER_CONTACT times.
// Reaching MAX_CONTACTS ends the step's resolution with a warning on standard error.
void run(DungeonRoomStateModel& roomState);

}  // namespace CollisionManager

// Whether segment p1–p2 crosses segment q1–q2. A cross product of exactly 0 counts as the
// non-positive side, which decides touching and collinear cases.
bool intersectLineSegments(Vector2f p1, Vector2f p2, Vector2f q1, Vector2f q2);

// Whether `line` crosses one of the twelve edges of the box's swept volume (the start box, the
// end box and the four corner paths). On a hit, fills `out` with time 0, contact length 0 and
// the line's normal. A line lying wholly inside the swept area is not detected.
bool intersectSweptAABBLine(CollisionRecord& out, const CollisionBox& box,
                            const CollisionLine& line);
