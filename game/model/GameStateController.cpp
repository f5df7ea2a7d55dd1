/*
 * Steps the current room first and performs a requested exit afterwards, so a room change never
 * happens while the room's objects are being stepped.
 */
#include "game/model/GameStateController.h"

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateModel.h"

void GameStateController::update() {
    DungeonRoomStateModel* room = model->currentRoomState;
    if (room == nullptr) {
        return;
    }
    // The pointer is cleared before the exit is handled, because exit() tests it for null.
    if (room->step(model->player)) {
        model->player = nullptr;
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
