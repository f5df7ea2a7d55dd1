/*
 * Shows the result of a won game, with "Done" as the one item. Activating copies the handed-on
 * result and builds the figure when the look calls for it; drawing then reads that copy together
 * with the session's class and speed note. Choosing the item or pressing a mouse button makes the
 * "done" transition.
 */
#include "game/screens/WinGameState.h"

#include "audio/AudioManager.h"
#include "framework/ScreenManager.h"
#include "game/runs/RunRecord.h"
#include "game/screens/GameSession.h"
#include "game/view/MenuText.h"
#include "game/view/PlayerView.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

std::string WinGameState::deathsLine(uint32_t deaths) {
    switch (deaths) {
        case 0:
            return "Won without a single death";
        case 1:
            return "1 death on the way";
        default:
            return std::to_string(deaths) + " deaths on the way";
    }
}

std::unique_ptr<WinGameState> WinGameState::create(GameSession* session) {
    return std::make_unique<WinGameState>(session);
}

WinGameState::WinGameState(GameSession* session) : MenuScreenState(session) {
    itemCount = 1;
}

// The index is ignored, so whatever the menu passes leaves the screen.
void WinGameState::selectItem(int32_t) {
    AudioManager::play("menu_ok");
    transition("done");
}

std::string WinGameState::timeLine(const GameSession::RunSummary& run) {
    std::string line = "Time " + RunRecord::formatTime(run.steps);
    if (run.speed < 1.0f) {
        char note[64];
        // Rounded to the nearest whole percent: a speed of 0.75 gives " at 75% speed, not counted
        // as a record".
        std::snprintf(note, sizeof note, " at %d%% speed, not counted as a record",
                      static_cast<int>(std::lround(run.speed * 100.0f)));
        line += note;
    }
    return line;
}

void WinGameState::activate() {
    const GameWon* won = screenManager()->handedOn<GameWon>();
    // With nothing handed on, the defaults stand: no deaths and no run, so the time lines are left
    // out.
    won_ = won != nullptr ? *won : GameWon{};
    // Dropped first, so that a figure from an earlier visit cannot stay when the look has changed.
    figure_.reset();
    if (session->look() == ViewLook::FIGURES) {
        figure_ =
            std::make_unique<FigureDrawer>(session->resourceManager.get(),
                                           FigureDrawer::playerFigure(session->playerClass), false);
    }
    MenuScreenState::activate();
}

void WinGameState::deactivate() {
    figure_.reset();
    MenuScreenState::deactivate();
}

void WinGameState::draw() {
    beginDrawing();
    if (figure_ != nullptr && figure_->ready()) {
        glMatrixMode(GL_MODELVIEW);
        figure_->drawAt(0.0f, 0.5f, 0.55f, FigureSheet::FRAME_ATTACK,
                        PlayerView::classFillColor(session->playerClass));
        // Puts the origin back in the middle of the window, so the text below does not depend on
        // the transform left by the figure.
        glLoadIdentity();
    }
    MenuText::drawCentered(font, "You win!", 0.25f, -0.125f, MenuText::WHITE);
    MenuText::drawCentered(font, deathsLine(won_.deaths), 0.0625f, -0.3125f, MenuText::WHITE);
    // A run played with the game-speed assist says so.
    const std::string speedNote = session->runSpeedNote();
    if (!speedNote.empty()) {
        MenuText::drawCentered(font, "Played " + speedNote, 0.0625f, -0.4375f, MenuText::WHITE);
    }
    // A new best is announced only inside this check, so an unfinished run shows neither a time
    // nor a record.
    if (won_.run && won_.run->complete) {
        MenuText::drawCentered(font, timeLine(*won_.run), 0.0625f, -0.5625f, MenuText::WHITE);
        if (won_.run->newBest) {
            MenuText::drawCentered(font, "New best time!", 0.0625f, -0.6875f, MenuText::ORANGE);
        }
    }
    MenuText::drawCentered(font, "Done", 0.125f, -0.8125f, MenuText::ORANGE);
}

bool WinGameState::mouseDown(Atom, void*) {
    transition("done");
    return true;
}
