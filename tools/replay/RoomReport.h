#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/Atom.h"

class GameStateModel;

// What a play-through cost, room by room: the steps spent in each room, the damage the player
// took there, the enemies it fought (hurt at least once) and its deaths. Rooms are listed in the
// order they were first entered; a room visited twice is one entry. Watch every step of the game
// by calling beforeStep and afterStep around it.
class RoomReport {
  public:
    struct Room {
        std::string name;
        uint32_t steps = 0;
        int32_t damageTaken = 0;
        uint32_t enemiesFought = 0;
        uint32_t deaths = 0;
    };

    void beforeStep(const GameStateModel& model);
    void afterStep(const GameStateModel& model);

    const std::vector<Room>& rooms() const { return rooms_; }

  private:
    struct EnemyHealth {
        float x, y;  // where the room file places the enemy: the same in every visit
        int32_t health;
    };

    Room& roomNamed(Atom name);
    static std::vector<EnemyHealth> enemiesOf(const GameStateModel& model);

    std::vector<Room> rooms_;
    // Per room, the enemies hurt so far, by start position.
    std::vector<std::set<std::pair<float, float>>> fought_;
    Atom roomBefore_;
    // -1 without a player.
    int32_t healthBefore_ = -1;
    std::vector<EnemyHealth> enemiesBefore_;
};
