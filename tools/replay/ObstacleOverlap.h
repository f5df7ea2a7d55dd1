#pragma once

#include <optional>
#include <string>

class DungeonRoomStateModel;

// Whether anything that moves stands inside a wall: after a step, no creature (the player, an
// enemy, which is every sword swing's owner too) and no shot may overlap a wall tile or a closed
// door by more than the collision tolerance, and no two creatures that meet may overlap each other
// by more. The replay tool checks it after every step, and the tests check it over every recorded
// play-through.
struct ObstacleOverlap {
    // "player", "enemy" or "projectile", with the object's position in the room's list.
    std::string object;
    // "wall tile (x, y)", "door [left, right] x [bottom, top]" or "enemy 4 at (x, y)".
    std::string obstacle;
    // How far the object reaches into the obstacle on the shallower axis, in tiles.
    float depth = 0.0f;

    // "enemy 3 at (12.5, 4.25) is 0.0004 tiles inside wall tile (12, 5)"
    std::string describe() const;

    // The deepest overlap in `room` beyond the tolerance, if any.
    static std::optional<ObstacleOverlap> deepestIn(const DungeonRoomStateModel& room);

    std::string position;
};
