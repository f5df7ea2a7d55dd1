#pragma once

#include <cstdint>

// How an enemy kind looks and sounds, as plain data: the views draw and play it, the simulation
// never reads it. Colours are 0xRRGGBBAA; sounds are names of the sound effects, null for none.

// What marks a kind on top of its disc.
enum class EnemyMarker : int32_t {
    NONE,
    // A chevron pointing ahead.
    CHEVRON,
    // A shield across the front of the rim.
    SHIELD,
    // A great shield, wider and thicker.
    GREAT_SHIELD,
    // A barrel pointing ahead from a square hub.
    BARREL,
    // Four barrels at right angles.
    FOUR_BARRELS,
};

struct EnemyDiscColors {
    uint32_t fill = 0;
    uint32_t outline = 0;
};

struct EnemyLook {
    // The disc by rank 0, 1, 2.
    EnemyDiscColors ranks[3];
    EnemyMarker marker = EnemyMarker::NONE;
    uint32_t markerColor = 0;
    // Sounds of ENEMY_EVENT_ATTACK, ENEMY_EVENT_SHOOT, ENEMY_EVENT_RUSH, ENEMY_EVENT_EXPOSED and
    // of a hit that did no damage.
    const char* attackSound = nullptr;
    const char* shootSound = nullptr;
    const char* rushSound = nullptr;
    const char* exposedSound = nullptr;
    const char* blockSound = nullptr;
};
