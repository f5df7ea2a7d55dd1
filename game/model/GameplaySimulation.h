#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/EventDispatcher.h"
#include "framework/ItemConfirmation.h"

class DungeonModel;
class GameStateController;
class GameStateModel;
class InputController;
class InputPlayback;
class InputRecorder;
class ResourceManager;
struct InputSession;
struct JSONNode;

// The pause menu opened; no data.
inline const Atom GAMEPLAY_SIMULATION_EVENT_PAUSED =
    Atom::fromString("GAMEPLAY_SIMULATION_EVENT_PAUSED");
// The pause menu closed and the game goes on; no data.
inline const Atom GAMEPLAY_SIMULATION_EVENT_RESUMED =
    Atom::fromString("GAMEPLAY_SIMULATION_EVENT_RESUMED");
// "up" or "down" moved the pause menu's selection; no data.
inline const Atom GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED =
    Atom::fromString("GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED");
// "End game" was chosen on the pause menu; no data. The simulation steps no more afterwards. The
// listener must not destroy the simulation from inside this event: it arrives in the middle of
// an input dispatch or of a step.
inline const Atom GAMEPLAY_SIMULATION_EVENT_GAME_ENDED =
    Atom::fromString("GAMEPLAY_SIMULATION_EVENT_GAME_ENDED");
// The room was restarted after the player's death (after the game state's room-changed event);
// no data.
inline const Atom GAMEPLAY_SIMULATION_EVENT_ROOM_RESTARTED =
    Atom::fromString("GAMEPLAY_SIMULATION_EVENT_ROOM_RESTARTED");
// At the end of a step in which the player went through an exit into another room (not a
// restart); stepCount() already counts that step. No data.
inline const Atom GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED =
    Atom::fromString("GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED");

// One game as the gameplay screen plays it, without window, drawing or sound: the game state and
// its controller, the player's commands from the input controller's actions, the pause menu's
// choices, the delay between a death and the room's restart, and the recording or playback of
// the input. The gameplay screen drives it from its run loop and dresses it with fades, sounds
// and music; a tool can drive the same steps without a window, so a session replays the same
// way through either.
//
// The pause menu lives here because it decides which actions reach the player: a recorded
// "pause" followed by "down" must move the menu, not the player, whoever plays the session back.
class GameplaySimulation : public BurlObject {
  public:
    // Steps between the death and the room's restart (1.5 s).
    static constexpr uint32_t RESTART_DELAY_STEPS = 180;
    // The actions the game is played with, in the order of the input controller's list.
    static constexpr const char* ACTION_NAMES[] = {"left",   "right",   "down", "up",
                                                   "attack", "special", "pause"};

    struct Setup {
        // Neither is owned; both must outlive the simulation.
        const DungeonModel* dungeon = nullptr;
        ResourceManager* resourceManager = nullptr;
        // A PlayerClass number.
        int32_t playerClass = 0;
        // The speed factor the game is played at (the run loop's), written into every recording
        // made here beside the class (see startData).
        float speed = 1.0f;
        // The actions arrive here; not owned.
        InputController* inputController = nullptr;
        // Records into this file when set; a file that cannot be created leaves recording off.
        std::string recordPath;
        // Without a record path: records into memory when set (see recorder()).
        bool recordToMemory = false;
        // Without recording: the session played back, not owned.
        const InputSession* playbackSession = nullptr;
        // Keeps the run's own recording in memory besides any of the above (see runRecorder()).
        bool keepRunRecording = false;

        // A game restored from a snapshot (GameStateSnapshot) taken after `restoredStep` steps,
        // instead of a new one: the step count starts there, a playback goes on from that step
        // and the run's recording from `runRecording`, the recording up to that step (its
        // last record at `runRecordingLastEventStep`). Not owned.
        const JSONNode* restoredSnapshot = nullptr;
        uint32_t restoredStep = 0;
        const std::vector<uint8_t>* runRecording = nullptr;
        uint32_t runRecordingLastEventStep = 0;
        // The deaths of the run so far.
        uint32_t restoredDeaths = 0;
        // Why the snapshot was refused, when create() returns null for that.
        std::string* restoreError = nullptr;
    };

    // The longest session played back: 24 hours of game time. A longer one is refused rather
    // than played for days (a first record that waits 2^32 - 1 steps would take 414 days).
    static constexpr uint64_t MAX_SESSION_STEPS = 24ull * 60 * 60 * 120;

    // Whether a session can be played back, as the game and the replay tool decide it.
    struct SessionCheck {
        // Why it cannot, in words; empty when it can.
        std::string refusal;
        // What is played differently from what was recorded, one line each: actions the game
        // does not know (their records are ignored), a recording cut off inside a record.
        std::vector<std::string> warnings;
        // The class recorded in its start data, when it names one of 0 to 4.
        std::optional<int32_t> playerClass;
    };
    // With `needsClass`, a session whose start data name no class from 0 to 4 is refused.
    static SessionCheck checkSession(const InputSession& session, bool needsClass = true);

