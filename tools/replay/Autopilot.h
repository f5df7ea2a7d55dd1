#pragma once

#include <cstdint>
#include <vector>

#include "framework/Atom.h"
#include "game/model/DungeonTile.h"
#include "graphics/Vector2f.h"

class DungeonRoomStateModel;
class GameObjectModel;
class GameplaySimulation;
class InputController;
class PlayerModel;

// Plays the shipped dungeon the way a player at the controls would: it looks at the game and
// presses and releases the input controller's actions, nothing else. In every room it picks up
// keys and rank-up gems, eats an apple when hurt, fights every enemy it can reach, and then walks
// to the exit that the route through the dungeon takes from that room. Routes are planned over
// the room's tile grid, with locked doors counted as walls.
class Autopilot {
  public:
    Autopilot(InputController& controller, const GameplaySimulation& simulation);

    // Presses and releases the actions for the coming step.
    void act();
    // Releases every action it holds.
    void releaseAll();

  private:
    enum Direction : int { LEFT, RIGHT, DOWN, UP, ATTACK, SPECIAL, ACTION_COUNT };

    struct Target {
        const GameObjectModel* object = nullptr;
        Vector2f point;
        bool enemy = false;
    };

    void hold(int action, bool down);
    // Holds the movement actions that move toward `delta` (x, y), none when within `deadZone`.
    void steer(Vector2f delta, float deadZone);
    void enterRoom(const DungeonRoomStateModel& room);
    // The room's tiles with the doors the player cannot open yet made walls.
    void buildWalkableGrid(const DungeonRoomStateModel& room, const PlayerModel& player);
    int32_t tileIndexAt(Vector2f point) const;
    bool walkable(int32_t tileIndex) const;
    // The nearest floor tile to `point` within two tiles, or -1.
    int32_t nearestWalkableTile(Vector2f point) const;
    // Tiles to walk from the player to `point`, or nothing when it cannot be reached.
    bool planRoute(Vector2f from, Vector2f point, std::vector<int32_t>& route) const;
    bool chooseTarget(const DungeonRoomStateModel& room, const PlayerModel& player, Target& target);
    void fight(const PlayerModel& player, const Target& target);
    void walkTo(const PlayerModel& player, const Target& target);

    InputController& controller_;
    const GameplaySimulation& simulation_;
    Atom actions_[ACTION_COUNT];
    bool held_[ACTION_COUNT] = {};

    Atom roomName_;
    size_t routePosition_ = 0;
    uint32_t deaths_ = 0;
    bool wasDead_ = false;
    uint32_t stepsInRoom_ = 0;
    uint32_t waitSteps_ = 0;
    std::vector<DungeonTile> walkableTiles_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<int32_t> route_;

    // Getting unstuck: a sidestep when the player stopped moving while it should.
    Vector2f lastPosition_;
    uint32_t stuckSteps_ = 0;
    uint32_t sidestepSteps_ = 0;
    Vector2f sidestep_;
};
