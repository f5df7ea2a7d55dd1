#include "game/screens/GameplayState.h"

#include <GL/glew.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "audio/AudioManager.h"
#include "framework/FixedIntervalRunLoop.h"
#include "framework/IOUtilities.h"
#include "framework/ScreenManager.h"
#include "framework/StringUtilities.h"
#include "game/capture/ExportFrameWriter.h"
#include "game/capture/OffscreenFrame.h"
#include "game/content/PNGTileMapDecoder.h"
#include "game/model/DungeonCheck.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/PlayerModel.h"
#include "game/runs/RunRecord.h"
#include "game/screens/GameSession.h"
#include "game/screens/PauseScreenView.h"
#include "game/screens/RunTimerView.h"
#include "game/view/GameplayCamera.h"
#include "game/view/GameplayStateView.h"
#include "game/view/GhostView.h"
#include "graphics/BitmapImage.h"
#include "graphics/GLBitmapFont.h"
#include "input/InputController.h"
#include "input/InputPlayback.h"
#include "shell/GamepadDevice.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

constexpr uint32_t KEY_RETURN = 40;
constexpr uint32_t KEY_ESCAPE = 41;

// Flipped on every draw while frames are skipped; kept across games.
bool skipThisFrame = false;

const Atom PLAYBACK_COMPLETE = Atom::fromString("INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE");

void putLittleEndian(uint8_t* bytes, uint32_t value, int size) {
    for (int i = 0; i < size; i++) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

template <bool (GameplayState::*Method)(Atom, void*)>
bool handlerThunk(Atom eventID, void* eventData, void* context) {
    return (static_cast<GameplayState*>(context)->*Method)(eventID, eventData);
}

// The "y" of a click as -1 at the bottom edge of the window and 1 at the top.
float clickHeight(const MouseEventData& mouse) {
    const float height = static_cast<float>(g_windowHeight);
    return (height - mouse.y) / height * 2.0f - 1.0f;
}

}  // namespace

