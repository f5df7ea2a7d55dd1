#pragma once

#include <memory>

#include "framework/BurlObject.h"

class GameStateModel;

// Runs the game one simulation step (1/120 s of game time) at a time, in the current room only:
// the room's step (DungeonRoomStateModel::step), then the exit the player touched.
class GameStateController : public BurlObject {
  public:
    // The game being stepped (not owned).
    GameStateModel* model = nullptr;

    explicit GameStateController(GameStateModel* model) : model(model) {}
    static std::unique_ptr<GameStateController> create(GameStateModel* model) {
        return std::make_unique<GameStateController>(model);
    }
    ~GameStateController() override = default;

    // One step. Objects added during the step (shots, swings, loot) are updated and collided in
    // the same step. Nothing happens in a game without a current room.
    virtual void update();
    // True when every object of the current room is at rest.
    virtual bool atRest() const;
};
