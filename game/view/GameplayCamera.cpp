/*
 * Keeps a view position on a player and builds the view matrix from it. Following means holding
 * two registrations on the player's dispatcher, for death and for disposal; both are made in
 * setPlayerModel and dropped together in stopFollowing.
 */
#include "game/view/GameplayCamera.h"

#include "game/model/PlayerModel.h"

GameplayCamera::GameplayCamera(PlayerModel* player) {
    setPlayerModel(player);
    if (player != nullptr) {
        position = player->position;
    }
}

GameplayCamera::~GameplayCamera() {
    stopFollowing();
}

void GameplayCamera::update() {
    if (playerModel != nullptr) {
        position = playerModel->position;
    }
}

Matrix GameplayCamera::getMatrix() const {
    // With the camera at (10, 5), the point (10, 12) moves to (0, 7) and scales to about (0, 1).
    return Matrix().scaled(zoom, zoom, 1.0f).translated(-position.x, -position.y, 0.0f);
}

void GameplayCamera::setPlayerModel(PlayerModel* player) {
    // Must come before the pointer changes, or the old player would keep its registrations to this
    // camera.
    stopFollowing();
    playerModel = player;
    if (playerModel != nullptr) {
        playerModel->eventDispatcher.registerForEvent<&GameplayCamera::playerDied>(
            PLAYER_EVENT_DEATH, this);
        // A player destroyed without dying (its room went away) is let go as well.
        playerModel->eventDispatcher.registerForEvent<&GameplayCamera::playerDied>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

void GameplayCamera::stopFollowing() {
    if (playerModel == nullptr) {
        return;
    }
    playerModel->eventDispatcher.unregisterForEvent<&GameplayCamera::playerDied>(PLAYER_EVENT_DEATH,
                                                                                 this);
    playerModel->eventDispatcher.unregisterForEvent<&GameplayCamera::playerDied>(
        GAME_OBJECT_EVENT_DISPOSED, this);
    playerModel = nullptr;
}

bool GameplayCamera::playerDied(Atom, void*) {
    // Only the player is let go; position keeps its last value, and update then leaves it alone.
    stopFollowing();
    return false;
}
