#include "game/model/GameStateController.h"

#include "game/model/CollisionManager.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateModel.h"

void GameStateController::update() {
    DungeonRoomStateModel* room = model->currentRoomState;
    if (room == nullptr) {
        return;
    }
    for (size_t index = 0; index < room->objectCount(); index++) {
        room->objectAtIndex(index)->update();
    }
    CollisionManager::run(*room);
    // Removing an object can mark others: a sword swing goes with its owner, and it may stand
    // after the owner in the list, where this walk has already passed. So the walk is repeated
    // until it removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t index = room->objectCount(); index-- > 0;) {
            GameObjectModel* object = room->objectAtIndex(index);
            if (object->markedForRemoval) {
                if (object == model->player) {
                    model->player = nullptr;
                }
                room->removeObjectAtIndex(index);
                removed = true;
            }
        }
    }
    if (model->pendingExitName) {
        model->exit();
    }
}

bool GameStateController::atRest() const {
    const DungeonRoomStateModel* room = model->currentRoomState;
    if (room == nullptr) {
        return true;
    }
    for (size_t index = 0; index < room->objectCount(); index++) {
        if (!room->objectAtIndex(index)->atRest()) {
            return false;
        }
    }
    return true;
}