void makeWAVHeader(uint32_t dataSize, uint8_t header[44]) {
    constexpr uint32_t CHANNELS = 2;
    constexpr uint32_t BYTES_PER_SAMPLE = 2;
    std::memcpy(header, "RIFF", 4);
    putLittleEndian(header + 4, dataSize + 36, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putLittleEndian(header + 16, 16, 4);
    putLittleEndian(header + 20, 1, 2);  // PCM
    putLittleEndian(header + 22, CHANNELS, 2);
    putLittleEndian(header + 24, AudioManager::OUTPUT_SAMPLE_RATE, 4);
    putLittleEndian(header + 28, AudioManager::OUTPUT_SAMPLE_RATE * CHANNELS * BYTES_PER_SAMPLE, 4);
    putLittleEndian(header + 32, CHANNELS * BYTES_PER_SAMPLE, 2);
    putLittleEndian(header + 34, 8 * BYTES_PER_SAMPLE, 2);
    std::memcpy(header + 36, "data", 4);
    putLittleEndian(header + 40, dataSize, 4);
}

std::unique_ptr<GameplayState> GameplayState::create(GameSession* session) {
    return std::make_unique<GameplayState>(session);
}

GameplayState::GameplayState(GameSession* session)
    : font_(session->resourceManager->referenceResource<GLBitmapFont>("bitmapfont", "font.json")),
      session_(session) {}

GameplayState::~GameplayState() {
    runLoop_.reset();
    view_.reset();
    if (font_ != nullptr) {
        session_->resourceManager->releaseResource("bitmapfont", "font.json");
    }
}

// Activation and deactivation

void GameplayState::registerWindowHandlers(bool registering) {
    struct Handler {
        const char* event;
        EventCallback callback;
    };
    static const Handler handlers[] = {
        {"draw", &handlerThunk<&GameplayState::draw>},
        {"mouse_down", &handlerThunk<&GameplayState::mouseDown>},
        {"mouse_dragged", &handlerThunk<&GameplayState::ignoreMouse>},
        {"mouse_up", &handlerThunk<&GameplayState::ignoreMouse>},
        {"key_down", &handlerThunk<&GameplayState::keyDown>},
        {"key_up", &handlerThunk<&GameplayState::keyUp>},
        {"key_modifiers_changed", &handlerThunk<&GameplayState::keyModifiersChanged>},
        {"gamepad_button_down", &handlerThunk<&GameplayState::gamepadButtonDown>},
        {"gamepad_button_up", &handlerThunk<&GameplayState::gamepadButtonUp>},
        {"gamepad_axis_move", &handlerThunk<&GameplayState::gamepadAxisMoved>},
        {"gamepad_detach", &handlerThunk<&GameplayState::gamepadDetached>},
        {"resized", &handlerThunk<&GameplayState::resized>},
        {"backgrounded", &handlerThunk<&GameplayState::backgrounded>},
        {"foregrounded", &handlerThunk<&GameplayState::foregrounded>},
        {"fullscreened", &handlerThunk<&GameplayState::fullscreened>},
        {"windowed", &handlerThunk<&GameplayState::windowed>},
    };
    EventDispatcher& dispatcher = screenManager()->eventDispatcher;
    for (const Handler& handler : handlers) {
        if (registering) {
            dispatcher.registerForEvent(Atom::fromString(handler.event), handler.callback, this);
        } else {
            dispatcher.unregisterForEvent(Atom::fromString(handler.event), handler.callback, this);
        }
    }
}

void GameplayState::activate() {
    registerWindowHandlers(true);
    winFadeStarted_ = false;
    winTimer_ = 0.0;
    backgrounded_ = false;
    exporting_ = false;
    stepsSinceLastDraw_ = 0;
    leaving_ = false;

    // A dungeon with a broken room, an exit into nowhere or a start inside a wall is not played:
    // its first problem is shown, and every one is printed.
    unplayableProblem_ = {};
    const std::vector<DungeonProblem> problems =
        DungeonCheck::check(PNGTileMapDecoder::shared(), DUNGEON_NAME);
    for (const DungeonProblem& problem : problems) {
        std::fprintf(stderr, "%s: %s\n", problem.warning ? "Warning" : "Error",
                     problem.line().c_str());
        if (!problem.warning && unplayableProblem_.reason.empty()) {
            unplayableProblem_ = problem;
        }
    }
    if (unplayableProblem_.reason.empty()) {
        dungeon_ =
            session_->resourceManager->referenceResource<DungeonModel>("dungeon", DUNGEON_NAME);
    }
    if (dungeon_ != nullptr) {
        GameplaySimulation::Setup setup;
        std::string restoreError;
        setup.restoreError = &restoreError;
        setup.dungeon = dungeon_;
        setup.resourceManager = session_->resourceManager.get();
        setup.playerClass = session_->playerClass;
        setup.inputController = session_->inputController.get();
        setup.recordPath = session_->recordInputToFile;
        setup.playbackSession = session_->inputSession.get();
        prepareRun(setup);
        simulation_ = GameplaySimulation::create(setup);
        if (simulation_ == nullptr && continuation_ != nullptr) {
            std::fprintf(stderr,
                         "Warning: Couldn't continue the saved game (%s); starting a new "
                         "game and keeping the save\n",
                         restoreError.c_str());
            continuation_.reset();
            setup.restoredSnapshot = nullptr;
            setup.restoredStep = 0;
            setup.runRecording = nullptr;
            simulation_ = GameplaySimulation::create(setup);
        }
    }
    unplayable_ = simulation_ == nullptr || !simulation_->playable();
    if (unplayable_) {
        // Nothing to step: a message until any key takes the player back to the menu.
        simulation_.reset();
        Shell::setCursorVisible(true);
        Shell::redisplay();
        return;
    }

    EventDispatcher& game = simulation_->gameStateModel()->eventDispatcher;
    game.registerForEvent<&GameplayState::playerDied>(GAME_STATE_EVENT_PLAYER_DIED, this);
    game.registerForEvent<&GameplayState::roomChanged>(GAME_STATE_EVENT_ROOM_CHANGED, this);
    game.registerForEvent<&GameplayState::dungeonCompleted>(GAME_STATE_EVENT_DUNGEON_COMPLETE,
                                                            this);
    EventDispatcher& simulation = simulation_->eventDispatcher;
    simulation.registerForEvent<&GameplayState::roomRestarted>(
        GAMEPLAY_SIMULATION_EVENT_ROOM_RESTARTED, this);
    simulation.registerForEvent<&GameplayState::paused>(GAMEPLAY_SIMULATION_EVENT_PAUSED, this);
    simulation.registerForEvent<&GameplayState::resumed>(GAMEPLAY_SIMULATION_EVENT_RESUMED, this);
    simulation.registerForEvent<&GameplayState::pauseSelectionChanged>(
        GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED, this);
    simulation.registerForEvent<&GameplayState::gameEnded>(GAMEPLAY_SIMULATION_EVENT_GAME_ENDED,
                                                           this);

    startRun();
    // The best run of the class races along, in playbacks too.
    loadGhost();
    lastDrawTime_ = Shell::getCurrentTime();
    createView();
    pauseView_ =
        PauseScreenView::create(session_->resourceManager.get(), simulation_->pauseSelection(),
                                simulation_->pauseConfirmation());

    // A game played live runs at the game-speed assist too; a playback at the command line's
    // speed alone.
    const bool live = simulation_->playback() == nullptr;
    speed_ = live ? session_->liveSpeed() : session_->speed;
    session_->runGameSpeed = live ? session_->level(GameSession::GAME_SPEED) : 100;
    const float interval = (1.0f / 120.0f) / speed_;
    runLoop_ = FixedIntervalRunLoop::create(&Shell::getCurrentTime, &GameplayState::runLoopStep,
                                            this, static_cast<double>(interval));

    applyAudioRate();
    AudioManager::resumeMusic();
    AudioManager::startMusic(MUSIC_NAME);

    Shell::redisplay();
    if (Shell::isFullScreen()) {
        Shell::setCursorVisible(false);
    }
    if (simulation_->playback() != nullptr && !session_->exportPlaybackToDirectory.empty()) {
        exportPlayback();
    }
}

void GameplayState::deactivate() {
    registerWindowHandlers(false);
    finishRun();
    pauseView_.reset();
    view_.reset();
    if (simulation_ != nullptr) {
        EventDispatcher& game = simulation_->gameStateModel()->eventDispatcher;
        game.unregisterForEvent<&GameplayState::playerDied>(GAME_STATE_EVENT_PLAYER_DIED, this);
        game.unregisterForEvent<&GameplayState::roomChanged>(GAME_STATE_EVENT_ROOM_CHANGED, this);
        game.unregisterForEvent<&GameplayState::dungeonCompleted>(GAME_STATE_EVENT_DUNGEON_COMPLETE,
                                                                  this);
        if (session_->debugMode) {
            std::printf(
                "Game ended after %u steps in state %016llX\n", simulation_->stepCount(),
                static_cast<unsigned long long>(simulation_->gameStateModel()->stateHash()));
            std::fflush(stdout);
        }
        // The simulation's own listeners go with it.
        simulation_.reset();
    }
    if (dungeon_ != nullptr) {
        session_->resourceManager->releaseResource("dungeon", DUNGEON_NAME);
        dungeon_ = nullptr;
    }
    runLoop_.reset();
    AudioManager::stopMusic();
    AudioManager::setPlaybackRate(1.0f);
    Shell::setCursorVisible(true);
}

void GameplayState::prepareRun(GameplaySimulation::Setup& setup) {
    continuation_.reset();
    const bool continuing = session_->continueRun;
    session_->continueRun = false;
    if (session_->dungeonDigest.empty()) {
        session_->dungeonDigest = RunRecord::digestOfDungeon(DUNGEON_NAME);
    }
    // Playbacks replay a run; only games played live are kept.
    if (setup.playbackSession != nullptr) {
        return;
    }
    setup.keepRunRecording = true;
    if (!continuing) {
        return;
    }
    std::string error;
    std::optional<RunRecorder::Continuation> continuation =
        RunRecorder::prepareContinue(RunArchive::forThisUser(), &error);
    if (!continuation) {
        std::fprintf(stderr,
                     "Warning: Couldn't continue the saved game (%s); starting a new game\n",
                     error.c_str());
        return;
    }
    continuation_ = std::make_unique<RunRecorder::Continuation>(std::move(*continuation));
    session_->playerClass = continuation_->save.record.playerClass;
    setup.playerClass = session_->playerClass;
    setup.restoredSnapshot = &continuation_->save.game;
    setup.restoredStep = continuation_->save.step;
    setup.runRecording = &continuation_->recording;
    setup.runRecordingLastEventStep = continuation_->save.lastEventStep;
    setup.restoredDeaths = continuation_->save.deaths;
}

void GameplayState::loadGhost() {
    ghost_.reset();
    // Both are set on the preferences page, which a game in progress never shows.
    showTimer_ = session_->preferenceIsTrue("show_timer");
    if (!session_->preferenceIsTrue("show_ghost")) {
        return;
    }
    const RunArchive archive = RunArchive::forThisUser();
    const RunRecords records = RunRecords::load(archive.recordsPath());
    if (const RunRecords::ClassBests* bests =
            records.find(session_->playerClass, session_->dungeonDigest);
        bests != nullptr && bests->bestRun) {
        if (std::optional<std::vector<uint8_t>> bytes =
                readFileLimited(archive.tracePath(bests->bestRun->runID), RunTrace::MAX_SIZE)) {
            ghost_ = RunTrace::fromBytes(*bytes);
        }
    }
}

void GameplayState::startRun() {
    runRecorder_.reset();
    if (simulation_->runRecorder() == nullptr) {
        return;
    }
    if (continuation_ != nullptr) {
        // The player holds nothing now, whatever the recording held at the save.
        for (Atom action : continuation_->heldActions) {
            simulation_->releaseHeldAction(action);
        }
    }
    RunRecord start;
    start.playerClass = session_->playerClass;
    start.gameVersion = DRIFTMOOR_VERSION;
    start.dungeonDigest = session_->dungeonDigest;
    start.date = RunRecord::currentDate();
    // The command line's speed times the game-speed assist: a slowed run is no record.
    start.speed = static_cast<double>(session_->liveSpeed());
    runRecorder_ = std::make_unique<RunRecorder>(*simulation_, RunArchive::forThisUser(),
                                                 std::move(start), continuation_.get());
    continuation_.reset();
}

void GameplayState::finishRun() {
    if (runRecorder_ == nullptr) {
        return;
    }
    runRecorder_->finish();
    GameSession::RunSummary summary;
    summary.steps = runRecorder_->record().steps;
    summary.complete = runRecorder_->record().outcome == "complete";
    summary.newBest = runRecorder_->bestsOutcome().newBestRun;
    summary.speed = session_->speed;
    session_->lastRun = summary;
    runRecorder_.reset();
}

void GameplayState::createView() {
    GameStateModel* model = simulation_->gameStateModel();
    view_ = GameplayStateView::create(model, GameplayCamera::create(model->player),
                                      session_->resourceManager.get());
}

void GameplayState::runLoopStep(void* context) {
    GameplayState* self = static_cast<GameplayState*>(context);
    self->simulation_->step();
    if (self->runRecorder_ != nullptr) {
        self->runRecorder_->afterStep();
    }
}

void GameplayState::applyAudioRate() {
    const bool gameTime = exporting_ || (simulation_ != nullptr && simulation_->paused());
    // The game-speed assist leaves the sound at its own pitch: only the command line's speed
    // changes it.
    AudioManager::setPlaybackRate(gameTime ? 1.0f : session_->speed);
}

bool GameplayState::leaveIfEnded() {
    // An export draws the ended game's last frame and finishes first; the first draw after it
    // leaves. Leaving now would take the game from under the export.
    if (exporting_) {
        return false;
    }
    if (unplayable_ || (simulation_ != nullptr && simulation_->ended())) {
        if (!leaving_) {
            leaving_ = true;
            screenManager()->transition("game_over");
        }
        return true;
    }
    return false;
}

// The game's events

bool GameplayState::playerDied(Atom, void*) {
    AudioManager::stopMusic();
    view_->playFadeEffect(0x00000000, 0x000000FF, 1.5);
    return true;
}

bool GameplayState::roomChanged(Atom, void*) {
    // The draw in progress resumes the loop, so setting up the new room is not simulated.
    runLoop_->pause();
    Shell::redisplay();
    view_.reset();
    createView();
    return true;
}

bool GameplayState::dungeonCompleted(Atom, void*) {
    session_->deathsInLastWin = simulation_->deaths();
    AudioManager::play("level_complete");
    AudioManager::stopMusic();
    winFadeStarted_ = false;
    winTimer_ = 0.0;
    view_->playFadeEffect(0xFFFFFF00, 0xFFFFFFFF, 1.25);
    return true;
}

bool GameplayState::roomRestarted(Atom, void*) {
    view_->statusBar->hideRoomName();
    view_->playFadeEffect(0x000000FF, 0x00000000, 0.25);
    AudioManager::startMusic(MUSIC_NAME);
    return true;
}

bool GameplayState::paused(Atom, void*) {
    runLoop_->pause();
    applyAudioRate();
    AudioManager::pauseMusic();
    AudioManager::play("pause");
    Shell::setCursorVisible(true);
    Shell::redisplay();
    return true;
}

bool GameplayState::resumed(Atom, void*) {
    if (pauseView_ != nullptr) {
        pauseView_->note.clear();
    }
    lastDrawTime_ = Shell::getCurrentTime();
    runLoop_->resume();
    applyAudioRate();
    AudioManager::resumeMusic();
    Shell::redisplay();
    if (Shell::isFullScreen()) {
        Shell::setCursorVisible(false);
    }
    return true;
}

bool GameplayState::pauseSelectionChanged(Atom, void*) {
    AudioManager::play("menu_select");
    Shell::redisplay();
    return true;
}

bool GameplayState::gameEnded(Atom, void*) {
    // The screen is left once the call that chose "End game" has returned.
    AudioManager::play("menu_back");
    Shell::redisplay();
    return true;
}

// The window's events

bool GameplayState::mouseDown(Atom, void* eventData) {
    const MouseEventData& mouse = *static_cast<const MouseEventData*>(eventData);
    if (unplayable_) {
        return leaveIfEnded();
    }
    if (!simulation_->paused() || mouse.button != 0) {
        return false;
    }
    const float y = clickHeight(mouse);
    if (y > -0.0625f && y <= 0.0625f) {
        pressAction("pause");
    } else if (y > -0.1875f && y <= -0.0625f) {
        // As choosePauseItem(1) would: "End game" selected, then chosen (it asks first).
        if (*simulation_->pauseSelection() != 1) {
            pressAction("down");
        }
        pressAction("attack");
    }
    leaveIfEnded();
    return true;
}

void GameplayState::pressAction(const char* name) {
    // Through the controller, so that a recording holds the pause menu's choices and its
    // playback opens, closes and leaves the menu where the game did.
    const Atom action = Atom::fromString(name);
    InputController& controller = *session_->inputController;
    controller.triggerAction(action);
    controller.releaseAction(action);
}

bool GameplayState::ignoreMouse(Atom, void*) {
    return false;
}

bool GameplayState::keyDown(Atom, void* eventData) {
    const KeyEventData& key = *static_cast<const KeyEventData*>(eventData);
    if (unplayable_) {
        return leaveIfEnded();
    }
    InputController& controller = *session_->inputController;
    bool handled;
    if (simulation_->paused()) {
        if (key.keyCode == KEY_RETURN) {
            // A held Return chooses once: its repeats must not confirm "End game".
            if (!key.isRepeat) {
                pressAction("attack");
            }
            handled = true;
        } else if (key.keyCode == KEY_ESCAPE) {
            pressAction("pause");
            handled = true;
        } else {
            handled = controller.keyDown(key.keyCode);
        }
    } else {
        handled = controller.keyDown(key.keyCode);
        // A bound key wakes the loop, unless it just opened the pause menu.
        if (handled && !simulation_->paused()) {
            runLoop_->resume();
            Shell::redisplay();
        }
        if (key.keyCode == KEY_ESCAPE) {
            pressAction("pause");
            handled = true;
        }
    }
    leaveIfEnded();
    return handled;
}

bool GameplayState::keyUp(Atom, void* eventData) {
    const KeyEventData& key = *static_cast<const KeyEventData*>(eventData);
    return session_->inputController->keyUp(key.keyCode);
}

bool GameplayState::keyModifiersChanged(Atom, void* eventData) {
    const KeyEventData& key = *static_cast<const KeyEventData*>(eventData);
    session_->inputController->keyModifiersChanged(key.modifiers);
    return true;
}

bool GameplayState::gamepadButtonDown(Atom, void* eventData) {
    const GamepadButtonEventData& button = *static_cast<const GamepadButtonEventData*>(eventData);
    const bool handled = session_->inputController->gamepadButtonDown(
        button.device->vendorID, button.device->productID, button.buttonID);
    leaveIfEnded();
    return handled;
}

bool GameplayState::gamepadButtonUp(Atom, void* eventData) {
    const GamepadButtonEventData& button = *static_cast<const GamepadButtonEventData*>(eventData);
    return session_->inputController->gamepadButtonUp(button.device->vendorID,
                                                      button.device->productID, button.buttonID);
}

bool GameplayState::gamepadAxisMoved(Atom, void* eventData) {
    const GamepadAxisEventData& axis = *static_cast<const GamepadAxisEventData*>(eventData);
    const bool handled = session_->inputController->gamepadAxisMoved(
        axis.device->vendorID, axis.device->productID, axis.axisID, axis.value, axis.lastValue);
    leaveIfEnded();
    return handled;
}

bool GameplayState::gamepadDetached(Atom, void* eventData) {
    const auto* device = static_cast<const GamepadDevice*>(eventData);
    if (simulation_ == nullptr || simulation_->playback() != nullptr || exporting_ ||
        simulation_->paused()) {
        return false;
    }
    const std::string name = device != nullptr && !device->description.empty()
                                 ? "The gamepad \"" + escapeControlBytes(device->description) + "\""
                                 : std::string("A gamepad");
    const std::string note = name + " was unplugged: the game is paused";
    std::fprintf(stderr, "Warning: %s\n", note.c_str());
    simulation_->pause();
    if (pauseView_ != nullptr) {
        pauseView_->note = note;
    }
    return false;
}

bool GameplayState::resized(Atom, void*) {
    Shell::redisplay();
    return true;
}

bool GameplayState::backgrounded(Atom, void*) {
    backgrounded_ = true;
    if (runLoop_ != nullptr) {
        runLoop_->pause();
    }
    AudioManager::pauseMusic();
    return true;
}

bool GameplayState::foregrounded(Atom, void*) {
    backgrounded_ = false;
    if (simulation_ == nullptr || !simulation_->paused()) {
        lastDrawTime_ = Shell::getCurrentTime();
        if (runLoop_ != nullptr) {
            runLoop_->resume();
        }
        AudioManager::resumeMusic();
        Shell::redisplay();
    }
    return true;
}

bool GameplayState::fullscreened(Atom, void*) {
    if (Shell::isFullScreen() && simulation_ != nullptr && !simulation_->paused()) {
        Shell::setCursorVisible(false);
    }
    return true;
}

bool GameplayState::windowed(Atom, void*) {
    Shell::setCursorVisible(true);
    return true;
}

// The frame

bool GameplayState::draw(Atom, void*) {
    if (unplayable_) {
        drawUnplayableMessage();
        return true;
    }
    if (leaveIfEnded()) {
        return true;
    }
    const bool offscreen = exporting_ || OffscreenFrame::active();
    if (session_->skipFrames && !offscreen) {
        skipThisFrame = !skipThisFrame;
        if (skipThisFrame) {
            if (!simulation_->dungeonComplete()) {
                runLoop_->run();
            }
            if (leaveIfEnded()) {
                return true;
            }
            Shell::redisplay();
            return true;
        }
    }

    const double now = Shell::getCurrentTime();
    double interval;
    if (exporting_) {
        interval = stepsSinceLastDraw_ / 120.0;
        stepsSinceLastDraw_ = 0;
    } else if (simulation_->paused() || backgrounded_) {
        interval = 0.0;
    } else {
        interval = (now - lastDrawTime_) * static_cast<double>(speed_);
    }
    lastDrawTime_ = now;

    if (simulation_->dungeonComplete()) {
        winTimer_ += interval;
        if (winFadeStarted_ && winTimer_ >= 0.75) {
            // An export finishes its frames first; the game then moves on.
            if (!exporting_) {
                screenManager()->transition("win");
                return true;
            }
        } else if (!winFadeStarted_ && winTimer_ >= 1.25) {
            winFadeStarted_ = true;
            winTimer_ = 0.0;
            view_->playFadeEffect(0xFFFFFFFF, 0x000000FF, 0.75);
        }
    }

    // While the player is dead the listener stays where it was last put.
    if (const PlayerModel* player = simulation_->gameStateModel()->player) {
        AudioManager::setListenerPosition(player->position);
    }
    AudioManager::singleThreadStreamMusic();

    if (exporting_) {
        if (runLoop_ == nullptr) {
            return true;
        }
    } else if (!simulation_->dungeonComplete()) {
        runLoop_->run();
        if (leaveIfEnded()) {
            return true;
        }
    }

    drawFrame(interval);

    if (backgrounded_ || simulation_->paused() || exporting_) {
        runLoop_->pause();
    } else {
        runLoop_->resume();
    }
    // Drawing stops until the window is foregrounded; while paused nothing moves, so the pause
    // menu is drawn again only when something asks for it (a changed selection, an expose).
    if (backgrounded_ || simulation_->paused()) {
        return true;
    }
    Shell::redisplay();
    return true;
}

void GameplayState::drawFrame(double interval) {
    view_->draw(interval);
    drawGhost();
    if (showTimer_) {
        if (timerView_ == nullptr) {
            timerView_ = std::make_unique<RunTimerView>(font_);
        }
        static const std::optional<RunRecorder::Split> noSplit;
        timerView_->draw(simulation_->stepCount(),
                         runRecorder_ != nullptr ? session_->liveSpeed() : session_->speed,
                         runRecorder_ != nullptr ? runRecorder_->lastSplit() : noSplit);
    }
    if (simulation_->paused() && pauseView_ != nullptr) {
        pauseView_->draw();
    }
    if (session_->debugMode) {
        drawDebugOverlay();
    }
}

void GameplayState::drawGhost() {
    const RunTrace* ghost = ghost_ ? &*ghost_ : nullptr;
    const DungeonRoomStateModel* room = simulation_->gameStateModel()->currentRoomState;
    if (ghost == nullptr || room == nullptr) {
        return;
    }
    if (std::optional<RunTrace::Place> place =
            ghost->placeAt(simulation_->stepCount(), std::string(room->name.view()))) {
        GhostView(session_->playerClass)
            .draw(Vector2f{place->x, place->y}, view_->camera->getMatrix());
    }
}

void GameplayState::drawDebugOverlay() {
    if (font_ == nullptr) {
        return;
    }
    const float width = static_cast<float>(g_windowWidth);
    const float height = static_cast<float>(g_windowHeight);
    const float size = 32.0f / height;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    char line[64];
    std::snprintf(line, sizeof line, "Frame %u", simulation_->stepCount());
    font_->drawString_legacy(line, size, -width / height, -1.0f);
    const float speed = speed_;
    if (speed < 1.0f) {
        std::snprintf(line, sizeof line, "Speed / %g", static_cast<double>(1.0f / speed));
    } else {
        std::snprintf(line, sizeof line, "Speed * %g", static_cast<double>(speed));
    }
    font_->drawString_legacy(line, size, -width / height, size - 1.0f);
}

void GameplayState::drawUnplayableMessage() {
    const float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-aspect, aspect, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (font_ == nullptr) {
        return;
    }
    // The file at fault, then the field and the reason; a long line is drawn smaller to fit.
    std::string file = unplayableProblem_.file;
    std::string reason = unplayableProblem_.field.empty()
                             ? unplayableProblem_.reason
                             : unplayableProblem_.field + ": " + unplayableProblem_.reason;
    if (unplayableProblem_.reason.empty()) {
        file = "";
        reason =
            dungeon_ == nullptr ? "Its file could not be loaded." : "Its start room is missing.";
    }
    const struct {
        std::string text;
        float size;
        float y;
    } lines[] = {
        {"This dungeon cannot be played", 0.09375f, 0.25f},
        {file, 0.0625f, 0.0625f},
        {reason, 0.0625f, -0.0625f},
        {"Press any key to return to the menu", 0.0625f, -0.3125f},
    };
    for (const auto& line : lines) {
        float size = line.size;
        const float available = 2.0f * aspect * 0.95f;
        const float measured = font_->measureString(line.text);
        if (measured * size > available && measured > 0.0f) {
            size = available / measured;
        }
        const float width = measured * size;
        font_->drawString_legacy(line.text, size, -width / 2.0f, line.y);
    }
}

// Exporting a playback

std::function<void(int status, int signal)> GameplayState::endAfterExport =
    [](int status, int signal) { Shell::quit(status, signal); };

void GameplayState::exportPlayback() {
    const std::string& folder = session_->exportPlaybackToDirectory;
    auto offscreenFrame = OffscreenFrame::create(EXPORT_WIDTH, EXPORT_HEIGHT);
    exporting_ = true;
    applyAudioRate();
    AudioManager::setSpeakerOutput(false);
    mkdir(folder.c_str(), 0777);
    ExportFrameWriter writer(EXPORT_WIDTH, EXPORT_HEIGHT, session_->exportEncoderThread);
    // The sound is written under a name of its own and takes its real one once its header tells
    // what it holds.
    const std::string audioPath = folder + "/audio.wav";
    const std::string partialAudioPath = audioPath + ".part";
    // Something there that is not a file (a folder, a device) is not replaced.
    struct stat existing;
    FILE* audio = nullptr;
    if (::stat(audioPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EEXIST;
    } else {
        audio = std::fopen(partialAudioPath.c_str(), "wb");
    }
    if (audio == nullptr || std::fseek(audio, 44, SEEK_SET) != 0) {
        std::fprintf(stderr, "Error: Couldn't create %s: %s; exporting the frames without audio\n",
                     audioPath.c_str(), std::strerror(errno));
        if (audio != nullptr) {
            std::fclose(audio);
            std::remove(partialAudioPath.c_str());
            audio = nullptr;
        }
    }

    bool complete = false;
    auto setComplete = [](Atom, void*, void* context) {
        *static_cast<bool*>(context) = true;
        return true;
    };
    InputPlayback* playback = simulation_->playback();
    playback->eventDispatcher.registerForEvent(PLAYBACK_COMPLETE, setComplete, &complete);

    // The first frame or block of sound that cannot be written ends the export, said in one line.
    bool failed = false;
    auto fail = [&failed](const std::string& path, int error) {
        if (!failed) {
            std::fprintf(stderr, "Error: Couldn't write %s: %s; the export ends\n", path.c_str(),
                         std::strerror(error));
            failed = true;
        }
    };
    uint32_t framesWritten = 0;
    auto report = [&](const std::vector<ExportFrameWriter::Result>& results) {
        for (const ExportFrameWriter::Result& result : results) {
            if (result.written) {
                std::printf("Exported frame %u\n", result.frame);
                framesWritten++;
            } else if (result.error != ECANCELED) {
                std::printf("Frame %u failed!\n", result.frame);
                fail(result.path, result.error);
            }
        }
        std::fflush(stdout);
    };

    const double startTime = Shell::getCurrentTime();
    std::vector<int16_t> samples(EXPORT_SAMPLE_FRAMES * 2);
    constexpr uint32_t BYTES_PER_FRAME = EXPORT_SAMPLE_FRAMES * 4;
    uint32_t dataSize = 0;
    // A signal or the window's close ends the export as its end does, then the game.
    std::optional<int> quit;
    // Frames are numbered from 1; each shows two steps, 1/60 s of game time. The simulation stops
    // at the step that completes the dungeon or in which "End game" is chosen, so the frame
    // showing that step is the last one even when the session goes on.
    uint32_t frame = 0;
    while (!complete && !failed && !simulation_->dungeonComplete() && !simulation_->ended() &&
           !(quit = Shell::quitRequested())) {
        const uint32_t stepsBefore = simulation_->stepCount();
        simulation_->step();
        simulation_->step();
        if (simulation_->stepCount() == stepsBefore) {
            break;  // the played-back actions ended the game
        }
        stepsSinceLastDraw_ = simulation_->stepCount() - stepsBefore;
        frame++;
        const std::string framePath = folder + "/frame" + std::to_string(frame) + ".png";
        std::unique_ptr<BitmapImage> image = writer.takeImage();
        if (image != nullptr) {
            offscreenFrame->bind();
            draw(Atom::fromString("draw"), nullptr);
            offscreenFrame->read(image.get());
            writer.write(frame, framePath, std::move(image));
        } else {
            report({{frame, false, framePath, ENOMEM}});
        }
        report(writer.takeResults());
        AudioManager::mixSamples(samples.data(), EXPORT_SAMPLE_FRAMES);
        if (audio != nullptr && !failed && dataSize <= UINT32_MAX - 36 - BYTES_PER_FRAME) {
            if (std::fwrite(samples.data(), BYTES_PER_FRAME, 1, audio) == 1) {
                dataSize += BYTES_PER_FRAME;
            } else {
                fail(audioPath, errno);
            }
        }
    }
    playback->eventDispatcher.unregisterForEvent(PLAYBACK_COMPLETE, setComplete, &complete);
    report(writer.finish());
    if (failed) {
        // The sound ends with the last frame written, as the frames do.
        dataSize = std::min<uint32_t>(dataSize, framesWritten * BYTES_PER_FRAME);
    }
    if (audio != nullptr) {
        // Buffered samples that find the disk full fail only here. The file ends where the
        // header says its data end, also when a failed write left part of a block behind.
        bool whole = std::fflush(audio) == 0;
        if (!whole) {
            fail(audioPath, errno);
        }
        uint8_t header[44];
        makeWAVHeader(dataSize, header);
        whole = ftruncate(fileno(audio), static_cast<off_t>(44 + dataSize)) == 0 &&
                std::fseek(audio, 0, SEEK_SET) == 0 &&
                std::fwrite(header, sizeof header, 1, audio) == 1 && std::fflush(audio) == 0 &&
                whole;
        if (!whole) {
            fail(audioPath, errno);
        }
        whole = std::fclose(audio) == 0 && whole;
        if (whole && std::rename(partialAudioPath.c_str(), audioPath.c_str()) != 0) {
            fail(audioPath, errno);
            whole = false;
        }
        if (!whole) {
            std::remove(partialAudioPath.c_str());
        }
    }
    std::printf("Exported %u frames (%.2f s of game time) in %.1f s\n", framesWritten, frame / 60.0,
                Shell::getCurrentTime() - startTime);
    // A failure has been said in its own line, and the frames after it were not attempted.
    if (framesWritten < frame && !failed) {
        std::printf("%u frames failed\n", frame - framesWritten);
    }
    std::fflush(stdout);
    exporting_ = false;
    applyAudioRate();
    AudioManager::setSpeakerOutput(true);
    offscreenFrame.reset();
    if (failed || quit) {
        // A failed export ends the game with status 1; a signal or a close request ends it as
        // they always do.
        endAfterExport(failed ? 1 : 0, quit.value_or(0));
        return;
    }
    // The game goes on live in the window.
    lastDrawTime_ = Shell::getCurrentTime();
    runLoop_->resume();
}
