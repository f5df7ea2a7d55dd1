#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "framework/Atom.h"
#include "framework/math/Vector2f.h"
#include "game/model/DungeonTile.h"

class DungeonRoomStateModel;
class GameObjectModel;
class GameplaySimulation;
class InputController;
class PlayerModel;

// Plays the shipped dungeon the way a player at the controls would: it looks at the game and
// presses and releases the input controller's actions, nothing else. In every room it picks up
// keys and rank-up gems, eats an apple when hurt, fights the enemies that carry keys or stand in
// its way, and then walks to the exit that the way through the dungeon takes from that room
// (DungeonRoute: on to the nearest room not entered yet or holding a key, and at last to the end).
//
// How to move is decided by looking ahead: every few steps it tries a handful of ways to play
// the next half second (a direction held, a strike as soon as the player faces it, a block, a
// turn back) on private copies of the room, and follows the one that leaves the player nearest
// its goal with the most damage dealt and the least taken.
class Autopilot {
  public:
    Autopilot(InputController& controller, const GameplaySimulation& simulation);

    // Presses and releases the actions for the coming step.
    void act();
    // Releases every action it holds.
    void releaseAll();

  private:
    enum Action : int { LEFT, RIGHT, DOWN, UP, ATTACK, SPECIAL, ACTION_COUNT };

    struct Target {
        // Only while a plan is made: the object may be gone by the next step.
        const GameObjectModel* object = nullptr;
        int32_t type = 0;  // the object's GameObjectType
        Vector2f point;
        bool enemy = false;
    };

    // One way to play the next steps: a direction held (each axis -1, 0 or 1), then another
    // one from step LATER_STEP on; a strike as soon as the player faces its direction; a block
    // held throughout. A plan that walks the route steers, step by step, toward the centre of
    // the next tile on the shortest way to the goal instead.
    struct Plan {
        int8_t moveX = 0;
        int8_t moveY = 0;
        int8_t laterX = 0;
        int8_t laterY = 0;
        bool attack = false;
        bool block = false;
        bool walkRoute = false;
    };

    // What a look-ahead starts from: the enemies' health, so damage dealt can be counted.
    struct EnemySnapshot {
        Vector2f startPosition;
        int32_t health;
        bool boss;
        // The Warden's volleys before its next pause.
        int32_t volleysLeft;
    };

    void hold(int action, bool down);
    void enterRoom(const DungeonRoomStateModel& room);
    // The room's tiles with the doors the player cannot open yet and the exits off the route
    // made walls.
    void buildWalkableGrid(const DungeonRoomStateModel& room, const PlayerModel& player);
    // The steps (between edge neighbours) from `from` to every walkable tile, and to the tile of
    // `point` (-1 where the player cannot walk).
    void measureWalks(Vector2f from);
    int32_t walkTo(Vector2f point) const;
    int32_t tileIndexAt(Vector2f point) const;
    bool walkable(int32_t tileIndex) const;
    bool chooseTarget(const DungeonRoomStateModel& room, const PlayerModel& player, Target& target);

    // Walking distances over the walkable grid from the target to every tile.
    void buildDistanceField(const Target& target);
    // How far `point` still is from where the player wants to be.
    float distanceToGoal(Vector2f point) const;
    // The direction to hold (each axis -1, 0 or 1) toward the next tile of the way to the goal.
    void routeDirection(Vector2f point, int32_t& x, int32_t& y) const;
    // The direction `plan` holds at step `step`, from `point`.
    void planDirection(const Plan& plan, uint32_t step, Vector2f point, int32_t& x,
                       int32_t& y) const;

    // Notes whether the player comes nearer its goal; held up for long, it hunts the nearest
    // enemy until one falls.
    void watchProgress(const DungeonRoomStateModel& room, const PlayerModel& player);
    // Enemies awake or close, or their blows and shots in the air.
    bool threatened(const DungeonRoomStateModel& room, const PlayerModel& player) const;
    void plan(const DungeonRoomStateModel& room, const PlayerModel& player);
    float score(const Plan& plan, const DungeonRoomStateModel& room, const PlayerModel& player,
                const std::vector<EnemySnapshot>& enemies, uint32_t horizon) const;
    void follow(const PlayerModel& player);
    void sneak(const PlayerModel& player, const Target& target);

    InputController& controller_;
    const GameplaySimulation& simulation_;
    Atom actions_[ACTION_COUNT];
    bool held_[ACTION_COUNT] = {};

    Atom roomName_;
    // The rooms entered so far, and the player's key count when the way on was last chosen (-1:
    // choose it again).
    std::unordered_set<Atom> entered_;
    int32_t keysForRoute_ = -1;
    uint32_t deaths_ = 0;
    bool wasDead_ = false;
    uint32_t stepsInRoom_ = 0;
    uint32_t waitSteps_ = 0;
    std::vector<DungeonTile> walkableTiles_;
    std::vector<int32_t> walkSteps_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;

    Target target_;
    // The goal being watched for progress, the closest the player came to it and when.
    int32_t goalType_ = -1;
    Vector2f goalPoint_;
    float closestToGoal_ = 0.0f;
    uint32_t progressStep_ = 0;
    size_t livingEnemies_ = 0;
    bool hunting_ = false;
    // Steps left of stepping aside, and how many times it has.
    uint32_t detourSteps_ = 0;
    uint32_t detours_ = 0;
    Atom targetExit_;
    // Walking distance from each tile to the target; negative where it cannot be reached.
    std::vector<float> distances_;
    // Distance from the target at which the player has arrived (its striking distance for an
    // enemy).
    float arrivalDistance_ = 0.0f;

    Plan plan_;
    uint32_t planStep_ = 0;
    uint32_t planLength_ = 0;
    bool struckInPlan_ = false;
};
