// The content generator's check of a dungeon's room files (everything the rooms show only
// together: exits, arrivals, keys and doors, and the walk from the start through every room) on
// dungeons of 41, 205 and 1000 rooms made of the shipped room files. Its time must grow about
// linearly with the rooms: 1000 rooms in well under a second. Reading the files is not timed.
#include <benchmark/benchmark.h>

#include "SyntheticDungeon.h"
#include "tools/content/DungeonPlan.h"

namespace {

void BM_GeneratorCheck_Rooms(benchmark::State& state) {
    SyntheticDungeon::TemporaryFolder folder("rooms");
    const size_t rooms =
        SyntheticDungeon::writeRoomFiles(folder.path, static_cast<size_t>(state.range(0)));
    DungeonPlan plan;
    std::vector<RoomProblem> problems;
    if (rooms == 0 || !DungeonPlan::load(folder.path.string(), plan, problems)) {
        state.SkipWithError("the shipped room files cannot be read");
        return;
    }
    for (auto _ : state) {
        problems.clear();
        const bool passed = plan.check(problems);
        benchmark::DoNotOptimize(passed);
        if (!passed) {
            state.SkipWithError(("the check fails: " + problems.front().text()).c_str());
            return;
        }
    }
    state.counters["rooms"] = static_cast<double>(plan.rooms.size());
}
BENCHMARK(BM_GeneratorCheck_Rooms)->Arg(41)->Arg(205)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
