/*
 * Runs one game in fixed steps and turns input actions into player commands, pause menu choices or
 * nothing. Actions come from the shared input controller, either live or from a playback that
 * step() drives, and arrive in actionDown() and actionUp(), where the flags for pause, death and
 * end decide who gets them. The game state model reports deaths, room changes and completion
 * through events whose handlers only set flags; step() acts on these at fixed points, so a replay
 * does the same. The recorders are moved on after each update, which ties an action to the step it
 * was given before. Construction follows a strict order: restore the state, reset the input,
 * attach the recorders, and only then listen for actions.
 */
#include "game/model/GameplaySimulation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "input/InputSession.h"

#include "game/model/GameStateController.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameStateSnapshot.h"
#include "game/model/PlayerModel.h"
#include "input/InputController.h"
#include "input/InputPlayback.h"
#include "input/InputRecorder.h"

namespace {

// Made once so that the handlers compare atoms instead of text. The spellings must match
// ACTION_NAMES, or an action of that list would reach no branch below.
const Atom LEFT = Atom::fromString("left");
const Atom RIGHT = Atom::fromString("right");
const Atom DOWN = Atom::fromString("down");
const Atom UP = Atom::fromString("up");
const Atom ATTACK = Atom::fromString("attack");
const Atom SPECIAL = Atom::fromString("special");
const Atom PAUSE = Atom::fromString("pause");

}  // namespace

// Tests run from the start data to the length, and the first failure returns at once with its
// reason. Unknown actions and a cut-off end only add warnings, so a session can be playable and
// still have some.
GameplaySimulation::SessionCheck GameplaySimulation::checkSession(const InputSession& session,
                                                                  bool needsClass) {
    SessionCheck check;
    const std::vector<uint8_t>& start = session.replayStartData;
    // Eight bytes promise a class and a speed, so an unusable speed refuses the session even when
    // the caller needs no class.
    if (start.size() == 2 * sizeof(int32_t) && !recordedSpeed(session)) {
        check.refusal = "its start data name no speed from above 0 to 100";
        return check;
    }
    if (start.size() == sizeof(int32_t) || start.size() == 2 * sizeof(int32_t)) {
        // The bytes are widened to unsigned before the shift, since shifting a promoted int into
        // its sign bit is unsafe. The bytes 02 00 00 00 give 2, and FF FF FF FF give -1, which the
        // range test turns away.
        const int32_t recorded = static_cast<int32_t>(
            static_cast<uint32_t>(start[0]) | static_cast<uint32_t>(start[1]) << 8 |
            static_cast<uint32_t>(start[2]) << 16 | static_cast<uint32_t>(start[3]) << 24);
        if (recorded >= 0 && recorded <= 4) {
            // Set only for 0 to 4. Without needsClass, a number outside that range leaves this
            // empty and the session still passes.
            check.playerClass = recorded;
        } else if (needsClass) {
            check.refusal =
                "its player class " + std::to_string(recorded) + " is not one of 0 to 4";
            return check;
        }
    } else if (needsClass) {
        check.refusal =
            "its start data (" + std::to_string(start.size()) + " bytes) name no player class";
        return check;
    }
    // Summed in 64 bits: in 32 bits, a few huge waits could wrap round to a small total and pass
    // the limit.
    uint64_t steps = 0;
    for (const InputSession::Event& event : session.events) {
        steps += event.stepDelta;
    }
    if (steps > MAX_SESSION_STEPS) {
        char length[64];
        // An hour is 3600 seconds of 120 steps, so 432000 steps; a session of 15552000 steps is
        // reported as 36.0 hours. Exactly 24 hours, 10368000 steps, is still accepted.
        std::snprintf(length, sizeof length, "%.1f hours", static_cast<double>(steps) / 432000.0);
        check.refusal = "it lasts " + std::string(length) +
                        " of game time, longer than the 24 hours a session may last";
        return check;
    }
    for (Atom action : session.actions) {
        // Compares the text of the name, so the case must match too. The session's action list is
        // what is checked, so a name warns even if no record uses it.
        if (std::find_if(std::begin(ACTION_NAMES), std::end(ACTION_NAMES), [action](const char* n) {
                return action.view() == n;
            }) == std::end(ACTION_NAMES)) {
            check.warnings.push_back("the action \"" + std::string(action.view()) +
                                     "\" is not one the game knows; its records do nothing");
        }
    }
    if (session.trailingBytes != 0) {
        check.warnings.push_back("it ends " + std::to_string(session.trailingBytes) +
                                 " bytes into a record, which is ignored: the recording was cut "
                                 "short");
    }
    return check;
}

