#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/EventDispatcher.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/PlayerModel.h"

class DungeonModel;
class DungeonRoomModel;
struct EnemySpawn;
class ResourceManager;

// Dispatched (no data) in the step in which the player dies.
inline const Atom GAME_STATE_EVENT_PLAYER_DIED = Atom::fromString("GAME_STATE_EVENT_PLAYER_DIED");
// Dispatched (no data) when the player was moved to another room or the current room restarted.
inline const Atom GAME_STATE_EVENT_ROOM_CHANGED = Atom::fromString("GAME_STATE_EVENT_ROOM_CHANGED");
// Dispatched (no data) when the player used an exit that completes the dungeon.
inline const Atom GAME_STATE_EVENT_DUNGEON_COMPLETE =
    Atom::fromString("GAME_STATE_EVENT_DUNGEON_COMPLETE");

// One game in progress: a live room for every room of the dungeon, the room the player is in,
// the player, and the copies of that room and of the player taken when the player entered it,
// from which the room is restarted after a death.
class GameStateModel : public BurlObject {
  public:
    // How far from the arrival point, in tiles, the new room's way back may lie to count as the
    // exit the player arrived by (PlayerModel::arrivalExit).
    static constexpr float ARRIVAL_EXIT_REACH = 2.0f;

    // The three events above are dispatched here.
    EventDispatcher eventDispatcher;
    // The dungeon being played (not owned; it must outlive the game).
    const DungeonModel* dungeon = nullptr;
    // One live room per room file, in the dungeon's order.
    std::vector<std::unique_ptr<DungeonRoomStateModel>> roomStates;
    size_t currentRoomIndex = 0;
    // The room the player is in (an element of roomStates); null when the dungeon's start room
    // does not exist.
    DungeonRoomStateModel* currentRoomState = nullptr;
    // The current room as the player found it on entering, without the player.
    std::unique_ptr<DungeonRoomStateModel> savedRoomState;
    // The player, owned by the current room; null from its death until restartRoom.
    PlayerModel* player = nullptr;
    // The player as it entered the current room, at rest.
    std::unique_ptr<PlayerModel> savedPlayer;
    // The exit the player touched during the current step, if any.
    Atom pendingExitName;

    // Builds every room of the dungeon from the "dungeonRoom" resources of `resourceManager` in
    // the dungeon's order: in each, its enemies, objects and exits in file order; then the
    // player of `playerClass` (a PlayerClass; unknown numbers play a berserker) joins the start
    // room, last. A room that cannot be loaded is left out (its loader reports why); a missing
    // start room is reported on standard error and leaves a game without a current room or a
    // player, which cannot be played.
    GameStateModel(const DungeonModel& dungeon, int32_t playerClass,
                   ResourceManager& resourceManager);
    static std::unique_ptr<GameStateModel> create(const DungeonModel& dungeon, int32_t playerClass,
                                                  ResourceManager& resourceManager) {
        return std::make_unique<GameStateModel>(dungeon, playerClass, resourceManager);
    }
    GameStateModel(const GameStateModel&) = delete;
    GameStateModel& operator=(const GameStateModel&) = delete;
    ~GameStateModel() override = default;

    // Performs the pending exit: into its target room at the exit's position (the room left is
    // soft-reset and the saved copies are replaced; the player will not take the way back beside
    // it before stepping off), or the completion of the dungeon. An exit
    // the dungeon does not list or whose room does not exist is reported on standard error and
    // the player stays. The pending exit is cleared in every case.
    virtual void exit();
    // Replaces the current room and the player by copies of the saved ones, the player without
    // steering input, and announces the room change.
    virtual void restartRoom();

    // A hash of everything that decides how the game goes on: every room and every object's
    // fields, the current room, the pending exit and the saved copies. Two games that were
    // played with the same inputs have the same hash.
    uint64_t stateHash() const;

    // Makes `restored`, an object of the current room, the player and listens to its death and
    // exits (after the rooms were read back from a save, see GameStateSnapshot).
    void adoptPlayer(PlayerModel* restored);

  private:
    bool playerDeath(Atom eventID, void* eventData);
    bool playerExited(Atom eventID, void* eventData);
    // Listens to the player's death and exits.
    void watchPlayer(PlayerModel& watched);
    // Gives the player, just placed in the current room, the exit it arrived by: the room's way
    // back to `roomLeft` nearest to it within ARRIVAL_EXIT_REACH, if any.
    void noteArrivalExit(Atom roomLeft);
    void buildRoom(const DungeonRoomModel& room, DungeonRoomStateModel& roomState);
};
