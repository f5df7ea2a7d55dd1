/*
 * Copies a room, finds the player in the copy and steps it until that player dies or touches an
 * exit. A room without a player is left unstepped.
 */
#include "tools/replay/RoomRollout.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/PlayerModel.h"

RoomRollout::RoomRollout(const DungeonRoomStateModel& room) : room_(room.copy()) {
    for (size_t index = 0; index < room_->objectCount(); index++) {
        GameObjectModel* object = room_->objectAtIndex(index);
        if (object->type == GAME_OBJECT_TYPE_PLAYER) {
            player_ = static_cast<PlayerModel*>(object);
        }
    }
    if (player_ != nullptr) {
        player_->eventDispatcher.registerForEvent<&RoomRollout::playerExited>(PLAYER_EVENT_EXITED,
                                                                              this);
    }
}

// This body runs before room_ is destroyed, so a surviving player can still be reached here.
RoomRollout::~RoomRollout() {
    if (player_ != nullptr) {
        player_->eventDispatcher.unregisterForEvent<&RoomRollout::playerExited>(PLAYER_EVENT_EXITED,
                                                                                this);
    }
}

void RoomRollout::step() {
    if (player_ == nullptr || exitTaken_) {
        return;
    }
    // Clearing the pointer on death also keeps the destructor from using a player that is gone.
    if (room_->step(player_)) {
        player_ = nullptr;
        died_ = true;
    }
}

bool RoomRollout::playerExited(Atom, void* eventData) {
    // The first exit touched is kept, even if the event comes again within the same step.
    if (!exitTaken_) {
        exitTaken_ = *static_cast<const Atom*>(eventData);
    }
    return false;
}
