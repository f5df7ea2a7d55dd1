#pragma once

#include <optional>
#include <string>

#include "serialization/JSONNode.h"

class DungeonRoomStateModel;
class GameStateModel;

// A game's whole state as a JSON object, exactly: every room with every object and all of its
// fields (GameObjectFields), the current room, the player's place in it, the pending exit, and
// the copies of the room and of the player from which the room restarts after a death. A game
// read back from it has the same state hash as the game it was written from.
//
// What is read is outside data (a save on the user's disk): a snapshot that names a room the
// dungeon no longer has, a kind of object the game does not know, a field of the wrong kind, a
// number out of range or a list position past its list is refused as a whole, with a reason,
// and the game it was to be read into is left as it was.
namespace GameStateSnapshot {

// Largest magnitude of any number in a snapshot; positions, speeds and timers of a real game
// stay far below it.
constexpr double NUMBER_LIMIT = 1.0e6;

// Nothing, with the reason in *error, when the game holds an object that cannot be saved (a
// sword swing in mid-stroke; none exist when the player has just entered a room).
std::optional<JSONNode> write(const GameStateModel& model, std::string* error = nullptr);
// The parts of write(): one room's entry of the snapshot's room list (nothing, with the reason,
// when the room holds an object that cannot be saved), and the snapshot with `rooms` standing
// for its room list.
std::optional<JSONNode> writeRoom(const DungeonRoomStateModel& room, std::string* error = nullptr);
std::optional<JSONNode> write(const GameStateModel& model, JSONNode rooms,
                              std::string* error = nullptr);

// Replaces the rooms the snapshot names (by name), the current room, the player and the saved
// copies of `model`, a game freshly built from the dungeon, with the snapshot's. Rooms that the
// snapshot does not name stay as built. False, with the reason in *error and `model`
// unchanged, when the snapshot is refused.
bool read(const JSONNode& snapshot, GameStateModel& model, std::string* error = nullptr);

}  // namespace GameStateSnapshot
