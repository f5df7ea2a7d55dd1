#include "game/screens/SplashScreenState.h"

#include <algorithm>
#include <iterator>

#include "game/screens/RunArchive.h"
#include "game/screens/RunRecorder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "game/model/PlayerModel.h"
#include "game/screens/GameSession.h"
#include "game/screens/MenuText.h"
#include "graphics/GLBitmapFont.h"
#include "shell/Shell.h"

namespace {

// Where the items stand: the first four as they always have, "Records" below them; with
// "Continue" on top the items move closer together.
constexpr float ITEM_HEIGHTS[] = {0.1875f, -0.0625f, -0.3125f, -0.5625f, -0.8125f};
constexpr float ITEM_HEIGHTS_WITH_CONTINUE[] = {0.3125f,   0.09375f, -0.125f,
                                                -0.34375f, -0.5625f, -0.8125f};
constexpr float TEXT_SIZE = 0.125f;

const char* itemText(SplashScreenState::Item item) {
    switch (item) {
        case SplashScreenState::Item::CONTINUE:
            return "Continue";
        case SplashScreenState::Item::START_GAME:
            return "Start game";
        case SplashScreenState::Item::INSTRUCTIONS:
            return "Instructions";
        case SplashScreenState::Item::PREFERENCES:
            return "Preferences";
        case SplashScreenState::Item::RECORDS:
            return "Records";
        case SplashScreenState::Item::QUIT:
            break;
    }
    return "Quit";
}

}  // namespace

std::unique_ptr<SplashScreenState> SplashScreenState::create(GameSession* session) {
    return std::make_unique<SplashScreenState>(session);
}

SplashScreenState::SplashScreenState(GameSession* session) : MenuScreenState(session) {
    updateItems();
}

void SplashScreenState::activate() {
    // A best run played from the records screen is not the session's own playback.
    if (session->playbackFromRecords) {
        session->playbackFromRecords = false;
        session->inputSession.reset();
    }
    updateItems();
    MenuScreenState::activate();
}

void SplashScreenState::updateItems() {
    const bool canContinue =
        session->inputSession == nullptr && RunRecorder::canContinue(RunArchive::forThisUser());
    const bool hadContinue = !items_.empty() && items_[0] == Item::CONTINUE;
    items_.clear();
    if (canContinue) {
        items_.push_back(Item::CONTINUE);
    }
    for (Item item :
         {Item::START_GAME, Item::INSTRUCTIONS, Item::PREFERENCES, Item::RECORDS, Item::QUIT}) {
        items_.push_back(item);
    }
    if (hadContinue != canContinue) {
        selectedIndex = 0;
    }
    itemCount = static_cast<int32_t>(items_.size());
    selectedIndex = std::clamp(selectedIndex, 0, itemCount - 1);
}

const float* SplashScreenState::itemHeights() const {
    return items_.size() > std::size(ITEM_HEIGHTS) ? ITEM_HEIGHTS_WITH_CONTINUE : ITEM_HEIGHTS;
}

void SplashScreenState::selectItem(int32_t index) {
    // The start-up's notices are shown until the menu is first left.
    session->notices.clear();
    if (index == -1) {
        std::exit(0);
    }
    if (index < 0 || index >= itemCount) {
        return;
    }
    switch (items_[static_cast<size_t>(index)]) {
        case Item::CONTINUE:
            AudioManager::play("menu_ok");
            session->continueRun = true;
            transition("continue_game");
            break;
        case Item::START_GAME:
            session->continueRun = false;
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
        case Item::INSTRUCTIONS:
            AudioManager::play("menu_ok");
            session->instructionsBeforeGame = false;
            transition("instructions");
            break;
        case Item::PREFERENCES:
            AudioManager::play("menu_ok");
            transition("preferences");
            break;
        case Item::RECORDS:
            AudioManager::play("menu_ok");
            transition("records");
            break;
        case Item::QUIT:
            std::exit(0);
    }
}

void SplashScreenState::draw() {
    beginDrawing();
    MenuText::drawCentered(font, "DRIFTMOOR", 0.25f, 0.625f, MenuText::WHITE);
    const float* heights = itemHeights();
    for (int32_t index = 0; index < itemCount; index++) {
        MenuText::drawCentered(font, itemText(items_[static_cast<size_t>(index)]), TEXT_SIZE,
                               heights[index],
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
    // Each item owns the band from halfway to the one above to halfway to the one below, around
    // the middle of its text; the first band reaches as far above its text as below it, and the
    // last (Quit) reaches the bottom of the window.
    const float* heights = itemHeights();
    for (int32_t index = 0; index < itemCount; index++) {
        const float middle = heights[index] + TEXT_SIZE / 2.0f;
        if (index == 0) {
            const float half = (heights[0] - heights[1]) / 2.0f;
            if (y > middle + half) {
                return NO_ITEM;
            }
        }
        if (index == itemCount - 1) {
            return index;
        }
        const float nextMiddle = heights[index + 1] + TEXT_SIZE / 2.0f;
        if (y > (middle + nextMiddle) / 2.0f) {
            return index;
        }
    }
    return NO_ITEM;
}
