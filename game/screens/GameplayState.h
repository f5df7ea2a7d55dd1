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
#include "game/runs/RunRecorder.h"
#include "game/runs/RunTrace.h"

class FixedIntervalRunLoop;
class GameSession;
class GameplayStateView;
class GLBitmapFont;
class PauseScreenView;
class RunTimerView;
class DungeonModel;

// The 44-byte header of the exported "audio.wav": 16-bit stereo PCM at 44100 Hz with `dataSize`
// bytes of samples, little-endian.
void makeWAVHeader(uint32_t dataSize, uint8_t header[44]);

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
    static constexpr const char* MUSIC_NAME = "music/dungeon.ogg";
    // Exported frames are always this size.
    static constexpr int32_t EXPORT_WIDTH = 1920;
    static constexpr int32_t EXPORT_HEIGHT = 1080;
    // Stereo 16-bit sample frames mixed for each exported frame (1/60 s at 44100 Hz).
    static constexpr uint32_t EXPORT_SAMPLE_FRAMES = 735;

    // How the game ends after an export that failed (status 1) or was ended by a signal (its
    // number) or the window's close (status 0): Shell::quit. Tests put their own here.
    static std::function<void(int status, int signal)> endAfterExport;

    static std::unique_ptr<GameplayState> create(GameSession* session);
    explicit GameplayState(GameSession* session);
    ~GameplayState() override;
    GameplayState(const GameplayState&) = delete;
    GameplayState& operator=(const GameplayState&) = delete;

    void activate() override;
    void deactivate() override;

    // The game in progress while active (null otherwise), for inspection.
    GameplaySimulation* simulation() const { return simulation_.get(); }
    FixedIntervalRunLoop* runLoop() const { return runLoop_.get(); }

  private:
    // The window's events.
    bool draw(Atom eventID, void* eventData);
    bool mouseDown(Atom eventID, void* eventData);
    bool ignoreMouse(Atom eventID, void* eventData);
    bool keyDown(Atom eventID, void* eventData);
    bool keyUp(Atom eventID, void* eventData);
    bool keyModifiersChanged(Atom eventID, void* eventData);
    bool gamepadButtonDown(Atom eventID, void* eventData);
    bool gamepadButtonUp(Atom eventID, void* eventData);
    bool gamepadAxisMoved(Atom eventID, void* eventData);
    // A pad pulled out mid-game pauses a live game, and the pause menu says why.
    bool gamepadDetached(Atom eventID, void* eventData);
    bool resized(Atom eventID, void* eventData);
    bool backgrounded(Atom eventID, void* eventData);
    bool foregrounded(Atom eventID, void* eventData);
    bool fullscreened(Atom eventID, void* eventData);
    bool windowed(Atom eventID, void* eventData);
    void registerWindowHandlers(bool registering);
    // Presses and releases an action, as a bound key would.
    void pressAction(const char* name);

    // The game's events.
    bool playerDied(Atom eventID, void* eventData);
    bool roomChanged(Atom eventID, void* eventData);
    bool dungeonCompleted(Atom eventID, void* eventData);
    bool roomRestarted(Atom eventID, void* eventData);
    bool paused(Atom eventID, void* eventData);
    bool resumed(Atom eventID, void* eventData);
    bool pauseSelectionChanged(Atom eventID, void* eventData);
    bool gameEnded(Atom eventID, void* eventData);

    static void runLoopStep(void* context);
    // Sets the mixer's rate: the speed while the game runs live, 1 while the pause menu shows
    // (its sounds at their own pitch) and while exporting (the WAV is mixed in game time, as the
    // frames are drawn).
    void applyAudioRate();
    void createView();
    // Leaves for the splash menu once "End game" was chosen, outside the game's own calls.
    bool leaveIfEnded();

    void drawFrame(double interval);
    void drawUnplayableMessage();
    void drawDebugOverlay();
    // The best run's ghost, where it was at this step when that is in this room ("show_ghost").
    void drawGhost();

    void exportPlayback();
    // A live game is kept as a run: a new one, or the saved one when the session asks for it.
    void prepareRun(GameplaySimulation::Setup& setup);
    void startRun();
    void loadGhost();
    void finishRun();

    GLBitmapFont* font_;
    GameSession* session_;
    DungeonModel* dungeon_ = nullptr;
    std::unique_ptr<GameplaySimulation> simulation_;
    std::unique_ptr<FixedIntervalRunLoop> runLoop_;
    std::unique_ptr<GameplayStateView> view_;
    std::unique_ptr<PauseScreenView> pauseView_;
    std::unique_ptr<RunRecorder> runRecorder_;
    std::unique_ptr<RunRecorder::Continuation> continuation_;
    std::unique_ptr<RunTimerView> timerView_;
    std::optional<RunTrace> ghost_;
    bool showTimer_ = false;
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
    // Why, when the dungeon failed its check: the first error the check found.
    DungeonProblem unplayableProblem_;
    bool leaving_ = false;
};
