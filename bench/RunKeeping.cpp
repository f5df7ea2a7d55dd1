// What keeping a live game costs the game at a room change, where its files are written (never
// in a frame): the save of the whole game and the run's record serialised, the recording's new
// records handed over; a thread of the recorder's own then appends and flushes them, replaces the
// save in one step and the record ("on_disk_ms" is the time until all is on the disk).
//
// - Baseline: the first room change of a new run (a few records, the whole recording written).
// - Hour-long run: a run with an hour of recording (432000 steps, a record every 10 steps) whose
//   last write-out was a minute of play ago; each iteration adds that minute's records and writes.
//   It must stay under 5 ms.
// - Rooms/N: a room change in a dungeon of N rooms made of copies of the shipped room files (the
//   player steps in its room, then goes through one of its exits). It must not grow with N.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "SyntheticDungeon.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/RoomExitModel.h"
#include "game/runs/RunRecorder.h"
#include "input/InputController.h"
#include "input/InputRecorder.h"
#include "tools/replay/HeadlessGame.h"

namespace {

struct Kept {
    std::filesystem::path folder;
    std::unique_ptr<HeadlessGame> game;
    std::unique_ptr<GameplaySimulation> simulation;
    std::unique_ptr<RunRecorder> run;

    explicit Kept(const std::filesystem::path& resources =
                      std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources") {
        folder = std::filesystem::temp_directory_path() /
                 ("driftmoor_bench_runs_" + std::to_string(getpid()));
        game = HeadlessGame::open(resources);
        if (game == nullptr) {
            return;
        }
        GameplaySimulation::Setup setup = game->setup(0);
        setup.keepRunRecording = true;
        simulation = GameplaySimulation::create(setup);
        RunRecord start;
        start.gameVersion = "bench";
        start.dungeonDigest = "bench";
        start.date = RunRecord::currentDate();
        run =
            std::make_unique<RunRecorder>(*simulation, RunArchive(folder.string()), start, nullptr);
    }
    ~Kept() {
        run.reset();
        simulation.reset();
        game.reset();
        std::filesystem::remove_all(folder);
    }

    // `count` action changes, one every ten steps (the pause menu opening and closing, which
    // leaves the room alone).
    void play(uint32_t count) {
        InputController& controller = game->inputController();
        const Atom pause = Atom::fromString("pause");
        for (uint32_t index = 0; index < count; index++) {
            simulation->runRecorder()->stepIndex += 10;
            if (index % 2 == 0) {
                controller.triggerAction(pause);
            } else {
                controller.releaseAction(pause);
            }
        }
    }
};

void measure(benchmark::State& state, uint32_t before, uint32_t perIteration) {
    Kept kept;
    if (kept.run == nullptr) {
        state.SkipWithError("no game content");
        return;
    }
    kept.play(before);
    kept.run->writeOutNow(true);
    kept.run->waitForWrites();
    double disk = 0.0;
    for (auto _ : state) {
        kept.play(perIteration);
        const auto started = std::chrono::steady_clock::now();
        kept.run->writeOutNow(true);
        // What the game waits for: the files are written by the recorder's own thread.
        state.SetIterationTime(kept.run->lastWriteSeconds());
        kept.run->waitForWrites();
        disk += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    state.counters["recording_bytes"] =
        static_cast<double>(kept.simulation->runRecorder()->memoryLength());
    // Until the files are on the disk (flushed), for comparison.
    state.counters["on_disk_ms"] = 1000.0 * disk / static_cast<double>(state.iterations());
}

void BM_RoomChangeWrite_Baseline_NewRun(benchmark::State& state) {
    measure(state, 0, 50);
}
BENCHMARK(BM_RoomChangeWrite_Baseline_NewRun)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RoomChangeWrite_HourLongRun(benchmark::State& state) {
    measure(state, 43200, 720);
}
BENCHMARK(BM_RoomChangeWrite_HourLongRun)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RoomChangeWrite_Rooms(benchmark::State& state) {
    SyntheticDungeon::TemporaryFolder resources("dungeon");
    const std::filesystem::path generator =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
        "tools/content_generator";
    if (!SyntheticDungeon::writeResources(resources.path, static_cast<size_t>(state.range(0)),
                                          generator)) {
        state.SkipWithError("the content generator could not write the dungeon");
        return;
    }
    Kept kept(resources.path);
    if (kept.run == nullptr) {
        state.SkipWithError("no game content");
        return;
    }
    GameStateModel& model = *kept.simulation->gameStateModel();
    kept.run->waitForWrites();
    const size_t entriesBefore = kept.run->record().rooms.size();
    for (auto _ : state) {
        Atom exit;
        for (const auto& object : model.currentRoomState->objects) {
            if (object->type == GAME_OBJECT_TYPE_ROOM_EXIT) {
                exit = static_cast<const RoomExitModel&>(*object).name;
                break;
            }
        }
        model.pendingExitName = exit;
        kept.simulation->step();
        state.SetIterationTime(kept.run->lastWriteSeconds());
        kept.run->waitForWrites();
    }
    state.counters["rooms"] = static_cast<double>(model.roomStates.size());
    state.counters["room_changes"] =
        static_cast<double>(kept.run->record().rooms.size() - entriesBefore);
    std::error_code error;
    state.counters["save_KiB"] =
        static_cast<double>(std::filesystem::file_size(
            RunArchive(kept.folder.string()).savePath(kept.run->runID()), error)) /
        1024.0;
}
// Each room change waits for its files to reach the disk: a bounded number of them.
BENCHMARK(BM_RoomChangeWrite_Rooms)
    ->Arg(41)
    ->Arg(205)
    ->Arg(1000)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
