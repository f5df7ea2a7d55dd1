/*
 * Copies a player's position on each update() and holds the last copy once the player dies, is
 * disposed of or was null from the start. Both event handlers and the destructor end in
 * stopFollowing(), which unregisters the two handlers and clears player_, so later calls return at
 * once.
 */
#include "game/view/PlayerFollower.h"

#include "game/model/PlayerModel.h"

PlayerFollower::PlayerFollower(PlayerModel* player, Vector2f position)
    : player_(player), position_(position) {
    if (player_ != nullptr) {
        player_->eventDispatcher.registerForEvent<&PlayerFollower::playerDied>(PLAYER_EVENT_DEATH,
                                                                               this);
        player_->eventDispatcher.registerForEvent<&PlayerFollower::playerDisposed>(
            GAME_OBJECT_EVENT_DISPOSED, this);
    }
}

PlayerFollower::~PlayerFollower() {
    stopFollowing();
}

Vector2f PlayerFollower::update() {
    if (player_ != nullptr) {
        position_ = player_->position;
    }
    return position_;
}

void PlayerFollower::stopFollowing() {
    if (player_ == nullptr) {
        return;
    }
    player_->eventDispatcher.unregisterForEvent<&PlayerFollower::playerDied>(PLAYER_EVENT_DEATH,
                                                                             this);
    player_->eventDispatcher.unregisterForEvent<&PlayerFollower::playerDisposed>(
        GAME_OBJECT_EVENT_DISPOSED, this);
    // Cleared last, since the calls above still need the player's dispatcher. position_ is left
    // alone, so it stays where the latest update() put it.
    player_ = nullptr;
}

bool PlayerFollower::playerDied(Atom, void*) {
    stopFollowing();
    return false;
}

bool PlayerFollower::playerDisposed(Atom, void*) {
    // Only the base part of the player is left: keep the last position drawn.
    stopFollowing();
    return false;
}
