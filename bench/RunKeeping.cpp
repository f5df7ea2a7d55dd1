// What keeping a live game costs the game at a room change, where its files are written (never
// in a frame): the save of the whole game and the run's record serialised, the recording's new
// records handed over; a thread of the recorder's own then appends and flushes them, replaces the
// save in one step and the record ("on_disk_ms" is the time until all is on the disk).
//
// - Baseline: the first room change of a new run (a few records, the whole recording written).
// - Hour-long run: a run with an hour of recording (432000 steps, a record every 10 steps) whose
//   last write-out was a minute of play ago; each iteration adds that minute's records and writes.
//   It must stay under 5 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "game/model/GameplaySimulation.h"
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

    Kept() {
        folder = std::filesystem::temp_directory_path() /
                 ("driftmoor_bench_runs_" + std::to_string(getpid()));
        game = HeadlessGame::open(std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources");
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

}  // namespace

BENCHMARK_MAIN();
