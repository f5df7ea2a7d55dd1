#include "game/screens/SplashScreenState.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "game/model/PlayerModel.h"
#include "game/runs/RunArchive.h"
#include "game/runs/RunRecord.h"
#include "game/runs/RunRecorder.h"
#include "game/runs/RunRecords.h"
#include "game/screens/GameSession.h"
#include "game/screens/GameplayState.h"
#include "game/view/MenuText.h"
#include "game/view/StatusBar.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "shell/Shell.h"

namespace {

using Choice = SplashScreenState::Choice;

struct Item {
    Choice choice;
    const char* text;
    // Acts only when chosen twice in a row.
    bool needsConfirmation;
};
// Top to bottom; "Continue" only when there is a game to continue.
constexpr Item CONTINUE_ITEM = {Choice::CONTINUE, "Continue", false};
constexpr Item ITEMS[] = {
    {Choice::START_GAME, "Start game", false},
    {Choice::INSTRUCTIONS, "Instructions", false},
    {Choice::PREFERENCES, "Preferences", false},
    {Choice::RECORDS, "Records", false},
    {Choice::QUIT, "Quit", true},
};
// Baselines of the texts, 0.125 high: the first three and "Quit" where they always were,
// "Records" between; with "Continue" on top the items move closer together.
constexpr float ITEM_HEIGHTS[] = {0.1875f, -0.0625f, -0.3125f, -0.5625f, -0.8125f};
constexpr float ITEM_HEIGHTS_WITH_CONTINUE[] = {0.3125f,   0.09375f, -0.125f,
                                                -0.34375f, -0.5625f, -0.8125f};
constexpr float ITEM_SIZE = 0.125f;
// A click chooses the highest item whose text's middle is less than this below it; above the
// first item's reach it chooses nothing, and the lowest item takes every click below the others.
constexpr float CLICK_REACH = 0.125f;
// The start-up's notices: the last line's baseline, the lines' height and spacing, and the room
// kept free under the lowest item's baseline for its descenders.
constexpr float NOTICE_BASELINE = -0.96875f;
constexpr float NOTICE_SIZE = 0.05f;
constexpr float NOTICE_SPACING = 0.0625f;
constexpr float NOTICE_ITEM_GAP = 0.03125f;

const char* const CLASS_NAMES[] = {"Berserker", "Ranger", "Spy", "Duelist", "Speedster"};

const Item& itemFor(Choice choice) {
    if (choice == Choice::CONTINUE) {
        return CONTINUE_ITEM;
    }
    for (const Item& item : ITEMS) {
        if (item.choice == choice) {
            return item;
        }
    }
    return ITEMS[0];
}

}  // namespace

std::unique_ptr<SplashScreenState> SplashScreenState::create(GameSession* session) {
    return std::make_unique<SplashScreenState>(session);
}

SplashScreenState::SplashScreenState(GameSession* session) : MenuScreenState(session) {
    updateItems();
}

void SplashScreenState::activate() {
    // Best times that cannot be read are said once, here, and kept beside.
    if (!recordsChecked_) {
        recordsChecked_ = true;
        const RunArchive archive = RunArchive::forThisUser();
        std::string problem;
        if (archive.onDisk()) {
            RunRecords::load(archive.recordsPath(), &problem);
        }
        if (!problem.empty()) {
            session->notices.push_back(problem);
        }
    }
    updateItems();
    if (titlePicture_ == nullptr && session->look() == ViewLook::FIGURES) {
        titlePicture_ =
            session->resourceManager->referenceResource<GLTexture>("texture", TITLE_PICTURE);
    }
    MenuScreenState::activate();
}

void SplashScreenState::deactivate() {
    if (titlePicture_ != nullptr) {
        session->resourceManager->releaseResource("texture", TITLE_PICTURE);
        titlePicture_ = nullptr;
    }
    MenuScreenState::deactivate();
}