// Shifting whole values instead of copying memory makes the byte order the same on any machine.
// Class 2 at speed 1 gives 02 00 00 00 00 00 80 3F, which checkSession() and recordedSpeed() read
// back.
std::vector<uint8_t> GameplaySimulation::startData(int32_t playerClass, float speed) {
    uint32_t speedBits = 0;
    static_assert(sizeof speedBits == sizeof speed);
    // Copies the bit pattern; a cast would convert the number and lose the fraction.
    std::memcpy(&speedBits, &speed, sizeof speed);
    std::vector<uint8_t> bytes;
    for (uint32_t value : {static_cast<uint32_t>(playerClass), speedBits}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    return bytes;
}

// The length of the start data alone tells the two layouts apart; any other length names no speed.
std::optional<float> GameplaySimulation::recordedSpeed(const InputSession& session) {
    const std::vector<uint8_t>& start = session.replayStartData;
    if (start.size() == sizeof(int32_t)) {
        return 1.0f;
    }
    if (start.size() != 2 * sizeof(int32_t)) {
        return std::nullopt;
    }
    const uint32_t bits = static_cast<uint32_t>(start[4]) | static_cast<uint32_t>(start[5]) << 8 |
                          static_cast<uint32_t>(start[6]) << 16 |
                          static_cast<uint32_t>(start[7]) << 24;
    float speed = 0.0f;
    std::memcpy(&speed, &bits, sizeof speed);
    // Written as a negated "in range" test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(speed > 0.0f && speed <= 100.0f)) {
        return std::nullopt;
    }
    return speed;
}

std::unique_ptr<GameplaySimulation> GameplaySimulation::create(const Setup& setup) {
    if (setup.dungeon == nullptr || setup.resourceManager == nullptr ||
        setup.inputController == nullptr) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<GameplaySimulation> simulation(new GameplaySimulation(setup));
    // restored_ is false for a new game too, so it counts as a refusal only when a snapshot was
    // given.
    if (setup.restoredSnapshot != nullptr && !simulation->restored_) {
        return nullptr;
    }
    return simulation;
}