    // The start data of a recording made here: the player class as a little-endian int32, then
    // the speed factor as the bits of a little-endian 32-bit float. A session of 4 bytes (older
    // recordings, the autopilot's) names the class alone and was played at speed 1.
    static std::vector<uint8_t> startData(int32_t playerClass, float speed);
    // The speed a session's start data name: 1 for a start of 4 bytes; nothing when it names
    // none or one that is not a number from above 0 to 100.
    static std::optional<float> recordedSpeed(const InputSession& session);

    // Null when the dungeon, the resource manager or the input controller is missing, or a
    // restored snapshot is refused.
    static std::unique_ptr<GameplaySimulation> create(const Setup& setup);
    ~GameplaySimulation() override;
    GameplaySimulation(const GameplaySimulation&) = delete;
    GameplaySimulation& operator=(const GameplaySimulation&) = delete;

    // One step of 1/120 s of game time: the room restart when due, the playback's records for this
    // step, one update of the current room, the recorder's step count. Does nothing when the game
    // cannot be played, was ended from the pause menu or the dungeon is complete.
    void step();
    // Applies the records of the played-back session that are due before the next step, without
    // taking it: the input a game took in after its last step (a key pressed before the window
    // closed). A run's state at its end is the state after this.
    void takeInputDueNow();

    // False when the dungeon's start room is missing: there is no room and no player to step.
    bool playable() const;
    // The player died and the room has not been restarted yet.
    bool deathPending() const { return deathPending_; }
    // The player took the exit that completes the dungeon.
    bool dungeonComplete() const { return dungeonComplete_; }
    // "End game" was chosen on the pause menu.
    bool ended() const { return ended_; }
    // Every record of the played-back session has been applied (false without playback).
    bool playbackComplete() const;
    // How the game stands, as the replay tool names it: "complete" once the dungeon is complete,
    // "died" while the player is dead (waiting for the room's restart), else "ended".
    const char* outcome() const;
    // Steps taken so far.
    uint32_t stepCount() const { return stepCount_; }
    // Times the player died in this game.
    uint32_t deaths() const { return deaths_; }

    // The pause menu: 0 "Resume", 1 "End game". "End game" asks first: it ends the game only
    // when chosen twice in a row (see pauseConfirmation).
    bool paused() const { return paused_; }
    int32_t* pauseSelection() { return &pauseSelection_; }
    const ItemConfirmation* pauseConfirmation() const { return &pauseConfirmation_; }
    // Open the menu with "Resume" selected / close it. Redundant calls do nothing.
    void pause();
    void resume();
    // Acts on the selected item, as Return does.
    void choosePauseItem();
    // Selects `item` and acts on it, as a click does.
    void choosePauseItem(int32_t item);
    // Ends the game at once, without asking.
    void endGame();

    // The game; its stateHash() tells whether two runs agree.
    GameStateModel* gameStateModel() const { return gameStateModel_.get(); }
    GameStateController* gameStateController() const { return gameStateController_.get(); }
    InputRecorder* recorder() const { return inputRecorder_.get(); }
    InputPlayback* playback() const { return inputPlayback_.get(); }
    // The run's own recording (Setup::keepRunRecording), an input session in memory.
    InputRecorder* runRecorder() const { return runRecorder_.get(); }

    // Releases `action` as the player letting go of it would, recorded like any release: the
    // controller is told it was held first. For a restored game whose player no longer holds
    // what the recording held at the restored step.
    void releaseHeldAction(Atom action);

    EventDispatcher eventDispatcher;

  private:
    explicit GameplaySimulation(const Setup& setup);

    bool playerDied(Atom eventID, void* eventData);
    bool dungeonCompleted(Atom eventID, void* eventData);
    bool roomChanged(Atom eventID, void* eventData);
    bool actionDown(Atom eventID, void* eventData);
    bool actionUp(Atom eventID, void* eventData);

    InputController* inputController_;
    std::unique_ptr<GameStateModel> gameStateModel_;
    std::unique_ptr<GameStateController> gameStateController_;
    std::unique_ptr<InputRecorder> inputRecorder_;
    std::unique_ptr<InputPlayback> inputPlayback_;
    std::unique_ptr<InputRecorder> runRecorder_;
    bool enteredRoom_ = false;
    bool deathPending_ = false;
    uint32_t deathCounter_ = 0;
    bool dungeonComplete_ = false;
    bool ended_ = false;
    bool paused_ = false;
    int32_t pauseSelection_ = 0;
    ItemConfirmation pauseConfirmation_;
    uint32_t stepCount_ = 0;
    bool restored_ = false;
    uint32_t deaths_ = 0;
};
