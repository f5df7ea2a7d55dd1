// Simulation speed over the five committed play-throughs: how many simulation steps per second
// the machine runs, played back exactly as the game plays them, without window or sound.
//
// The baseline feeds the same sessions through the input playback alone (no game state is
// stepped), so the ratio of the two shows what the simulation itself costs. The "x_real_time"
// counter compares with the game's own pace of 120 steps per second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "input/InputPlayback.h"
#include "input/InputSession.h"
#include "tools/replay/HeadlessGame.h"
#include "tools/replay/SessionReplay.h"

namespace {

const std::filesystem::path SESSIONS =
    std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "tests" / "fixtures" / "sessions";
const char* const FILES[] = {"berserker.session", "ranger.session", "spy.session",
                             "duelist.session", "speedster.session"};

std::vector<std::unique_ptr<InputSession>> loadSessions() {
    std::vector<std::unique_ptr<InputSession>> sessions;
    for (const char* file : FILES) {
        std::unique_ptr<InputSession> session = InputSession::loadFile(SESSIONS / file);
        if (session != nullptr) {
            sessions.push_back(std::move(session));
        }
    }
    return sessions;
}

std::unique_ptr<HeadlessGame> openGame() {
    return HeadlessGame::open(std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources");
}

void reportRate(benchmark::State& state, uint64_t steps) {
    state.counters["steps_per_second"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(steps) / 120.0, benchmark::Counter::kIsRate);
}

void BM_ReplaySessions(benchmark::State& state) {
    std::unique_ptr<HeadlessGame> game = openGame();
    std::vector<std::unique_ptr<InputSession>> sessions = loadSessions();
    if (game == nullptr || sessions.empty()) {
        state.SkipWithError("no game or no sessions");
        return;
    }
    uint64_t steps = 0;
    for (auto _ : state) {
        for (const auto& session : sessions) {
            SessionReplay::Result result = SessionReplay::run(
                *game, *session, SessionReplay::recordedClass(*session).value_or(0));
            steps += result.steps;
            benchmark::DoNotOptimize(result.stateHash);
        }
    }
    reportRate(state, steps);
}

void BM_PlaybackOnlyBaseline(benchmark::State& state) {
    std::unique_ptr<HeadlessGame> game = openGame();
    std::vector<std::unique_ptr<InputSession>> sessions = loadSessions();
    if (game == nullptr || sessions.empty()) {
        state.SkipWithError("no game or no sessions");
        return;
    }
    uint64_t steps = 0;
    for (auto _ : state) {
        for (const auto& session : sessions) {
            std::unique_ptr<InputPlayback> playback =
                std::make_unique<InputPlayback>(&game->inputController(), session.get());
            bool complete = false;
            while (!complete) {
                playback->step();
                complete = playback->isComplete();
                steps++;
            }
            game->inputController().reset();
        }
    }
    reportRate(state, steps);
}

}  // namespace

BENCHMARK(BM_ReplaySessions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackOnlyBaseline)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