GameplaySimulation::GameplaySimulation(const Setup& setup)
    : inputController_(setup.inputController) {
    // A restored game is first built like a new one, because the snapshot is read into a fresh
    // model and rooms it does not name stay as built.
    gameStateModel_ =
        GameStateModel::create(*setup.dungeon, setup.playerClass, *setup.resourceManager);
    if (setup.restoredSnapshot != nullptr) {
        restored_ =
            GameStateSnapshot::read(*setup.restoredSnapshot, *gameStateModel_, setup.restoreError);
        // Must be set before the recorders and the playback are made below, which start from this
        // count.
        stepCount_ = setup.restoredStep;
        deaths_ = setup.restoredDeaths;
    }
    // Registered after the restore, so that nothing raised while the snapshot is read could count
    // as a death or as entering a room.
    gameStateModel_->eventDispatcher.registerForEvent<&GameplaySimulation::playerDied>(
        GAME_STATE_EVENT_PLAYER_DIED, this);
    gameStateModel_->eventDispatcher.registerForEvent<&GameplaySimulation::dungeonCompleted>(
        GAME_STATE_EVENT_DUNGEON_COMPLETE, this);
    gameStateModel_->eventDispatcher.registerForEvent<&GameplaySimulation::roomChanged>(
        GAME_STATE_EVENT_ROOM_CHANGED, this);
    gameStateController_ = GameStateController::create(gameStateModel_.get());

    // The game starts with every action released. The key or button that started it from the
    // menu is usually still held: its release must not reach the game, or a recording, whose
    // playback would read it as a press and hold the action from then on.
    inputController_->reset();

    // The recorder listens before the player does, so every action is on file before it acts.
    const std::vector<uint8_t> start = startData(setup.playerClass, setup.speed);
    const uint8_t* startBytes = start.data();
    const uint32_t startLength = static_cast<uint32_t>(start.size());
    // The four cases exclude one another in this order: continuing a file, a new file, memory,
    // playback. A playback session is therefore ignored when any recording by path or to memory is
    // asked for.
    if (!setup.recordPath.empty() && setup.runRecording != nullptr) {
        // A continued game's own recording, too, is the whole run from its first step.
        inputRecorder_ =
            InputRecorder::continueInFile(inputController_, *setup.runRecording, stepCount_,
                                          setup.runRecordingLastEventStep, setup.recordPath);
    } else if (!setup.recordPath.empty()) {
        inputRecorder_ = InputRecorder::createWithFileOutput(inputController_, startBytes,
                                                             startLength, setup.recordPath);
    } else if (setup.recordToMemory) {
        inputRecorder_ =
            InputRecorder::createWithMemwriteOutput(inputController_, startBytes, startLength);
    } else if (setup.playbackSession != nullptr) {
        inputPlayback_ = std::make_unique<InputPlayback>(inputController_, setup.playbackSession);
        // Moves the playback past the steps the restored game has already taken; for a new game
        // the count is 0.
        inputPlayback_->skipSteps(stepCount_);
    }
    // Independent of the choice above, so this recorder can run beside a playback or a file
    // recording.
    if (setup.keepRunRecording) {
        if (setup.runRecording != nullptr) {
            runRecorder_ = InputRecorder::continueInMemory(
                inputController_, *setup.runRecording, stepCount_, setup.runRecordingLastEventStep);
        } else {
            runRecorder_ =
                InputRecorder::createWithMemwriteOutput(inputController_, startBytes, startLength);
        }
    }

    inputController_->eventDispatcher.registerForEvent<&GameplaySimulation::actionDown>(
        INPUT_CONTROLLER_EVENT_ACTION_DOWN, this);
    inputController_->eventDispatcher.registerForEvent<&GameplaySimulation::actionUp>(
        INPUT_CONTROLLER_EVENT_ACTION_UP, this);
}

// The order matters. The action handlers go first, so the releases below no longer reach the
// player through them. The state controller goes before the model it was given a pointer to, and
// the model itself outlives this body because its handlers are still to be removed.
GameplaySimulation::~GameplaySimulation() {
    inputController_->eventDispatcher.unregisterForEvent<&GameplaySimulation::actionDown>(
        INPUT_CONTROLLER_EVENT_ACTION_DOWN, this);
    inputController_->eventDispatcher.unregisterForEvent<&GameplaySimulation::actionUp>(
        INPUT_CONTROLLER_EVENT_ACTION_UP, this);
    // The controller outlives the game: nothing the playback pressed may stay held in it.
    if (inputPlayback_ != nullptr) {
        inputPlayback_->releaseHeldActions();
    }
    inputRecorder_.reset();
    runRecorder_.reset();
    inputPlayback_.reset();
    gameStateController_.reset();
    gameStateModel_->eventDispatcher.unregisterForEvent<&GameplaySimulation::roomChanged>(
        GAME_STATE_EVENT_ROOM_CHANGED, this);
    gameStateModel_->eventDispatcher.unregisterForEvent<&GameplaySimulation::playerDied>(
        GAME_STATE_EVENT_PLAYER_DIED, this);
    gameStateModel_->eventDispatcher.unregisterForEvent<&GameplaySimulation::dungeonCompleted>(
        GAME_STATE_EVENT_DUNGEON_COMPLETE, this);
}

