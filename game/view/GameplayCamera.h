#pragma once

#include <memory>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/math/Matrix.h"
#include "framework/math/Vector2f.h"

class PlayerModel;

// Follows the player and turns the world into view space: centred on the player, 14 tiles from
// the bottom of the screen to the top. When the player dies the camera stays where it was. A
// camera that frames its room never shows the dark beyond it where the room could fill the
// screen, and keeps a small room in the screen's middle.
class GameplayCamera : public BurlObject {
  public:
    static constexpr float ZOOM = 0.1428571492433548f;

    // The player followed; null once it has died (or was never given).
    PlayerModel* playerModel = nullptr;
    // The world point at the centre of the screen.
    Vector2f position;
    float zoom = ZOOM;
    // The width of the screen over its height, set by the view before each update.
    float aspect = 1.0f;

    // Keeps the room of `width` × `height` tiles (from the origin) in view from now on: along
    // an axis where the room is smaller than the screen the camera stays on the room's middle;
    // along one where it is larger it follows the player but stops where the room's edge meets
    // the screen's. A size of 0 lets the camera follow freely again.
    void frameRoom(float width, float height);

    // Follows `player` (which may be null), starting at its position.
    explicit GameplayCamera(PlayerModel* player);
    static std::unique_ptr<GameplayCamera> create(PlayerModel* player) {
        return std::make_unique<GameplayCamera>(player);
    }
    GameplayCamera(const GameplayCamera&) = delete;
    GameplayCamera& operator=(const GameplayCamera&) = delete;
    ~GameplayCamera() override;

    // Moves to the followed player's position.
    virtual void update();
    // Scale by the zoom after moving the camera position to the origin.
    virtual Matrix getMatrix() const;
    // Follows another player (or none) from now on.
    virtual void setPlayerModel(PlayerModel* player);

  private:
    void stopFollowing();
    // Moves `position` so that the framed room is shown as frameRoom says.
    void keepRoomInView();

    float roomWidth_ = 0.0f;
    float roomHeight_ = 0.0f;
    bool playerDied(Atom eventID, void* eventData);
};
