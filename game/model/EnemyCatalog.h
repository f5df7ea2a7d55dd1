#pragma once

#include <cstdint>
#include <span>

#include "game/model/EnemyModel.h"
#include "serialization/Serialization.h"

// What every enemy kind is, as data: the name room files give it, the name a player reads and
// whether it is a boss, whether it shoots, and its health at each rank. Everything that needs to
// tell the kinds apart without knowing their classes (the room format, the status bar, the dungeon
// checks) reads it here; each kind's attack numbers live in its own class's tables and in
// docs/enemies.md.
struct EnemyKind {
    EnemyType type;
    // The "type" of an enemy in room files.
    const char* fileName;
    // How the views speak of it, and whether it is a boss (describeEnemyType).
    EnemyTypeDescription description;
    // Whether its attacks include shots, so that keeping away does not keep it from hurting.
    bool shoots;
    int32_t maxHealth[3];
};

class EnemyCatalog {
  public:
    // Ranks in room files run from 0 to this; a higher one counts as this.
    static constexpr int32_t MAX_RANK = 2;

    // Every kind, in EnemyType order: kinds()[type].type == type.
    static std::span<const EnemyKind> kinds();
    // The kind of `type`; null for a value no kind has.
    static const EnemyKind* kind(int32_t type);
    // The health of `type` at `rank` (ranks outside 0 to MAX_RANK count as the nearest); 1 for a
    // value no kind has.
    static int32_t maxHealth(EnemyType type, int32_t rank);
    // The kinds' file names for the serialization contexts' enumeration operations.
    static std::span<const EnumerationPair> fileNames();
};