bool GameplaySimulation::playable() const {
    return gameStateModel_->currentRoomState != nullptr;
}

// Completion is tested first, so it wins over a death in the same game.
const char* GameplaySimulation::outcome() const {
    if (dungeonComplete_) {
        return "complete";
    }
    if (deathPending_ || gameStateModel_->player == nullptr) {
        return "died";
    }
    return "ended";
}

bool GameplaySimulation::playbackComplete() const {
    return inputPlayback_ != nullptr && inputPlayback_->isComplete();
}

// Order within a step: restart, playback, update, recorders, count, event. Being paused does not
// by itself stop a step, so holding steps back while the menu is open is up to the caller.
void GameplaySimulation::step() {
    // A finished game stays as it ended, however many steps the caller's clock still owes.
    if (!playable() || ended_ || dungeonComplete_) {
        return;
    }
    if (deathPending_) {
        // A death during the update of step 1000 sets the counter to 0; steps 1001 to 1180 count
        // it to 180, and step 1180 restarts the room before its own input and update.
        deathCounter_++;
        if (deathCounter_ >= RESTART_DELAY_STEPS) {
            // deathPending_ is cleared only after this call, because roomChanged() uses it to tell
            // a restart from walking through an exit.
            gameStateModel_->restartRoom();
            deathPending_ = false;
            eventDispatcher.dispatchEvent(GAMEPLAY_SIMULATION_EVENT_ROOM_RESTARTED);
        }
    }
    if (inputPlayback_ != nullptr) {
        inputPlayback_->step();
        // "End game" may have been chosen by a played-back action.
        if (ended_) {
            return;
        }
        // A recording whose last input left the pause menu open ends there: nothing is left
        // to close it, and the game it recorded took no more steps.
        if (paused_ && inputPlayback_->isComplete()) {
            endGame();
            return;
        }
    }
    // Cleared just before the update, so that only a room change during it is announced below.
    enteredRoom_ = false;
    gameStateController_->update();
    if (inputRecorder_ != nullptr) {
        // Comes after the update: an action arriving from here on belongs to the next step, just
        // as playback applies its records before the update.
        inputRecorder_->nextStep();
    }
    if (runRecorder_ != nullptr) {
        runRecorder_->nextStep();
    }
    stepCount_++;
    // Announced only now, since the room change arrives in the middle of the update; a listener
    // finds the update finished and the recorders and the count moved on.
    if (enteredRoom_) {
        enteredRoom_ = false;
        eventDispatcher.dispatchEvent(GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED);
    }
}

// Has the same guards as step(), but neither updates the room nor raises stepCount_, and it does
// not end a game whose recording stopped in the pause menu.
void GameplaySimulation::takeInputDueNow() {
    if (inputPlayback_ != nullptr && playable() && !ended_ && !dungeonComplete_) {
        inputPlayback_->step();
    }
}

void GameplaySimulation::releaseHeldAction(Atom action) {
    const int index = inputController_->actionIndex(action);
    // A name the controller does not list is ignored here; cast to size_t below, a negative index
    // would become a huge one.
    if (index < 0) {
        return;
    }
    inputController_->actions[static_cast<size_t>(index)].triggered = true;
    inputController_->releaseAction(action);
}

// Starts on "Resume" with nothing armed, so a confirmation left half done in an earlier pause
// cannot end the game. The state is changed before the event, so listeners see the open menu.
void GameplaySimulation::pause() {
    if (paused_) {
        return;
    }
    paused_ = true;
    pauseSelection_ = 0;
    pauseConfirmation_.disarm();
    eventDispatcher.dispatchEvent(GAMEPLAY_SIMULATION_EVENT_PAUSED);
}

void GameplaySimulation::resume() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    pauseConfirmation_.disarm();
    eventDispatcher.dispatchEvent(GAMEPLAY_SIMULATION_EVENT_RESUMED);
}

