/*
 * Keeps a view centre on the player and turns it into the matrix the world is drawn with. Each
 * update copies the player's position and then corrects it for the framed room, so the correction
 * never builds up from frame to frame. Death or disposal of the player drops the pointer, after
 * which the last position stands.
 */
#include "game/view/GameplayCamera.h"

#include <algorithm>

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
    keepRoomInView();
}

void GameplayCamera::frameRoom(float width, float height) {
    roomWidth_ = std::max(0.0f, width);
    roomHeight_ = std::max(0.0f, height);
    keepRoomInView();
}

// At zoom 1/7 the half height is 7 tiles. In a room 20 high a player at y 3 gives 7, while a room
// 10 high gives its middle, 5. The early return for small rooms also keeps clamp's lower bound
// from passing its upper one.
void GameplayCamera::keepRoomInView() {
    if (roomWidth_ <= 0.0f || roomHeight_ <= 0.0f || !(zoom > 0.0f)) {
        return;
    }
    // Half the screen in tiles along each axis.
    const float halfHeight = 1.0f / zoom;
    const float halfWidth = halfHeight * (aspect > 0.0f ? aspect : 1.0f);
    auto frame = [](float at, float room, float half) {
        if (room <= 2.0f * half) {
            return room / 2.0f;
        }
        return std::clamp(at, half, room - half);
    };
    position.x = frame(position.x, roomWidth_, halfWidth);
    position.y = frame(position.y, roomHeight_, halfHeight);
}

Matrix GameplayCamera::getMatrix() const {
    return Matrix().scaled(zoom, zoom, 1.0f).translated(-position.x, -position.y, 0.0f);
}

// The old player is let go first, because stopFollowing unregisters from whatever playerModel
// still points to.
void GameplayCamera::setPlayerModel(PlayerModel* player) {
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
    stopFollowing();
    return false;
}
