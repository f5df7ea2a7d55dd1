/*
 * Lists each class's best run in the current dungeon and starts the playback of the one chosen.
 * Activation loads the stored records and makes sure the session has the dungeon's digest; lineFor
 * and selectItem look bests up by class and digest, so they depend on it having run. A chosen
 * run's recording is read from the archive and handed on with the transition.
 */
#include "game/screens/RecordsState.h"

#include "audio/AudioManager.h"
#include "game/runs/RunArchive.h"
#include "game/runs/RunRecord.h"
#include "game/screens/GameSession.h"
#include "game/screens/GameplayState.h"
#include "game/view/MenuText.h"
#include "input/InputSession.h"

namespace {

// The position is the class number used to look up records and to set the session's playerClass,
// so reordering the names would mislabel the runs.
const char* const CLASS_NAMES[RecordsState::CLASS_COUNT] = {"Berserker", "Ranger", "Spy", "Duelist",
                                                            "Speedster"};
constexpr float FIRST_LINE = 0.375f;
constexpr float LINE_STEP = 0.1875f;
constexpr float LINE_SIZE = 0.0625f;

float lineHeight(int32_t index) {
    return index == RecordsState::ITEM_BACK ? -0.8125f : FIRST_LINE - LINE_STEP * index;
}

}  // namespace

std::unique_ptr<RecordsState> RecordsState::create(GameSession* session) {
    return std::make_unique<RecordsState>(session);
}

RecordsState::RecordsState(GameSession* session) : MenuScreenState(session) {
    itemCount = CLASS_COUNT + 1;
}

void RecordsState::activate() {
    records_ = RunRecords::load(RunArchive::forThisUser().recordsPath());
    // The digest is kept in the session, so it is worked out only while still empty. The records
    // are loaded again on each activation and so include runs finished since.
    if (session->dungeonDigest.empty()) {
        session->dungeonDigest = RunRecord::digestOfDungeon(GameplayState::DUNGEON_NAME);
    }
    MenuScreenState::activate();
}

std::string RecordsState::lineFor(int32_t playerClass) const {
    std::string line = CLASS_NAMES[playerClass];
    const RunRecords::ClassBests* bests = records_.find(playerClass, session->dungeonDigest);
    // A class may have an entry without a whole run, so both cases have to be tested before
    // bestRun is used.
    if (bests == nullptr || !bests->bestRun) {
        return line + ": no completed run yet";
    }
    line += ": " + RunRecord::formatTime(bests->bestRun->steps) + " on " +
            bests->bestRun->date.substr(0, 10) + ", best possible " +
            RunRecord::formatTime(bests->bestPossible());
    return line;
}

void RecordsState::selectItem(int32_t index) {
    if (index < 0 || index == ITEM_BACK) {
        AudioManager::play("menu_back");
        transition("back");
        return;
    }
    const RunRecords::ClassBests* bests = records_.find(index, session->dungeonDigest);
    if (bests == nullptr || !bests->bestRun) {
        return;
    }
    const RunArchive archive = RunArchive::forThisUser();
    int32_t error = 0;
    std::unique_ptr<InputSession> recording =
        InputSession::loadFile(archive.recordingPath(bests->bestRun->runID), &error);
    if (recording == nullptr) {
        std::fprintf(stderr, "Warning: Couldn't read the recording of the best run %s\n",
                     archive.recordingPath(bests->bestRun->runID).c_str());
        return;
    }
    // Set only once the recording has loaded, so a failed load leaves the session's class as it
    // was.
    session->playerClass = index;
    transition("start_playback",
               GameStart{false, std::shared_ptr<const InputSession>(std::move(recording))});
}

void RecordsState::draw() {
    beginDrawing();
    MenuText::drawCentered(font, "RECORDS", 0.125f, 0.6875f, MenuText::WHITE);
    for (int32_t index = 0; index < CLASS_COUNT; index++) {
        MenuText::drawCentered(font, lineFor(index), LINE_SIZE, lineHeight(index),
                               index == selectedIndex ? MenuText::ORANGE : MenuText::WHITE);
    }
    MenuText::drawCentered(font, "Back", 0.125f, lineHeight(ITEM_BACK),
                           selectedIndex == ITEM_BACK ? MenuText::ORANGE : MenuText::WHITE);
}

int32_t RecordsState::itemAtHeight(float y) const {
    if (y <= -0.625f) {
        return ITEM_BACK;
    }
    for (int32_t index = 0; index < CLASS_COUNT; index++) {
        if (y > lineHeight(index) - LINE_STEP / 2.0f + LINE_SIZE / 2.0f &&
            y <= lineHeight(index) + LINE_STEP / 2.0f + LINE_SIZE / 2.0f) {
            return index;
        }
    }
    return NO_ITEM;
}
