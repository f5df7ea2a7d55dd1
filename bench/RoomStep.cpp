// Cost of one simulation step of a busy room: 40 × 30 tiles, 30 creatures steering about,
// 20 shots in flight and a few sword swings, stepped the way the game state steps the current
// room (every object's update in list order, the collision manager, then removal of the marked
// objects). Shots and swings that end are replaced so every step is equally busy.
//
// The baseline runs the same room without the collision manager, so the ratio of the two shows
// what collision resolution costs on the same machine in the same run. Two counters tell how
// much work the steps did: the creatures' collision responses per step, and how many creatures
// stood inside a wall at the end (one stuck there meets no wall again, which makes steps cheap).
//
// BM_ShippedBusiestRoom steps the shipped dungeon's room with the most enemies, as the game
// builds it, with a player who cannot be hurt standing among them, so they fight it for the
// whole run. Run from the repository root (it reads Resources/).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/model/CollisionManager.h"
#include "game/model/CompassDirection.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyCatalog.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/MovingEntityModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/SwordSwingModel.h"
#include "tools/replay/HeadlessGame.h"

namespace {

constexpr uint32_t kWidth = 40;
constexpr uint32_t kHeight = 30;
constexpr int kCreatures = 30;
constexpr int kShots = 20;
constexpr int kSwings = 4;

// A creature that changes its steering every so often, from a fixed pattern, and like the
// game's creatures declines swings and shots for a while after one struck it.
class Wanderer : public MovingEntityModel {
  public:
    Wanderer(DungeonRoomStateModel* room, GameObjectType kind, Vector2f at, int seed)
        : MovingEntityModel(room), seed(seed) {
        type = kind;
        position = lastPosition = at;
        acceleration = 0.001953125f;
        deceleration = 0.00390625f;
        maxSpeed = 0.0234375f;
    }
    std::unique_ptr<GameObjectModel> copy() const override {
        return std::unique_ptr<GameObjectModel>(new Wanderer(*this));
    }
    void update() override {
        if (++clock % (45 + seed * 7) == 0) {
            int choice = (clock / 45 + seed * 3) % 9;
            stopMoving();
            int x = choice % 3 - 1;
            int y = choice / 3 - 1;
            if (x < 0)
                startMovingLeft();
            if (x > 0)
                startMovingRight();
            if (y < 0)
                startMovingDown();
            if (y > 0)
                startMovingUp();
        }
        if (invulnerable > 0) {
            --invulnerable;
        }
        MovingEntityModel::update();
    }
    bool wouldCollide(const GameObjectModel& other) const override {
        bool attack =
            other.type == GAME_OBJECT_TYPE_SWORD_SWING || other.type == GAME_OBJECT_TYPE_PROJECTILE;
        return !(attack && invulnerable > 0) && MovingEntityModel::wouldCollide(other);
    }
    void collisionInternal(const GameObjectModel* other, CollisionRecord record,
                           float timeslice) override {
        ++responses;
        if (other != nullptr && (other->type == GAME_OBJECT_TYPE_SWORD_SWING ||
                                 other->type == GAME_OBJECT_TYPE_PROJECTILE)) {
            invulnerable = 15;
        }
        MovingEntityModel::collisionInternal(other, record, timeslice);
    }

    int seed;
    int clock = 0;
    int invulnerable = 0;
    static inline int64_t responses = 0;

  protected:
    Wanderer(const Wanderer& source)
        : MovingEntityModel(source),
          seed(source.seed),
          clock(source.clock),
          invulnerable(source.invulnerable) {
        acceleration = source.acceleration;
        deceleration = source.deceleration;
        maxSpeed = source.maxSpeed;
    }
};

// The room: a wall border, a few pillars and the creatures spread over the floor.
std::unique_ptr<DungeonRoomStateModel> makeBusyRoom(std::vector<Wanderer*>& creatures) {
    std::vector<DungeonTile> tiles(kWidth * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            bool border = x == 0 || y == 0 || x + 1 == kWidth || y + 1 == kHeight;
            bool pillar = x % 8 == 4 && y % 6 == 3;
            tiles[y * kWidth + x].type = border || pillar ? TILE_TYPE_WALL : TILE_TYPE_FLOOR;
        }
    }
    auto room =
        DungeonRoomStateModel::create(Atom::fromString("bench_room"), kWidth, kHeight, tiles, "");
    for (int i = 0; i < kCreatures; ++i) {
        Vector2f at{2.5f + static_cast<float>((i * 7) % 35),
                    2.5f + static_cast<float>(i % 6) * 4.0f};
        auto creature = std::make_unique<Wanderer>(
            room.get(), i == 0 ? GAME_OBJECT_TYPE_PLAYER : GAME_OBJECT_TYPE_ENEMY, at, i);
        creatures.push_back(creature.get());
        room->addObject(std::move(creature));
    }
    return room;
}

