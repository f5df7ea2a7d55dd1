#include "game/screens/WinGameState.h"

#include "audio/AudioManager.h"
#include "game/screens/GameSession.h"
#include "game/screens/MenuText.h"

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

void WinGameState::draw() {
    beginDrawing();
    MenuText::drawCentered(font, "You win!", 0.25f, -0.125f, MenuText::WHITE);
    // A run played with the game-speed assist says so.
    const std::string speedNote = session->runSpeedNote();
    if (!speedNote.empty()) {
        MenuText::drawCentered(font, "Played " + speedNote, 0.0625f, -0.375f, MenuText::WHITE);
    }
    MenuText::drawCentered(font, "Done", 0.125f, -0.8125f, MenuText::ORANGE);
}

bool WinGameState::mouseDown(Atom, void*) {
    transition("done");
    return true;
}
