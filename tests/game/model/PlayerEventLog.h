#pragma once

#include <vector>

#include "framework/Atom.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/PlayerModel.h"

// Records every event a player (and, when given, a door) dispatches, decoding the data while it
// is valid: the value of PlayerEventData, the exit name, or the object pointer.
class PlayerEventLog {
  public:
    struct Entry {
        Atom event;
        int32_t value = 0;  // PlayerEventData's value
        Atom name;          // the exit's name
        void* object = nullptr;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit PlayerEventLog(PlayerModel& player) {
        for (Atom event :
             {PLAYER_EVENT_HIT, PLAYER_EVENT_DEATH, PLAYER_EVENT_HEALED, PLAYER_EVENT_GOT_KEY,
              PLAYER_EVENT_RANK_UP, PLAYER_EVENT_EXITED, PLAYER_EVENT_ATTACK, PLAYER_EVENT_SHOOT,
              PLAYER_EVENT_RANGER_LOCK, PLAYER_EVENT_DASH, PLAYER_EVENT_SPY_SNEAK}) {
            player.eventDispatcher.registerForEvent(event, &record, this);
        }
    }

    void watch(DungeonDoorModel& door) {
        door.eventDispatcher.registerForEvent(DUNGEON_DOOR_EVENT_UNLOCKED, &record, this);
    }

    std::vector<Atom> events() const {
        std::vector<Atom> result;
        for (const Entry& entry : entries) {
            result.push_back(entry.event);
        }
        return result;
    }

    std::vector<Entry> entries;

  private:
    static bool record(Atom event, void* data, void* context) {
        Entry entry;
        entry.event = event;
        if (event == PLAYER_EVENT_HIT || event == PLAYER_EVENT_DEATH ||
            event == PLAYER_EVENT_HEALED || event == PLAYER_EVENT_GOT_KEY) {
            entry.value = static_cast<PlayerEventData*>(data)->value;
            entry.object = static_cast<PlayerEventData*>(data)->player;
        } else if (event == PLAYER_EVENT_EXITED) {
            entry.name = *static_cast<Atom*>(data);
        } else {
            entry.object = data;
        }
        static_cast<PlayerEventLog*>(context)->entries.push_back(entry);
        return false;
    }
};

// The objects of the given class in the room, in list order.
template <class T>
std::vector<T*> objectsOfType(const DungeonRoomStateModel& room, GameObjectType type) {
    std::vector<T*> result;
    for (const auto& object : room.objects) {
        if (object->type == type) {
            result.push_back(static_cast<T*>(object.get()));
        }
    }
    return result;
}