// Keeps the room busy: shots and swings that ended are replaced from the creatures in turn.
struct Replenisher {
    std::vector<Wanderer*> creatures;
    size_t next = 0;

    Wanderer* nextCreature() { return creatures[next++ % creatures.size()]; }

    void run(DungeonRoomStateModel& room) {
        int shots = 0;
        int swings = 0;
        for (const auto& object : room.objects) {
            shots += object->type == GAME_OBJECT_TYPE_PROJECTILE;
            swings += object->type == GAME_OBJECT_TYPE_SWORD_SWING;
        }
        for (; shots < kShots; ++shots) {
            Wanderer* shooter = nextCreature();
            Vector2f direction = compassDirectionVector(shooter->facing);
            room.addObject(ProjectileModel::create(&room, shooter->type == GAME_OBJECT_TYPE_ENEMY,
                                                   1, shooter->position + direction * 0.625f,
                                                   direction, 0.09375f, 7.0f, 0.05f));
        }
        for (; swings < kSwings; ++swings) {
            Wanderer* swinger = nextCreature();
            room.addObject(SwordSwingModel::create(&room, swinger,
                                                   swinger->type == GAME_OBJECT_TYPE_ENEMY, 1, 24,
                                                   0.1f, 0.25f, 1.0f, 0.5f));
        }
    }
};

// The room's own step, or its parts without the collision manager.
void step(DungeonRoomStateModel& room, bool collide) {
    if (collide) {
        room.step();
    } else {
        room.updateObjects();
        room.removeMarkedObjects();
    }
}

void runRoom(benchmark::State& state, bool collide) {
    Replenisher replenisher;
    auto room = makeBusyRoom(replenisher.creatures);
    replenisher.run(*room);
    // Let the room settle into its steady mix first.
    for (int i = 0; i < 600; ++i) {
        step(*room, collide);
        replenisher.run(*room);
    }
    Wanderer::responses = 0;
    for (auto _ : state) {
        step(*room, collide);
        replenisher.run(*room);
    }
    state.counters["responses_per_step"] =
        static_cast<double>(Wanderer::responses) / static_cast<double>(state.iterations());
    int insideWalls = 0;
    for (const Wanderer* creature : replenisher.creatures) {
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                const float overlapX =
                    std::min(creature->position.x + creature->radius, x + 1.0f) -
                    std::max(creature->position.x - creature->radius, static_cast<float>(x));
                const float overlapY =
                    std::min(creature->position.y + creature->radius, y + 1.0f) -
                    std::max(creature->position.y - creature->radius, static_cast<float>(y));
                insideWalls += room->tileAt(x, y).type == TILE_TYPE_WALL &&
                               std::min(overlapX, overlapY) > CollisionManager::CONTACT_TOLERANCE;
            }
        }
    }
    state.counters["creatures_inside_walls"] = insideWalls;
    state.counters["steps_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(room->objectCount());
}

void BM_RoomStep(benchmark::State& state) {
    runRoom(state, true);
}
void BM_RoomStepWithoutCollisions(benchmark::State& state) {
    runRoom(state, false);
}

void BM_ShippedBusiestRoom(benchmark::State& state) {
    std::unique_ptr<HeadlessGame> game =
        HeadlessGame::open(std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources");
    if (game == nullptr) {
        state.SkipWithError("no dungeon in Resources/");
        return;
    }
    std::unique_ptr<GameplaySimulation> simulation = game->start(0);
    const GameStateModel& model = *simulation->gameStateModel();
    const DungeonRoomStateModel* busiest = nullptr;
    size_t mostEnemies = 0;
    for (const auto& room : model.roomStates) {
        size_t enemies = 0;
        for (const auto& object : room->objects) {
            enemies += object->type == GAME_OBJECT_TYPE_ENEMY;
        }
        if (enemies > mostEnemies) {
            mostEnemies = enemies;
            busiest = room.get();
        }
    }
    if (busiest == nullptr) {
        state.SkipWithError("no room with enemies");
        return;
    }
    std::unique_ptr<DungeonRoomStateModel> room = busiest->copy();
    // The player stands beside the enemy nearest the middle of them all, so they come for it.
    Vector2f middle{0.0f, 0.0f};
    std::vector<Vector2f> enemies;
    for (const auto& object : room->objects) {
        if (object->type == GAME_OBJECT_TYPE_ENEMY) {
            enemies.push_back(static_cast<const EnemyModel&>(*object).position);
            middle = middle + enemies.back() * (1.0f / static_cast<float>(mostEnemies));
        }
    }
    Vector2f at = *std::min_element(enemies.begin(), enemies.end(), [&](Vector2f a, Vector2f b) {
        return (a - middle).dot(a - middle) < (b - middle).dot(b - middle);
    });
    for (Vector2f offset : {Vector2f{1.5f, 0.0f}, Vector2f{-1.5f, 0.0f}, Vector2f{0.0f, 1.5f},
                            Vector2f{0.0f, -1.5f}}) {
        Vector2f p = at + offset;
        if (room->tileAt(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)).type ==
            TILE_TYPE_FLOOR) {
            at = p;
            break;
        }
    }
    auto player = PlayerModel::create(room.get(), CompassDirection::EAST, at);
    player->invulnerableTimer = 1 << 30;
    room->addObject(std::move(player));
    for (auto _ : state) {
        step(*room, true);
    }
    state.SetLabel(busiest->name.c_str());
    state.counters["enemies"] = static_cast<double>(mostEnemies);
    state.counters["objects"] = static_cast<double>(room->objectCount());
}

