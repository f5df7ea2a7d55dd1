#include "game/screens/GameplayState.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "audio/AudioManager.h"
#include "framework/FixedIntervalRunLoop.h"
#include "framework/ScreenManager.h"
#include "framework/StringUtilities.h"
#include "game/capture/OffscreenFrame.h"
#include "game/capture/PlaybackExporter.h"
#include "game/model/DungeonModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/PlayerModel.h"
#include "game/runs/RunRecord.h"
#include "game/screens/CheckedDungeon.h"
#include "game/screens/GameSession.h"
#include "game/screens/GameplayOverlayView.h"
#include "game/screens/UnplayableDungeonView.h"
#include "game/screens/WinGameState.h"
#include "game/view/GameplayCamera.h"
#include "game/view/GameplayStateView.h"
#include "game/view/MusicDirector.h"
#include "graphics/GLBitmapFont.h"
#include "input/InputController.h"
#include "shell/GamepadDevice.h"
#include "shell/Shell.h"

GameplayState::GameplayState(GameSession* session)
    : font_(session->resourceManager->referenceResource<GLBitmapFont>("bitmapfont", "font.json")),
      session_(session),
      launch_(session->launch),
      input_(
          *session->inputController, [this] { return leaveIfEnded(); },
          [this] {
              runLoop_->resume();
              Shell::redisplay();
          }) {}

GameplayState::~GameplayState() {
    runLoop_.reset();
    view_.reset();
    if (font_ != nullptr) {
        session_->resourceManager->releaseResource("bitmapfont", "font.json");
    }
}

// Activation and deactivation

void GameplayState::listenToWindow(bool on) {
    EventDispatcher& window = screenManager()->eventDispatcher;
    input_.listen(window, on);
    window.setRegistered<&GameplayState::draw>(Atom::fromString("draw"), this, on);
    window.setRegistered<&GameplayState::resized>(Atom::fromString("resized"), this, on);
    window.setRegistered<&GameplayState::gamepadDetached>(Atom::fromString("gamepad_detach"), this,
                                                          on);
    window.setRegistered<&GameplayState::backgrounded>(Atom::fromString("backgrounded"), this, on);
    window.setRegistered<&GameplayState::foregrounded>(Atom::fromString("foregrounded"), this, on);
    window.setRegistered<&GameplayState::fullscreened>(Atom::fromString("fullscreened"), this, on);
    window.setRegistered<&GameplayState::windowed>(Atom::fromString("windowed"), this, on);
}

void GameplayState::listenToGame(bool on) {
    EventDispatcher& game = simulation_->gameStateModel()->eventDispatcher;
    game.setRegistered<&GameplayState::playerDied>(GAME_STATE_EVENT_PLAYER_DIED, this, on);
    game.setRegistered<&GameplayState::roomChanged>(GAME_STATE_EVENT_ROOM_CHANGED, this, on);
    game.setRegistered<&GameplayState::dungeonCompleted>(GAME_STATE_EVENT_DUNGEON_COMPLETE, this,
                                                         on);
    EventDispatcher& simulation = simulation_->eventDispatcher;
    simulation.setRegistered<&GameplayState::roomRestarted>(
        GAMEPLAY_SIMULATION_EVENT_ROOM_RESTARTED, this, on);
    simulation.setRegistered<&GameplayState::paused>(GAMEPLAY_SIMULATION_EVENT_PAUSED, this, on);
    simulation.setRegistered<&GameplayState::resumed>(GAMEPLAY_SIMULATION_EVENT_RESUMED, this, on);
    simulation.setRegistered<&GameplayState::pauseSelectionChanged>(
        GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED, this, on);
    simulation.setRegistered<&GameplayState::gameEnded>(GAMEPLAY_SIMULATION_EVENT_GAME_ENDED, this,
                                                        on);
}

