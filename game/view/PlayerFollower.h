#pragma once

#include "framework/Atom.h"
#include "framework/math/Vector2f.h"

class PlayerModel;

// Keeps an effect on a player until the player dies (or is destroyed), then leaves it at the
// last position it saw. Registers with the player while following and unregisters when it stops
// or goes away.
class PlayerFollower {
  public:
    // `player` may be null: nothing is followed and the position stays `position`.
    PlayerFollower(PlayerModel* player, Vector2f position);
    PlayerFollower(const PlayerFollower&) = delete;
    PlayerFollower& operator=(const PlayerFollower&) = delete;
    ~PlayerFollower();

    // The followed player, or null.
    PlayerModel* player() const { return player_; }
    // Takes the player's position while following; the last one seen otherwise.
    Vector2f update();
    Vector2f position() const { return position_; }

  private:
    void stopFollowing();
    bool playerDied(Atom eventID, void* eventData);
    bool playerDisposed(Atom eventID, void* eventData);

    PlayerModel* player_;
    Vector2f position_;
};