// With item 1 selected, the first choice only arms the confirmation and reports a change to
// redraw; the second finds it armed and ends the game.
void GameplaySimulation::choosePauseItem() {
    if (pauseSelection_ == 0) {
        resume();
    } else if (pauseConfirmation_.confirm(pauseSelection_, true)) {
        endGame();
    } else {
        // "End game" asks first.
        eventDispatcher.dispatchEvent(GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED);
    }
}

void GameplaySimulation::choosePauseItem(int32_t item) {
    // Disarms only when the item differs, so a second click on "End game" still counts as the
    // confirming one.
    if (item != pauseSelection_) {
        pauseSelection_ = item;
        pauseConfirmation_.disarm();
    }
    choosePauseItem();
}

void GameplaySimulation::endGame() {
    if (ended_) {
        return;
    }
    // Set before the event, so a listener that calls endGame() again gets no second event.
    ended_ = true;
    eventDispatcher.dispatchEvent(GAMEPLAY_SIMULATION_EVENT_GAME_ENDED);
}

bool GameplaySimulation::playerDied(Atom, void*) {
    deaths_++;
    deathPending_ = true;
    // Starts the full delay afresh for this death; step() does the counting.
    deathCounter_ = 0;
    return true;
}

bool GameplaySimulation::roomChanged(Atom, void*) {
    // A restart after a death also changes the room, but enters none.
    if (!deathPending_) {
        enteredRoom_ = true;
    }
    return false;
}

bool GameplaySimulation::dungeonCompleted(Atom, void*) {
    dungeonComplete_ = true;
    return true;
}

// The order of the tests decides who gets a press: nobody once the game is over, the menu while
// paused, and the player last. "pause" is tested before death, so the menu also opens while a
// restart is pending.
bool GameplaySimulation::actionDown(Atom, void* eventData) {
    const Atom action = *static_cast<const Atom*>(eventData);
    // A game that is over takes in no more input: its state stays that of its last step, which
    // its recording replays to.
    if (dungeonComplete_ || ended_) {
        return false;
    }
    if (paused_) {
        if (action == UP || action == DOWN) {
            // With two items, up and down both swap 0 and 1.
            pauseSelection_ = (pauseSelection_ + 1) % 2;
            pauseConfirmation_.disarm();
            eventDispatcher.dispatchEvent(GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED);
        } else if (action == ATTACK) {
            choosePauseItem();
        } else if (action == PAUSE || action == SPECIAL) {
            // "special" goes back, as in the menus: to the game.
            resume();
        }
        // While paused, other presses are taken too, so none reaches the player behind the menu.
        return true;
    }
    if (action == PAUSE) {
        pause();
        return true;
    }
    PlayerModel* player = gameStateModel_->player;
    if (deathPending_ || player == nullptr) {
        return false;
    }
    if (action == LEFT) {
        player->startMovingLeft();
    } else if (action == RIGHT) {
        player->startMovingRight();
    } else if (action == DOWN) {
        player->startMovingDown();
    } else if (action == UP) {
        player->startMovingUp();
    } else if (action == ATTACK) {
        player->startAttack();
    } else if (action == SPECIAL) {
        player->startSpecialAction();
    } else {
        return false;
    }
    return true;
}

// Unlike presses, releases do reach the player while paused: a direction held when the menu opened
// and let go there must still stop the movement. The release of the "attack" that chose "Resume"
// arrives here as well, without a matching startAttack().
bool GameplaySimulation::actionUp(Atom, void* eventData) {
    const Atom action = *static_cast<const Atom*>(eventData);
    if (dungeonComplete_ || ended_) {
        return false;
    }
    PlayerModel* player = gameStateModel_->player;
    if (deathPending_ || player == nullptr) {
        return false;
    }
    if (action == LEFT) {
        player->stopMovingLeft();
    } else if (action == RIGHT) {
        player->stopMovingRight();
    } else if (action == DOWN) {
        player->stopMovingDown();
    } else if (action == UP) {
        player->stopMovingUp();
    } else if (action == ATTACK) {
        player->stopAttack();
    } else if (action == SPECIAL) {
        player->stopSpecialAction();
    } else {
        return false;
    }
    return true;
}
