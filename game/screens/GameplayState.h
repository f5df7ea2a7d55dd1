#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <optional>
#include "framework/Atom.h"
#include "framework/Screen.h"
#include "game/model/DungeonProblem.h"
#include "game/model/GameplaySimulation.h"
#include "game/runs/LiveRun.h"
#include "game/runs/RunTrace.h"
#include "game/screens/GameSession.h"
#include "game/screens/GameplayInput.h"

class FixedIntervalRunLoop;
class GameplayStateView;
class MusicDirector;
class GLBitmapFont;
class GameplayOverlayView;
class CheckedDungeon;
class EventDispatcher;

// What a screen that starts a game hands on to the gameplay screen.
struct GameStart {
    // The game continues the saved run ("Continue" on the splash menu).
    bool continueRun = false;
    // A best run chosen on the records screen, played back once in place of the session's own
    // playback.
    std::shared_ptr<const InputSession> playback;
};

// The screen the game is played on. Each activation starts a new game in the dungeon with the
// session's player class and runs it in steps of 1/120 s of game time divided by the session's
// speed (times the game-speed assist when played live), whatever the frame rate. The steps
// themselves, the player's commands, the pause menu's choices, the restart after a death and the
// recording or playback of the input are the GameplaySimulation's; this screen adds the window
// around it: the drawing, fades, sounds and music, the pause menu's keys and mouse, the win
// sequence, and the development features of the command line (PNG and WAV export of a playback,
// frame skipping, the debug overlay). It leaves by "game_over" (to the splash menu) or "win".
// Screenshots (F12) are the ScreenshotTaker's, on every screen.
class GameplayState : public Screen {
  public:
    static constexpr const char* DUNGEON_NAME = "dungeons/dungeon0/dungeon0.json";
    // How the game ends after an export that failed (status 1) or was ended by a signal (its
    // number) or the window's close (status 0): Shell::quit. Tests put their own here.
    static std::function<void(int status, int signal)> endAfterExport;

    static std::unique_ptr<GameplayState> create(GameSession* session) {
        return std::make_unique<GameplayState>(session);
    }
    explicit GameplayState(GameSession* session);
    ~GameplayState() override;
    GameplayState(const GameplayState&) = delete;
    GameplayState& operator=(const GameplayState&) = delete;

    void activate() override;
    void deactivate() override;
    // Ends the run being played as "End game" does, for a window closed or a signal that ends
    // the program (Shell::setBeforeQuit).
    void endRunBeforeQuit();

    // The game in progress while active (null otherwise), for inspection.
    GameplaySimulation* simulation() const { return simulation_.get(); }
    FixedIntervalRunLoop* runLoop() const { return runLoop_.get(); }

  private:
    // The window's events.
    bool draw(Atom eventID, void* eventData);
    bool resized(Atom eventID, void* eventData);
    // A pad pulled out mid-game pauses a live game, and the pause menu says why.
    bool gamepadDetached(Atom eventID, void* eventData);
    bool backgrounded(Atom eventID, void* eventData);
    bool foregrounded(Atom eventID, void* eventData);
    bool fullscreened(Atom eventID, void* eventData);
    bool windowed(Atom eventID, void* eventData);
    // The window's events but the keys, buttons and clicks, which are the GameplayInput's.
    void listenToWindow(bool on);

    // The game's events.
    bool playerDied(Atom eventID, void* eventData);
    bool roomChanged(Atom eventID, void* eventData);
    bool dungeonCompleted(Atom eventID, void* eventData);
    bool roomRestarted(Atom eventID, void* eventData);
    bool paused(Atom eventID, void* eventData);
    bool resumed(Atom eventID, void* eventData);
    bool pauseSelectionChanged(Atom eventID, void* eventData);
    bool gameEnded(Atom eventID, void* eventData);
    void listenToGame(bool on);

    void createSimulation();
    // The run loop, the music and the export of a playback asked for.
    void startPlaying();

    static void runLoopStep(void* context);
    // Sets the mixer's rate: the speed while the game runs live, 1 while the pause menu shows
    // (its sounds at their own pitch) and while exporting (the WAV is mixed in game time, as the
    // frames are drawn).
    void applyAudioRate();
    void createView();
    // Leaves for the splash menu once "End game" was chosen, outside the game's own calls.
    bool leaveIfEnded();

    // With --skip-frames every other frame only steps the game.
    bool skipFrame();
    // Game time since the last frame (the export's steps while exporting).
    double frameInterval();
    // After the dungeon is complete: the fade to white, then to black, then "win". Whether the
    // screen was left.
    bool advanceWinSequence(double interval);
    void drawFrame(double interval);
    // The first failure to keep the game on the disk, for a while.
    void drawDiskProblem();

    // Plays the session back into PNG frames and a WAV file (the PlaybackExporter).
    void exportPlayback();
    // Whether an export is drawing: the mixer then runs in game time into the export.
    void setExporting(bool exporting);
    // The ghost, the timer, the pause menu and the debug lines.
    void createOverlayView();
    // Ends the run kept of a live game: how it went, or nothing.
    std::optional<GameSession::RunSummary> finishRun();

    GLBitmapFont* font_;
    GameSession* session_;
    const LaunchOptions& launch_;
    std::unique_ptr<CheckedDungeon> dungeon_;
    // The playback handed on by the screen that started the game, while it is played.
    std::shared_ptr<const InputSession> playback_;
    std::unique_ptr<GameplaySimulation> simulation_;
    std::unique_ptr<FixedIntervalRunLoop> runLoop_;
    std::unique_ptr<GameplayStateView> view_;
    std::unique_ptr<GameplayOverlayView> overlayView_;
    GameplayInput input_;
    LiveRun run_;
    std::unique_ptr<MusicDirector> music_;
    double lastDrawTime_ = 0.0;
    // The speed factor of the game in progress.
    float speed_ = 1.0f;
    bool winFadeStarted_ = false;
    double winTimer_ = 0.0;
    bool backgrounded_ = false;
    bool exporting_ = false;
    uint32_t stepsSinceLastDraw_ = 0;
    // The game cannot be played (no dungeon or no start room): a message until any key.
    bool unplayable_ = false;
    // Why the saved game could not be continued, when that is why.
    DungeonProblem saveRefusal_;
    std::string diskProblem_;
    double diskProblemSince_ = 0.0;
    bool leaving_ = false;
    // Flipped on every draw while frames are skipped; kept across games.
    static inline bool skipThisFrame_ = false;
};