void SplashScreenState::drawTitlePicture() const {
    if (titlePicture_ == nullptr || titlePicture_->pixelWidth == 0 ||
        titlePicture_->pixelHeight == 0) {
        return;
    }
    // Covers the window, cut at the sides or the top and bottom to keep its shape.
    const float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    const float pictureAspect = static_cast<float>(titlePicture_->pixelWidth) /
                                static_cast<float>(titlePicture_->pixelHeight);
    const float w = std::max(aspect, pictureAspect);
    const float h = w / pictureAspect;
    const float corners[16] = {-w, -h, 0, 0, w, -h, 1, 0, w, h, 1, 1, -w, h, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 16, corners);
    glTexCoordPointer(2, GL_FLOAT, 16, corners + 2);
    titlePicture_->activate();
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    titlePicture_->deactivate();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void SplashScreenState::updateItems() {
    saved_.reset();
    if (session->launch.inputSession == nullptr) {
        saved_ = RunRecorder::summarizeSave(RunArchive::forThisUser());
    }
    const bool canContinue = session->launch.inputSession == nullptr &&
                             RunRecorder::canContinue(RunArchive::forThisUser());
    const bool hadContinue = !choices_.empty() && choices_[0] == Choice::CONTINUE;
    choices_.clear();
    if (canContinue) {
        choices_.push_back(Choice::CONTINUE);
    }
    for (const Item& item : ITEMS) {
        choices_.push_back(item.choice);
    }
    if (hadContinue != canContinue) {
        selectedIndex = 0;
    }
    itemCount = static_cast<int32_t>(choices_.size());
    selectedIndex = std::clamp(selectedIndex, 0, itemCount - 1);
}

float SplashScreenState::itemHeight(int32_t index) const {
    const float* heights =
        choices_.size() > std::size(ITEM_HEIGHTS) ? ITEM_HEIGHTS_WITH_CONTINUE : ITEM_HEIGHTS;
    return heights[index];
}

int32_t SplashScreenState::indexOf(Choice choice) const {
    for (int32_t index = 0; index < itemCount; index++) {
        if (choices_[static_cast<size_t>(index)] == choice) {
            return index;
        }
    }
    return -1;
}

void SplashScreenState::selectItem(int32_t index) {
    if (index < -1 || index >= itemCount) {
        return;
    }
    // The start-up's notices are shown until the menu is first left.
    session->notices.clear();
    switch (index == -1 ? Choice::QUIT : choices_[static_cast<size_t>(index)]) {
        case Choice::CONTINUE: {
            // A save that cannot be continued is said here, and kept aside.
            if (session->dungeonDigest.empty()) {
                session->dungeonDigest = RunRecord::digestOfDungeon(GameplayState::DUNGEON_NAME);
            }
            std::string error;
            if (!RunRecorder::prepareContinue(RunArchive::forThisUser(), &error,
                                              session->dungeonDigest, DRIFTMOOR_VERSION, false)) {
                AudioManager::play("menu_back");
                std::fprintf(stderr, "Warning: Couldn't continue the saved game: %s\n",
                             error.c_str());
                session->notices.push_back("Couldn't continue the saved game: " + error);
                updateItems();
                Shell::redisplay();
                break;
            }
            AudioManager::play("menu_ok");
            transition("continue_game", GameStart{true, nullptr});
            break;
        }
        case Choice::START_GAME:
            if (session->launch.inputSession != nullptr) {
                // The recording starts with the class it was made with, when it names a valid
                // one.
                const std::vector<uint8_t>& startData =
                    session->launch.inputSession->replayStartData;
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
            session->launch.instructionsBeforeGame = false;
            transition("instructions");
            break;
        case Choice::PREFERENCES:
            AudioManager::play("menu_ok");
            transition("preferences");
            break;
        case Choice::RECORDS:
            AudioManager::play("menu_ok");
            transition("records");
            break;
        case Choice::QUIT:
            std::exit(0);
    }
}

bool SplashScreenState::itemNeedsConfirmation(int32_t index) const {
    if (index < 0 || index >= itemCount) {
        return false;
    }
    const Choice choice = choices_[static_cast<size_t>(index)];
    // A new game replaces the saved one: it asks first.
    return itemFor(choice).needsConfirmation ||
           (choice == Choice::START_GAME && saved_ && session->launch.inputSession == nullptr);
}

std::string SplashScreenState::labelOf(int32_t index) const {
    const Choice choice = choices_[static_cast<size_t>(index)];
    if (saved_ && choice == Choice::CONTINUE) {
        return std::string("Continue ") + CLASS_NAMES[saved_->playerClass] + " in " +
               StatusBar::roomTitle(Atom::fromString(saved_->room)) + ", " +
               RunRecord::formatTime(saved_->steps);
    }
    if (saved_ && choice == Choice::START_GAME && confirmation.isArmed(index)) {
        return std::string("Replace the saved ") + CLASS_NAMES[saved_->playerClass] + " game in " +
               StatusBar::roomTitle(Atom::fromString(saved_->room)) + "? Press again";
    }
    return itemLabel(index, itemFor(choice).text);
}

int32_t SplashScreenState::backItem() const {
    // Escape asks as "Quit" does.
    return indexOf(Choice::QUIT);
}

void SplashScreenState::draw() {
    beginDrawing();
    drawTitlePicture();
    MenuText::drawCentered(font, "DRIFTMOOR", 0.25f, 0.625f, MenuText::WHITE);
    for (int32_t index = 0; index < itemCount; index++) {
        // A long label is drawn smaller to fit the window.
        const std::string label = labelOf(index);
        float size = ITEM_SIZE;
        const float available =
            2.0f * static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight) * 0.95f;
        const float measured = font != nullptr ? font->measureString(label) : 0.0f;
        if (measured * size > available && measured > 0.0f) {
            size = available / measured;
        }
        MenuText::drawCentered(font, label, size, itemHeight(index),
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
    // The lines stack up from the bottom of the window and stay below the lowest item's text and
    // its descenders (where "Quit? Press again" is asked); more lines than fit there are drawn
    // smaller.
    float lowestItem = 1.0f;
    for (int32_t index = 0; index < itemCount; index++) {
        lowestItem = std::min(lowestItem, itemHeight(index));
    }
    const float top = lowestItem - NOTICE_ITEM_GAP;
    const float needed =
        NOTICE_SPACING * static_cast<float>(lines.empty() ? 0 : lines.size() - 1) + NOTICE_SIZE;
    const float scale = std::min(1.0f, (top - NOTICE_BASELINE) / needed);
    float y = NOTICE_BASELINE +
              NOTICE_SPACING * scale * static_cast<float>(lines.empty() ? 0 : lines.size() - 1);
    for (const std::string& line : lines) {
        float size = NOTICE_SIZE * scale;
        const float measured = font != nullptr ? font->measureString(line) : 0.0f;
        if (measured * size > width && measured > 0.0f) {
            size = width / measured;
        }
        MenuText::drawCentered(font, line, size, y, MenuText::ORANGE);
        y -= NOTICE_SPACING * scale;
    }
}

int32_t SplashScreenState::itemAtHeight(float y) const {
    if (itemCount == 0 || y > itemHeight(0) + ITEM_SIZE / 2.0f + CLICK_REACH) {
        return NO_ITEM;
    }
    // With "Continue" the items stand closer: each reaches halfway to the next.
    const float reach = choices_.size() > std::size(ITEM_HEIGHTS)
                            ? (itemHeight(0) - itemHeight(1)) / 2.0f
                            : CLICK_REACH;
    for (int32_t index = 0; index < itemCount - 1; index++) {
        if (y > itemHeight(index) + ITEM_SIZE / 2.0f - reach) {
            return index;
        }
    }
    return itemCount - 1;
}
