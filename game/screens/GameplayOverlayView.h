#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/math/Matrix.h"
#include "game/runs/RunRecorder.h"
#include "game/runs/RunTrace.h"

class GLBitmapFont;
class GameplaySimulation;
class PauseScreenView;
class ResourceManager;
class RunTimerView;

// What the gameplay screen draws over the gameplay view: the best run's ghost where it was at
// this step when that is in this room ("show_ghost"), the run's timer ("show_timer"), the pause
// menu while it shows, and with --debug the step and the speed in the bottom left corner.
class GameplayOverlayView {
  public:
    struct Setup {
        ResourceManager* resourceManager = nullptr;
        const GLBitmapFont* font = nullptr;
        int32_t playerClass = 0;
        // The best run's trace; nothing draws no ghost.
        std::optional<RunTrace> ghost;
        bool showTimer = false;
        bool debug = false;
        // The figures look: the pause menu stands clear of the player.
        bool pauseClearOfPlayer = false;
    };

    GameplayOverlayView(GameplaySimulation& simulation, Setup setup);
    ~GameplayOverlayView();
    GameplayOverlayView(const GameplayOverlayView&) = delete;
    GameplayOverlayView& operator=(const GameplayOverlayView&) = delete;

    // `camera`: the gameplay view's matrix. The timer shows the run at `timerSpeed` with its last
    // split; the debug lines show `speed`.
    void draw(const Matrix& camera, float timerSpeed,
              const std::optional<RunRecorder::Split>& split, float speed) const;
    // A line under the pause menu saying why the game paused itself; empty for none.
    void setPauseNote(const std::string& note);

  private:
    void drawGhost(const Matrix& camera) const;
    void drawDebugLines(float speed) const;

    GameplaySimulation& simulation_;
    Setup setup_;
    std::unique_ptr<RunTimerView> timerView_;
    std::unique_ptr<PauseScreenView> pauseView_;
};