void GameplayState::activate() {
    listenToWindow(true);
    winFadeStarted_ = false;
    winTimer_ = 0.0;
    backgrounded_ = false;
    exporting_ = false;
    stepsSinceLastDraw_ = 0;
    leaving_ = false;
    dungeon_ = std::make_unique<CheckedDungeon>(*session_->resourceManager, DUNGEON_NAME);
    if (dungeon_->model() != nullptr) {
        createSimulation();
    }
    unplayable_ = simulation_ == nullptr || !simulation_->playable();
    if (unplayable_) {
        // Nothing to step: a message until any key takes the player back to the menu.
        simulation_.reset();
        input_.setSimulation(nullptr);
        Shell::setCursorVisible(true);
        Shell::redisplay();
        return;
    }
    listenToGame(true);
    input_.setSimulation(simulation_.get());
    // The command line's speed times the game-speed assist: a slowed run is no record.
    run_.start(*simulation_, session_->playerClass, session_->dungeonDigest, session_->liveSpeed());
    lastDrawTime_ = Shell::getCurrentTime();
    createView();
    createOverlayView();
    startPlaying();
}

void GameplayState::createSimulation() {
    GameplaySimulation::Setup setup;
    std::string restoreError;
    setup.restoreError = &restoreError;
    setup.dungeon = dungeon_->model();
    setup.resourceManager = session_->resourceManager.get();
    setup.playerClass = session_->playerClass;
    setup.inputController = session_->inputController.get();
    setup.recordPath = launch_.recordInputToFile;
    const GameStart* start = screenManager()->handedOn<GameStart>();
    playback_ = start != nullptr ? start->playback : nullptr;
    setup.playbackSession = playback_ != nullptr ? playback_.get() : launch_.inputSession.get();
    // What a recording made of this game says it was played at.
    setup.speed = setup.playbackSession != nullptr ? launch_.speed : session_->liveSpeed();
    if (session_->dungeonDigest.empty()) {
        session_->dungeonDigest = RunRecord::digestOfDungeon(DUNGEON_NAME);
    }
    // A live game is kept as a run: a new one, or the saved one when the game continues it. A
    // save of another dungeon or version is refused in words on the menu, and kept aside.
    std::string refusal;
    run_.prepare(setup, start != nullptr && start->continueRun, session_->dungeonDigest, &refusal);
    if (!refusal.empty()) {
        session_->notices.push_back("Couldn't continue the saved game: " + refusal);
    }
    session_->playerClass = setup.playerClass;
    saveRefusal_ = {};
    simulation_ = GameplaySimulation::create(setup);
    if (simulation_ == nullptr && run_.continuing()) {
        // The save does not fit the dungeon: said on screen and kept aside, and no game is
        // started in its place.
        saveRefusal_ = {run_.refuseContinue(restoreError), "", restoreError, false};
    }
}

void GameplayState::startPlaying() {
    // A game played live runs at the game-speed assist too; a playback at the command line's
    // speed alone.
    const bool live = simulation_->playback() == nullptr;
    speed_ = live ? session_->liveSpeed() : launch_.speed;
    session_->runGameSpeed = live ? session_->level(Settings::GAME_SPEED) : 100;
    const float interval = (1.0f / 120.0f) / speed_;
    runLoop_ = FixedIntervalRunLoop::create(&Shell::getCurrentTime, &GameplayState::runLoopStep,
                                            this, static_cast<double>(interval));

    applyAudioRate();
    AudioManager::resumeMusic();
    // A game's music starts from the beginning; an export's at once, so that what it writes is
    // the same whatever played before.
    music_ = std::make_unique<MusicDirector>(MusicScore::forDungeon(DUNGEON_NAME));
    const bool exporting =
        simulation_->playback() != nullptr && !launch_.exportPlaybackToDirectory.empty();
    music_->start(*simulation_->gameStateModel(), simulation_->dungeonComplete(),
                  exporting ? 0.0 : AudioManager::MUSIC_CROSSFADE_SECONDS);

    Shell::redisplay();
    if (Shell::isFullScreen()) {
        Shell::setCursorVisible(false);
    }
    if (simulation_->playback() != nullptr && !launch_.exportPlaybackToDirectory.empty()) {
        exportPlayback();
    }
}

void GameplayState::deactivate() {
    listenToWindow(false);
    finishRun();
    overlayView_.reset();
    view_.reset();
    if (simulation_ != nullptr) {
        listenToGame(false);
        if (launch_.debugMode) {
            std::printf(
                "Game ended after %u steps in state %016llX\n", simulation_->stepCount(),
                static_cast<unsigned long long>(simulation_->gameStateModel()->stateHash()));
            std::fflush(stdout);
        }
        // The simulation's own listeners go with it.
        input_.setSimulation(nullptr);
        simulation_.reset();
    }
    dungeon_.reset();
    playback_.reset();
    runLoop_.reset();
    // The music plays on into the next screen, which crossfades to its own; the floor's ambience
    // ends with the game.
    music_.reset();
    AudioManager::playAmbience("");
    AudioManager::setPlaybackRate(1.0f);
    Shell::setCursorVisible(true);
    diskProblem_.clear();
}

