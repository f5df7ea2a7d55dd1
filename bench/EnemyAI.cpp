// Cost of the enemies' two searches in a 40 × 30 room with a grid of 2 × 2 pillars: one path
// plan from one corner of the room to the other, and one AI tick (sight over 20 objects, then a
// path plan to the player it sees).
//
// The baseline is one ordinary step of the same enemy between AI ticks (steering along its
// path), so the ratios show how many plain steps one search costs, measured on the same machine
// in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyAI.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerModel.h"

namespace {

constexpr uint32_t kWidth = 40;
constexpr uint32_t kHeight = 30;
constexpr int kObjects = 20;
// Tile indices: the floor tiles in the lower-left and upper-right corners, and a pillar tile
// next to the latter, which no path reaches.
constexpr int32_t kNearCorner = 1 * kWidth + 1;
constexpr int32_t kFarCorner = 27 * kWidth + 38;
constexpr int32_t kPillar = 28 * kWidth + 38;

// Walls round the edge and a 2 × 2 pillar every five tiles.
std::unique_ptr<DungeonRoomStateModel> makeRoom() {
    std::vector<DungeonTile> tiles(kWidth * kHeight);
    for (uint32_t y = 0; y < kHeight; y++) {
        for (uint32_t x = 0; x < kWidth; x++) {
            const bool edge = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
            const bool pillar = x % 5 >= 3 && y % 5 >= 3;
            tiles[y * kWidth + x].type = edge || pillar ? TILE_TYPE_WALL : TILE_TYPE_FLOOR;
        }
    }
    return DungeonRoomStateModel::create(Atom::fromString("bench_room"), kWidth, kHeight, tiles,
                                         "bench");
}

// The room with the watching enemy first, 19 more objects (enemies and pickups spread over the
// room) and the player nine tiles away along the bottom row of pillars, in sight.
struct Scene {
    std::unique_ptr<DungeonRoomStateModel> room = makeRoom();
    EnemyBerserkerModel* enemy = nullptr;

    Scene() {
        DungeonRoomStateModel* r = room.get();
        auto watcher =
            EnemyBerserkerModel::create(r, 0, CompassDirection::NORTHEAST, {1.5f, 1.5f}, {}, {});
        enemy = watcher.get();
        enemy->aiState = AI_STATE_CHASE;  // the longer sight range
        room->addObject(std::move(watcher));
        for (int i = 1; i < kObjects - 1; i++) {
            const Vector2f at{2.5f + static_cast<float>((i * 7) % 35),
                              1.5f + static_cast<float>((i * 11) % 27)};
            if (i % 3 == 0) {
                room->addObject(HealPowerupModel::create(r, 0, at));
            } else if (i % 3 == 1) {
                room->addObject(DungeonKeyModel::create(r, i, at));
            } else {
                room->addObject(
                    EnemyBerserkerModel::create(r, 0, CompassDirection::SOUTH, at, {}, {}));
            }
        }
        auto player = PlayerModel::create(r, CompassDirection::SOUTH, {10.5f, 2.5f});
        player->lastPosition = player->position;
        room->addObject(std::move(player));
    }
};

void BM_EnemyStepBaseline(benchmark::State& state) {
    Scene scene;
    scene.enemy->path =
        AIBestPathToDestination(kNearCorner, kFarCorner, scene.room->tiles, kWidth, kHeight);
    for (auto _ : state) {
        scene.enemy->aiTimer = 1000;  // no AI tick: steering along the path only
        scene.enemy->pathPosition = 0;
        scene.enemy->position = {1.5f, 1.5f};
        scene.enemy->update();
        benchmark::DoNotOptimize(scene.enemy->velocity);
    }
}
BENCHMARK(BM_EnemyStepBaseline);

void bestPath(benchmark::State& state, int32_t goal) {
    const auto room = makeRoom();
    size_t steps = 0;
    for (auto _ : state) {
        const std::vector<int32_t> path =
            AIBestPathToDestination(kNearCorner, goal, room->tiles, kWidth, kHeight);
        steps = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["path_steps"] = static_cast<double>(steps);
}

void BM_BestPathAcrossTheRoom(benchmark::State& state) {
    bestPath(state, kFarCorner);
}
BENCHMARK(BM_BestPathAcrossTheRoom);

// The worst case: a goal no path reaches, so the search expands every reachable tile.
void BM_BestPathToAPillar(benchmark::State& state) {
    bestPath(state, kPillar);
}
BENCHMARK(BM_BestPathToAPillar);

void BM_AIUpdateWithTwentyObjects(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.enemy->aiUpdate();
        benchmark::DoNotOptimize(scene.enemy->playerInSight);
    }
    state.counters["player_seen"] = scene.enemy->playerInSight ? 1.0 : 0.0;
    state.counters["path_steps"] = static_cast<double>(scene.enemy->path.size());
}
BENCHMARK(BM_AIUpdateWithTwentyObjects);

}  // namespace

BENCHMARK_MAIN();
