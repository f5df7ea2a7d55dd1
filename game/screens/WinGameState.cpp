#include "game/screens/WinGameState.h"

#include "audio/AudioManager.h"
#include "game/screens/MenuText.h"
#include "game/screens/RunRecord.h"

#include <cmath>
#include <cstdio>

std::unique_ptr<WinGameState> WinGameState::create(GameSession* session) {
    return std::make_unique<WinGameState>(session);
}

WinGameState::WinGameState(GameSession* session) : MenuScreenState(session) {
    itemCount = 1;
}

void WinGameState::selectItem(int32_t) {
    AudioManager::play("menu_ok");
    transition("done");
}

std::string WinGameState::timeLine(const GameSession::RunSummary& run) {
    std::string line = "Time " + RunRecord::formatTime(run.steps);
    if (run.speed < 1.0f) {
        char note[64];
        std::snprintf(note, sizeof note, " at %d%% speed, not counted as a record",
                      static_cast<int>(std::lround(run.speed * 100.0f)));
        line += note;
    }
    return line;
}

void WinGameState::draw() {
    beginDrawing();
    MenuText::drawCentered(font, "You win!", 0.25f, -0.125f, MenuText::WHITE);
    if (session->lastRun && session->lastRun->complete) {
        MenuText::drawCentered(font, timeLine(*session->lastRun), 0.0625f, -0.375f,
                               MenuText::WHITE);
        if (session->lastRun->newBest) {
            MenuText::drawCentered(font, "New best time!", 0.0625f, -0.5f, MenuText::ORANGE);
        }
    }
    MenuText::drawCentered(font, "Done", 0.125f, -0.8125f, MenuText::ORANGE);
}

bool WinGameState::mouseDown(Atom, void*) {
    transition("done");
    return true;
}