void GameplayState::createOverlayView() {
    GameplayOverlayView::Setup overlay;
    overlay.resourceManager = session_->resourceManager.get();
    overlay.font = font_;
    overlay.playerClass = session_->playerClass;
    overlay.pauseClearOfPlayer = session_->look() == ViewLook::FIGURES;
    // Both are set on the preferences page, which a game in progress never shows. The best run
    // of the class races along, in playbacks too.
    overlay.showTimer = session_->preferenceIsTrue(Settings::SHOW_TIMER);
    if (session_->preferenceIsTrue(Settings::SHOW_GHOST)) {
        overlay.ghost = LiveRun::bestRunTrace(session_->playerClass, session_->dungeonDigest);
    }
    overlay.debug = launch_.debugMode;
    overlayView_ = std::make_unique<GameplayOverlayView>(*simulation_, std::move(overlay));
}

std::optional<GameSession::RunSummary> GameplayState::finishRun() {
    std::vector<std::string> notices;
    std::optional<LiveRun::Summary> finished = run_.finish(&notices);
    session_->notices.insert(session_->notices.end(), notices.begin(), notices.end());
    if (finished) {
        return GameSession::RunSummary{*finished, launch_.speed};
    }
    return std::nullopt;
}

void GameplayState::endRunBeforeQuit() {
    // As "End game" ends it: the record written, old runs pruned.
    finishRun();
}

void GameplayState::createView() {
    GameStateModel* model = simulation_->gameStateModel();
    view_ = GameplayStateView::create(model, GameplayCamera::create(model->player),
                                      session_->resourceManager.get(), session_->look());
    view_->bindingName = [this](std::string_view action) {
        return input_.signBindings().nameOf(*session_->inputMap, action);
    };
}

void GameplayState::runLoopStep(void* context) {
    GameplayState* self = static_cast<GameplayState*>(context);
    self->simulation_->step();
    self->run_.afterStep();
}

void GameplayState::applyAudioRate() {
    const bool gameTime = exporting_ || (simulation_ != nullptr && simulation_->paused());
    // The game-speed assist leaves the sound at its own pitch: only the command line's speed
    // changes it.
    AudioManager::setPlaybackRate(gameTime ? 1.0f : launch_.speed);
}

