#pragma once

#include <cstdint>

// The kind tag of every room object. Collision handlers decide how two objects meet by the tag
// of the other object, not by its class.
enum GameObjectType : int32_t {
    GAME_OBJECT_TYPE_NONE = 0,
    GAME_OBJECT_TYPE_PLAYER = 1,
    GAME_OBJECT_TYPE_ENEMY = 2,
    GAME_OBJECT_TYPE_SWORD_SWING = 3,
    GAME_OBJECT_TYPE_PROJECTILE = 4,
    GAME_OBJECT_TYPE_DUNGEON_DOOR = 5,
    GAME_OBJECT_TYPE_HEAL_POWERUP = 6,
    GAME_OBJECT_TYPE_DUNGEON_KEY = 7,
    GAME_OBJECT_TYPE_RANK_UP_POWERUP = 8,
    GAME_OBJECT_TYPE_STAIRCASE = 9,
    GAME_OBJECT_TYPE_ROOM_EXIT = 10,
};
