#include "game/screens/InstructionsState.h"

#include "audio/AudioManager.h"
#include "game/screens/GameSession.h"
#include "game/screens/MenuText.h"

namespace {

struct Line {
    const char* text;
    float y;
};
constexpr Line LINES[] = {
    {"Move with arrow keys", 0.34375f},
    {"Attack with Z", 0.21875f},
    {"Use special ability with X", 0.09375f},
    {"(spy, ranger, and duelist only)", -0.03125f},
    {"Pick up gems to open doors", -0.15625f},
    {"Pick up apples to heal yourself", -0.28125f},
    {"Get to the end of the dungeon to win", -0.40625f},
};

}  // namespace

std::unique_ptr<InstructionsState> InstructionsState::create(GameSession* session) {
    return std::make_unique<InstructionsState>(session);
}

InstructionsState::InstructionsState(GameSession* session) : MenuScreenState(session) {
    itemCount = 1;
}

void InstructionsState::selectItem(int32_t index) {
    bool beforeGame = session->instructionsBeforeGame;
    if (index == 0 || (index == -1 && !beforeGame)) {
        if (!beforeGame) {
            AudioManager::play("menu_back");
        }
        session->setBooleanPreference("seen_instructions", true);
        session->savePreferences();
        transition(beforeGame ? "start_game" : "back");
    }
}

void InstructionsState::draw() {
    beginDrawing();
    MenuText::drawCentered(font, "INSTRUCTIONS", 0.125f, 0.6875f, MenuText::WHITE);
    for (const Line& line : LINES) {
        MenuText::drawCentered(font, line.text, 0.0625f, line.y, MenuText::WHITE);
    }
    MenuText::drawCentered(font, session->instructionsBeforeGame ? "Play" : "Back", 0.125f,
                           -0.8125f, MenuText::ORANGE);
}

int32_t InstructionsState::itemAtHeight(float y) const {
    return y <= -0.625f ? 0 : NO_ITEM;
}
