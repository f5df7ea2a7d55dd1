#pragma once

#include <unordered_set>

#include "framework/Atom.h"

class GameStateModel;
class PlayerModel;

// The way through the dungeon, worked out from the game as it stands: from the room the player
// is in, the exit toward the nearest room (in exits taken) that still offers something (a room
// not entered yet, a key on its floor or an enemy carrying one, within reach of the doors the
// player's keys open), and once nothing is left, the exit toward the dungeon's end. Keys lying
// in the player's own room are left to the player, who takes them before leaving.
class DungeonRoute {
  public:
    // The exit to take; none when no exit of the room leads anywhere useful.
    static Atom nextExit(const GameStateModel& game, const PlayerModel& player,
                         const std::unordered_set<Atom>& entered);
};
