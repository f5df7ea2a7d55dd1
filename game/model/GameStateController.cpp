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
    for (size_t index = room->objectCount(); index-- > 0;) {
        GameObjectModel* object = room->objectAtIndex(index);
        if (object->markedForRemoval) {
            if (object == model->player) {
                model->player = nullptr;
            }
            room->removeObjectAtIndex(index);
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
