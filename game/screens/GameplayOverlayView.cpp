/*
 * Layers the extras over an already drawn gameplay view, back to front: ghost, timer, pause menu,
 * debug lines. Everything is read from the simulation at draw time, so the ghost and the timer
 * share one step count and nothing here advances the game. Optional parts are settled at
 * construction, and a null view or font simply leaves its part out.
 */
#include "game/screens/GameplayOverlayView.h"

#include <GL/glew.h>

#include <cstdio>
#include <string>
#include <utility>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/PlayerModel.h"
#include "game/screens/PauseScreenView.h"
#include "game/screens/RunTimerView.h"
#include "game/view/GhostView.h"
#include "graphics/GLBitmapFont.h"
#include "shell/Shell.h"

// The pause view reads `setup_`, not the parameter, which has been moved from by then; this relies
// on `setup_` being declared before `pauseView_`.
GameplayOverlayView::GameplayOverlayView(GameplaySimulation& simulation, Setup setup)
    : simulation_(simulation),
      setup_(std::move(setup)),
      pauseView_(PauseScreenView::create(setup_.resourceManager, simulation.pauseSelection(),
                                         simulation.pauseConfirmation())) {
    if (setup_.showTimer) {
        timerView_ = std::make_unique<RunTimerView>(setup_.font);
    }
}

// Defined here because the unique_ptr members need the complete view types, which the header only
// forward declares.
GameplayOverlayView::~GameplayOverlayView() = default;

void GameplayOverlayView::draw(const Matrix& camera, float timerSpeed,
                               const std::optional<RunRecorder::Split>& split, float speed) const {
    drawGhost(camera);
    if (timerView_ != nullptr) {
        timerView_->draw(simulation_.stepCount(), timerSpeed, split);
    }
    if (simulation_.paused() && pauseView_ != nullptr) {
        const PlayerModel* player = simulation_.gameStateModel()->player;
        // The player is null while dead, and the menu then gets no new position to avoid.
        if (setup_.pauseClearOfPlayer && player != nullptr) {
            pauseView_->standClearOf(camera.multiplyVector2f(player->position).y);
        }
        pauseView_->draw();
    }
    if (setup_.debug) {
        drawDebugLines(speed);
    }
}

void GameplayOverlayView::drawGhost(const Matrix& camera) const {
    const DungeonRoomStateModel* room = simulation_.gameStateModel()->currentRoomState;
    if (!setup_.ghost || room == nullptr) {
        return;
    }
    if (std::optional<RunTrace::Place> place =
            setup_.ghost->placeAt(simulation_.stepCount(), std::string(room->name.view()))) {
        GhostView(setup_.playerClass).draw(Vector2f{place->x, place->y}, camera);
    }
}

void GameplayOverlayView::drawDebugLines(float speed) const {
    if (setup_.font == nullptr) {
        return;
    }
    const float width = static_cast<float>(g_windowWidth);
    const float height = static_cast<float>(g_windowHeight);
    // Scales inversely with the window's height to keep the text's pixel size constant: 0.05 at
    // 640 high, 0.025 at 1280.
    const float size = 32.0f / height;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    char line[64];
    std::snprintf(line, sizeof line, "Frame %u", simulation_.stepCount());
    setup_.font->drawString_legacy(line, size, -width / height, -1.0f);
    // Slow speeds are shown as a divisor: 0.5 gives "Speed / 2", while 2 gives "Speed * 2".
    if (speed < 1.0f) {
        std::snprintf(line, sizeof line, "Speed / %g", static_cast<double>(1.0f / speed));
    } else {
        std::snprintf(line, sizeof line, "Speed * %g", static_cast<double>(speed));
    }
    // One text height above the frame line, which sits at -1.
    setup_.font->drawString_legacy(line, size, -width / height, size - 1.0f);
}

void GameplayOverlayView::setPauseNote(const std::string& note) {
    if (pauseView_ != nullptr) {
        pauseView_->note = note;
    }
}