// The same room held by the game's own creatures: a player walking a fixed pattern in the
// middle, and around it, facing it, twelve enemies: three each of the charger, the shieldbearer
// and the sentry, a berserker, a ranger and the Gyre, the boss with the most shots in the air.
// They see the player and shoot, swing and charge at it. The player cannot die: its health is
// topped up before every step.
void BM_RoomStepEveryEnemyKind(benchmark::State& state) {
    std::vector<Wanderer*> unused;
    auto room = makeBusyRoom(unused);
    // Keep the walls and pillars; the wandering creatures give way to the real ones.
    while (room->objectCount() > 0) {
        room->removeObjectAtIndex(room->objectCount() - 1);
    }
    auto created = PlayerModel::create(room.get(), CompassDirection::EAST, {18.5f, 13.5f});
    PlayerModel* player = created.get();
    room->addObject(std::move(created));
    struct Post {
        EnemyType type;
        int direction;  // from the middle of the room
        float distance;
    };
    const Post posts[] = {
        {ENEMY_TYPE_CHARGER, 0, 5.0f},      {ENEMY_TYPE_SHIELDBEARER, 1, 5.0f},
        {ENEMY_TYPE_SENTRY, 2, 5.0f},       {ENEMY_TYPE_BERSERKER, 3, 5.0f},
        {ENEMY_TYPE_CHARGER, 4, 5.0f},      {ENEMY_TYPE_SHIELDBEARER, 5, 5.0f},
        {ENEMY_TYPE_SENTRY, 6, 5.0f},       {ENEMY_TYPE_RANGER, 7, 5.0f},
        {ENEMY_TYPE_SENTRY, 0, 9.0f},       {ENEMY_TYPE_CHARGER, 2, 9.0f},
        {ENEMY_TYPE_SHIELDBEARER, 4, 9.0f}, {ENEMY_TYPE_GYRE, 6, 9.0f},
    };
    int index = 0;
    for (const Post& post : posts) {
        EnemySpawn spawn;
        spawn.type = post.type;
        spawn.rank = index++ % 3;
        spawn.position =
            Vector2f{20.5f, 15.5f} +
            compassDirectionVector(static_cast<CompassDirection>(post.direction)) * post.distance;
        spawn.facing = static_cast<CompassDirection>((post.direction + 4) % 8);
        room->addObject(EnemyCatalog::create(spawn, room.get()));
    }
    int clock = 0;
    auto walk = [&] {
        // A new direction every 60 steps, from a fixed pattern that keeps to the middle.
        if (++clock % 60 == 0) {
            const auto choice = static_cast<CompassDirection>((clock / 60 * 3) % 8);
            const Vector2f direction = compassDirectionVector(choice);
            player->stopMoving();
            if (direction.x < -0.5f) {
                player->startMovingLeft();
            } else if (direction.x > 0.5f) {
                player->startMovingRight();
            }
            if (direction.y < -0.5f) {
                player->startMovingDown();
            } else if (direction.y > 0.5f) {
                player->startMovingUp();
            }
        }
        player->health = 1000000;
    };
    for (int i = 0; i < 600; ++i) {
        walk();
        step(*room, true);
    }
    int64_t objects = 0;
    for (auto _ : state) {
        walk();
        step(*room, true);
        objects += static_cast<int64_t>(room->objectCount());
    }
    state.counters["objects"] = static_cast<double>(objects) /
                                static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["steps_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RoomStep);
BENCHMARK(BM_RoomStepWithoutCollisions);
BENCHMARK(BM_ShippedBusiestRoom);
BENCHMARK(BM_RoomStepEveryEnemyKind);

}  // namespace

BENCHMARK_MAIN();
