// Reads arbitrary bytes as each of the files a player's kept games are made of: a save (and the
// game it holds, restored into a fresh game of the shipped dungeon), a run record, the best times
// and a run's trace. Whatever loads is written back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/model/GameStateModel.h"
#include "game/model/GameStateSnapshot.h"
#include "game/model/GameplaySimulation.h"
#include "game/runs/GameSave.h"
#include "game/runs/RunRecord.h"
#include "game/runs/RunRecords.h"
#include "game/runs/RunTrace.h"
#include "serialization/JSONParser.h"
#include "tools/replay/HeadlessGame.h"

namespace {

HeadlessGame* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The dungeon is found as the game finds it (DRIFTMOOR_DATA, or Resources here).
    static std::unique_ptr<HeadlessGame> opened = HeadlessGame::open();
    if (opened == nullptr) {
        std::fprintf(stderr, "Error: the fuzz target needs the game's content\n");
        std::abort();
    }
    game = opened.get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (std::optional<GameSave> save = GameSave::fromJSON(text)) {
        save->toJSON();
        std::unique_ptr<GameplaySimulation> simulation = game->start(0);
        if (GameStateSnapshot::read(save->game, *simulation->gameStateModel())) {
            // A restored game is stepped a little and saved again.
            for (int step = 0; step < 8; step++) {
                simulation->step();
            }
            GameStateSnapshot::write(*simulation->gameStateModel());
        }
    }
    // A snapshot alone, as the save holds it.
    if (std::unique_ptr<JSONNode> snapshot = JSONParser::loadString(text)) {
        std::unique_ptr<GameplaySimulation> simulation = game->start(1);
        GameStateSnapshot::read(*snapshot, *simulation->gameStateModel());
    }
    if (std::optional<RunRecord> record = RunRecord::fromJSON(text)) {
        // A record read back is written the same, and its time counts its continues.
        if (RunRecord::fromJSON(record->toJSON())->totalSteps() != record->totalSteps() ||
            !RunRecord::isPlainFileName(record->recording)) {
            std::abort();
        }
        record->splits();
    }
    if (std::optional<RunRecords> records = RunRecords::fromJSON(text)) {
        records->toJSON();
    }
    if (std::optional<RunTrace> trace =
            RunTrace::fromBytes(std::vector<uint8_t>(data, data + size))) {
        trace->toBytes();
        trace->placeAt(100, "entry_hall");
    }
    return 0;
}
