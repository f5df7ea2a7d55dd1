#pragma once

#include <cstdint>

// Who is behind a blow: the kind (an EnemyType) and rank of the enemy whose swing or shot it is,
// so that the views can say what killed the player. The simulation never reads it, and it is no
// part of the state hash. A kind of -1 means no enemy's (the player's own shots, or unknown).
struct AttackSource {
    int32_t enemyType = -1;
    int32_t rank = 0;
    // A shot rather than a swing.
    bool shot = false;
};
