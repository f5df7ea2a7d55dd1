#include "game/screens/SplashScreenState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "game/model/PlayerModel.h"
#include "game/screens/GameSession.h"
#include "game/screens/MenuText.h"
#include "graphics/GLBitmapFont.h"
#include "shell/Shell.h"

namespace {

enum class Choice { START_GAME, INSTRUCTIONS, PREFERENCES, QUIT };

struct Item {
    Choice choice;
    const char* text;
    // Baseline of the text, 0.125 high.
    float y;
    // Acts only when chosen twice in a row.
    bool needsConfirmation;
};
// Top to bottom.
constexpr Item ITEMS[] = {
    {Choice::START_GAME, "Start game", 0.1875f, false},
    {Choice::INSTRUCTIONS, "Instructions", -0.0625f, false},
    {Choice::PREFERENCES, "Preferences", -0.3125f, false},
    {Choice::QUIT, "Quit", -0.8125f, true},
};
constexpr int32_t ITEM_COUNT = static_cast<int32_t>(std::size(ITEMS));
constexpr float ITEM_SIZE = 0.125f;
// A click chooses the highest item whose text's middle is less than this below it; above the
// first item's reach it chooses nothing, and the lowest item takes every click below the others.
constexpr float CLICK_REACH = 0.125f;

int32_t indexOf(Choice choice) {
    for (int32_t index = 0; index < ITEM_COUNT; index++) {
        if (ITEMS[index].choice == choice) {
            return index;
        }
    }
    return -1;
}

}  // namespace

std::unique_ptr<SplashScreenState> SplashScreenState::create(GameSession* session) {
    return std::make_unique<SplashScreenState>(session);
}

SplashScreenState::SplashScreenState(GameSession* session) : MenuScreenState(session) {
    itemCount = ITEM_COUNT;
}

void SplashScreenState::selectItem(int32_t index) {
    if (index < -1 || index >= ITEM_COUNT) {
        return;
    }
    // The start-up's notices are shown until the menu is first left.
    session->notices.clear();
    switch (index == -1 ? Choice::QUIT : ITEMS[index].choice) {
        case Choice::START_GAME:
            if (session->inputSession != nullptr) {
                // The recording starts with the class it was made with, when it names a valid
                // one.
                const std::vector<uint8_t>& startData = session->inputSession->replayStartData;
                if (startData.size() >= 4) {
                    int32_t recordedClass =
                        static_cast<int32_t>(startData[0] | startData[1] << 8 | startData[2] << 16 |
                                             static_cast<uint32_t>(startData[3]) << 24);
                    if (recordedClass >= PLAYER_CLASS_BERSERKER &&
                        recordedClass <= PLAYER_CLASS_SPEEDSTER) {
                        session->playerClass = recordedClass;
                    }
                }
                transition("start_playback");
            } else {
                AudioManager::play("menu_ok");
                transition("start_game");
            }
            break;
        case Choice::INSTRUCTIONS:
            AudioManager::play("menu_ok");
            session->instructionsBeforeGame = false;
            transition("instructions");
            break;
        case Choice::PREFERENCES:
            AudioManager::play("menu_ok");
            transition("preferences");
            break;
        case Choice::QUIT:
            std::exit(0);
    }
}

bool SplashScreenState::itemNeedsConfirmation(int32_t index) const {
    return index >= 0 && index < ITEM_COUNT && ITEMS[index].needsConfirmation;
}

int32_t SplashScreenState::backItem() const {
    // Escape asks as "Quit" does.
    return indexOf(Choice::QUIT);
}

void SplashScreenState::draw() {
    beginDrawing();
    MenuText::drawCentered(font, "DRIFTMOOR", 0.25f, 0.625f, MenuText::WHITE);
    for (int32_t index = 0; index < ITEM_COUNT; index++) {
        MenuText::drawCentered(font, itemLabel(index, ITEMS[index].text), ITEM_SIZE, ITEMS[index].y,
                               index == selectedIndex ? MenuText::ORANGE : MenuText::WHITE);
    }
    // What the start-up has to tell (settings that could not be read), small at the bottom, one
    // line per part of each notice (they are joined by "; "), made smaller still to fit the
    // window, until the menu is left.
    std::vector<std::string> lines;
    for (const std::string& notice : session->notices) {
        for (size_t start = 0; start < notice.size();) {
            const size_t end = std::min(notice.find("; ", start), notice.size());
            lines.push_back(notice.substr(start, end - start));
            start = end + 2;
        }
    }
    const float width =
        2.0f * static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight) * 0.95f;
    float y = -0.9375f + 0.0625f * static_cast<float>(lines.size() - (lines.empty() ? 0 : 1));
    for (const std::string& line : lines) {
        float size = 0.05f;
        const float measured = font != nullptr ? font->measureString(line) : 0.0f;
        if (measured * size > width && measured > 0.0f) {
            size = width / measured;
        }
        MenuText::drawCentered(font, line, size, y, MenuText::ORANGE);
        y -= 0.0625f;
    }
}

int32_t SplashScreenState::itemAtHeight(float y) const {
    if (ITEM_COUNT == 0 || y > ITEMS[0].y + ITEM_SIZE / 2.0f + CLICK_REACH) {
        return NO_ITEM;
    }
    for (int32_t index = 0; index < ITEM_COUNT - 1; index++) {
        if (y > ITEMS[index].y + ITEM_SIZE / 2.0f - CLICK_REACH) {
            return index;
        }
    }
    return ITEM_COUNT - 1;
}