bool GameplayState::leaveIfEnded() {
    // An export draws the ended game's last frame and finishes first; the first draw after it
    // leaves. Leaving now would take the game from under the export.
    if (exporting_) {
        return false;
    }
    if (unplayable_ || (simulation_ != nullptr && simulation_->ended())) {
        // Keeps later events from starting the transition again; they still get true and stop.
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
    AudioManager::play("level_complete");
    winFadeStarted_ = false;
    winTimer_ = 0.0;
    view_->playFadeEffect(0xFFFFFF00, 0xFFFFFFFF, 1.25);
    return true;
}

bool GameplayState::roomRestarted(Atom, void*) {
    view_->statusBar->hideRoomName();
    view_->playFadeEffect(0x000000FF, 0x00000000, 0.25);
    return true;
}

bool GameplayState::paused(Atom, void*) {
    // Without the loop no step runs, so the game stands still behind the menu; the draw asked for
    // below shows it.
    runLoop_->pause();
    applyAudioRate();
    AudioManager::pauseMusic();
    AudioManager::play("pause");
    Shell::setCursorVisible(true);
    Shell::redisplay();
    return true;
}

bool GameplayState::resumed(Atom, void*) {
    if (overlayView_ != nullptr) {
        overlayView_->setPauseNote("");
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
    // Makes sure a draw follows, which leaves the screen even when no input handler does, as when
    // a playback chose the item.
    Shell::redisplay();
    return true;
}

// The window's events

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
    if (overlayView_ != nullptr) {
        overlayView_->setPauseNote(note);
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
    // A game whose menu is open stays paused: coming back to the window sets neither the loop nor
    // the music going.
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
        if (!saveRefusal_.reason.empty()) {
            UnplayableDungeonView::draw(font_, "The saved game cannot be continued", saveRefusal_,
                                        true);
        } else {
            UnplayableDungeonView::draw(font_, dungeon_->firstError(),
                                        dungeon_->model() != nullptr);
        }
        return true;
    }
    if (leaveIfEnded()) {
        return true;
    }
    if (skipFrame()) {
        return true;
    }
    const double interval = frameInterval();
    if (simulation_->dungeonComplete() && advanceWinSequence(interval)) {
        return true;
    }

    // While the player is dead the listener stays where it was last put.
    if (const PlayerModel* player = simulation_->gameStateModel()->player) {
        AudioManager::setListenerPosition(player->position);
    }
    // The music follows the game: the room, its boss, a death, the win.
    music_->update(*simulation_->gameStateModel(), simulation_->dungeonComplete());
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

bool GameplayState::skipFrame() {
    const bool offscreen = exporting_ || OffscreenFrame::active();
    if (!launch_.skipFrames || offscreen) {
        return false;
    }
    skipThisFrame_ = !skipThisFrame_;
    if (!skipThisFrame_) {
        return false;
    }
    if (!simulation_->dungeonComplete()) {
        runLoop_->run();
    }
    if (!leaveIfEnded()) {
        Shell::redisplay();
    }
    return true;
}

double GameplayState::frameInterval() {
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
    return interval;
}

bool GameplayState::advanceWinSequence(double interval) {
    winTimer_ += interval;
    if (winFadeStarted_ && winTimer_ >= 0.75) {
        // An export finishes its frames first; the game then moves on.
        if (!exporting_) {
            screenManager()->transition("win", GameWon{simulation_->deaths(), finishRun()});
            return true;
        }
    } else if (!winFadeStarted_ && winTimer_ >= 1.25) {
        winFadeStarted_ = true;
        winTimer_ = 0.0;
        view_->playFadeEffect(0xFFFFFFFF, 0x000000FF, 0.75);
    }
    return false;
}

void GameplayState::drawFrame(double interval) {
    view_->draw(interval);
    static const std::optional<RunRecorder::Split> noSplit;
    const RunRecorder* recorder = run_.recorder();
    overlayView_->draw(view_->camera->getMatrix(),
                       recorder != nullptr ? session_->liveSpeed() : launch_.speed,
                       recorder != nullptr ? recorder->lastSplit() : noSplit, speed_);
    drawDiskProblem();
}

void GameplayState::drawDiskProblem() {
    RunRecorder* recorder = run_.recorder();
    if (recorder == nullptr || font_ == nullptr) {
        return;
    }
    // Said once a game, for a while from the first failure on.
    constexpr double SHOWN_SECONDS = 10.0;
    if (diskProblem_.empty()) {
        diskProblem_ = recorder->diskProblem();
        diskProblemSince_ = Shell::getCurrentTime();
    }
    if (diskProblem_.empty() || Shell::getCurrentTime() - diskProblemSince_ > SHOWN_SECONDS) {
        return;
    }
    UnplayableDungeonView::beginWindowText();
    glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
    UnplayableDungeonView::drawFittedLine(font_, diskProblem_, 0.05f, -0.95f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Exporting a playback

std::function<void(int status, int signal)> GameplayState::endAfterExport =
    [](int status, int signal) { Shell::quit(status, signal); };

void GameplayState::exportPlayback() {
    setExporting(true);
    const PlaybackExporter::Outcome outcome =
        PlaybackExporter(launch_.exportPlaybackToDirectory, launch_.exportEncoderThread)
            .run(*simulation_, [this](uint32_t steps) {
                stepsSinceLastDraw_ = steps;
                draw(Atom::fromString("draw"), nullptr);
            });
    setExporting(false);
    if (outcome.failed || outcome.quit) {
        // A failed export ends the game with status 1; a signal or a close request ends it as
        // they always do.
        endAfterExport(outcome.failed ? 1 : 0, outcome.quit.value_or(0));
        return;
    }
    // The game goes on live in the window.
    lastDrawTime_ = Shell::getCurrentTime();
    runLoop_->resume();
}

void GameplayState::setExporting(bool exporting) {
    exporting_ = exporting;
    applyAudioRate();
    // The sound is mixed into the export instead, in game time.
    AudioManager::setSpeakerOutput(!exporting);
}
