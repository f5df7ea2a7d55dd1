#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

#include "game/model/EnemyLook.h"
#include "game/model/EnemyModel.h"
#include "serialization/Serialization.h"

class DungeonRoomStateModel;
struct EnemySpawn;

// Makes an enemy of one kind as a room file places it.
using EnemyFactory = std::unique_ptr<EnemyModel> (*)(const EnemySpawn& spawn,
                                                     DungeonRoomStateModel* room);

// Everything shared about one enemy kind, in one row: the name room files give it, the name a
// player reads and whether it is a boss, whether it shoots, its health at each rank, how it is
// made and how it looks. Everything that tells the kinds apart without knowing their classes
// (the room format, the saves, the status bar, the dungeon checks, the views) reads it here;
// each kind's attack numbers live in its own class's tables and in docs/enemies.md. A row names
// every member (a row that leaves one out, its look say, does not compile: warnings are errors),
// and EnemyCatalog::problemOf checks what the rows hold.
struct EnemyKind {
    EnemyType type;
    // The "type" of an enemy in room files.
    const char* fileName;
    // How the views speak of it, and whether it is a boss (describeEnemyType).
    EnemyTypeDescription description;
    // Whether its attacks include shots, so that keeping away does not keep it from hurting.
    bool shoots;
    int32_t maxHealth[3];
    EnemyFactory create;
    EnemyLook look;
};

class EnemyCatalog {
  public:
    // Ranks in room files run from 0 to this; a higher one counts as this.
    static constexpr int32_t MAX_RANK = 2;

    // Every kind, in EnemyType order: kinds()[type].type == type.
    static std::span<const EnemyKind> kinds();
    // The kind of `type`; null for a value no kind has.
    static const EnemyKind* kind(int32_t type);
    // The highest EnemyType value a kind has.
    static int32_t highestType();
    // The health of `type` at `rank` (ranks outside 0 to MAX_RANK count as the nearest); 1 for a
    // value no kind has.
    static int32_t maxHealth(EnemyType type, int32_t rank);
    // The enemy `spawn` places in `room`; null for a type no kind has.
    static std::unique_ptr<EnemyModel> create(const EnemySpawn& spawn, DungeonRoomStateModel* room);
    // The kinds' file names for the serialization contexts' enumeration operations.
    static std::span<const EnumerationPair> fileNames();

    // What a row lacks, in a line that says what to add; null for a complete row. The catalogue
    // checks every row with it while it compiles (all but the factory) and its tests again.
    static constexpr const char* problemOf(const EnemyKind& kind);
};

constexpr const char* EnemyCatalog::problemOf(const EnemyKind& kind) {
    if (kind.fileName == nullptr || kind.fileName[0] == '\0') {
        return "an enemy kind has no file name for room files";
    }
    if (kind.description.name == nullptr || kind.description.name[0] == '\0') {
        return "an enemy kind has no name a player reads";
    }
    // A function's address is no constant in every build (the sanitizers' checks make it one
    // only when the program runs), so the factory is checked by the catalogue's tests.
    if (!std::is_constant_evaluated() && kind.create == nullptr) {
        return "an enemy kind has no factory: name its class's spawn in its row";
    }
    for (const EnemyDiscColors& colors : kind.look.ranks) {
        // An opaque colour is never 0; a row without a look leaves every colour 0.
        if ((colors.fill & 0xFFu) == 0 || (colors.outline & 0xFFu) == 0) {
            return "an enemy kind has no look: give its row opaque disc colours for every rank";
        }
    }
    if (kind.look.marker != EnemyMarker::NONE && (kind.look.markerColor & 0xFFu) == 0) {
        return "an enemy kind has a marker without a colour";
    }
    if (kind.look.blockSound == nullptr) {
        return "an enemy kind has no sound for a blow that does no damage";
    }
    if (kind.shoots && kind.look.shootSound == nullptr) {
        return "an enemy kind shoots without a sound for its shots";
    }
    return nullptr;
}
