#pragma once

#include <memory>

#include "framework/Atom.h"

class DungeonRoomStateModel;
class PlayerModel;

// A private copy of the room the player is in, stepped the way the game steps it, so that a
// planner can try out what the player might do next without touching the game itself. The copy
// holds its own player; steer it with the player's own operations, as the gameplay actions do.
// A sword swing already under way when the copy is made still follows its owner in the game,
// which stands still while the copy runs: close enough for looking a moment ahead.
class RoomRollout {
  public:
    explicit RoomRollout(const DungeonRoomStateModel& room);
    ~RoomRollout();
    RoomRollout(const RoomRollout&) = delete;
    RoomRollout& operator=(const RoomRollout&) = delete;

    // One step of the room (DungeonRoomStateModel::step). Does nothing once the player died or
    // left.
    void step();

    // The copy's player; null once it died.
    PlayerModel* player() const { return player_; }
    bool playerDied() const { return died_; }
    // The exit the player touched, or the null atom.
    Atom exitTaken() const { return exitTaken_; }
    const DungeonRoomStateModel& room() const { return *room_; }

  private:
    bool playerExited(Atom eventID, void* eventData);

    std::unique_ptr<DungeonRoomStateModel> room_;
    PlayerModel* player_ = nullptr;
    bool died_ = false;
    Atom exitTaken_;
};
