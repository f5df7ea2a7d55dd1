// Frames per second of drawing a busy room at 1920 × 1080: a 40 × 30 room of the shipped
// cavern tiles with walls and pillars, 30 creatures (the player and 29 enemies), shots, sword
// swings, doors, keys, apples, gems and a staircase, a steady stream of effects (damage
// numbers, death puffs, shattering doors, heal flashes, key stars, rainbow ribbons and
// sparkles) and the status bar (the player's panel with two keys, the room's name and a boss's
// bar), each frame finished before the next starts. Every benchmark runs twice: into an
// off-screen picture (target 0, as the export of a session draws) and into the back buffer of
// a hidden window (target 1, as the game draws); a software renderer treats the two
// differently.
//
// Two baselines in the same run: clearing the frame and finishing it, and covering the screen
// once with the tile texture. Software rendering is bound by the pixels it fills, so the
// second tells what filling the screen once with filtered texels costs on this machine; the
// room's tiles come from a kept picture and cost far less than that. Run from the repository
// root under an X server (xvfb-run); the figure to look at is the "fps" counter.

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "OffscreenSurface.h"
#include "framework/ResourceManager.h"
#include "game/content/PNGTileMapDecoder.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonResourceLoaders.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/EnemyRangerModel.h"
#include "game/model/EnemyWardenModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/StaircaseModel.h"
#include "game/model/SwordSwingModel.h"
#include "game/screens/GameSession.h"
#include "game/view/DamageNumberEffect.h"
#include "game/view/DeathEffect.h"
#include "game/view/DungeonDoorOpenEffect.h"
#include "game/view/DungeonDoorView.h"
#include "game/view/DungeonKeyView.h"
#include "game/view/DungeonRoomView.h"
#include "game/view/EnemyView.h"
#include "game/view/GameplayCamera.h"
#include "game/view/HealPowerupView.h"
#include "game/view/HealthPickupEffect.h"
#include "game/view/KeyPickupEffect.h"
#include "game/view/PlayerView.h"
#include "game/view/ProjectileView.h"
#include "game/view/RainbowTrailEffect.h"
#include "game/view/RankUpPowerupView.h"
#include "game/view/RoomDecorations.h"
#include "game/view/SparkleEffect.h"
#include "game/view/StaircaseView.h"
#include "game/view/StatusBar.h"
#include "game/view/SwordSwingView.h"
#include "graphics/GLTexture.h"
#include "graphics/PNGImageIO.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr uint32_t kRoomWidth = 40;
constexpr uint32_t kRoomHeight = 30;
constexpr double kFrameInterval = 1.0 / 60.0;

// Where frames are drawn.
enum Target : int64_t {
    // A 1920 × 1080 off-screen picture, as the export of a played-back session draws.
    OFFSCREEN = 0,
    // The back buffer of a 1920 × 1080 window, as the game draws.
    WINDOW = 1,
};

// Makes the drawing target current; false without an X display.
bool useTarget(int64_t target) {
    OffscreenSurface* surface = OffscreenSurface::shared();
    if (surface == nullptr) {
        return false;
    }
    if (target == WINDOW) {
        surface->showWindow(kScreenWidth, kScreenHeight);
    } else {
        surface->resize(kScreenWidth, kScreenHeight);
    }
    return true;
}

// The resource manager with the game's own loaders, reading from the Resources folder.
std::unique_ptr<ResourceManager> gameResources() {
    std::error_code error;
    std::filesystem::current_path("Resources", error);
    auto manager = ResourceManager::create();
    ResourceManager* raw = manager.get();
    using namespace GameSessionLoaders;
    manager->addTypeHandler("png_flip", PNGImageIO::loadFlippedResource, PNGImageIO::unloadResource,
                            raw);
    manager->addTypeHandler("texture", loadTexture, unloadTexture, raw);
    manager->addTypeHandler("texture_atlas", loadTextureAtlas, unloadTextureAtlas, raw);
    manager->addTypeHandler("bitmapfont", loadBitmapFont, unloadBitmapFont, raw);
    manager->addTypeHandler("dungeon", DungeonResourceLoaders::loadDungeon,
                            DungeonResourceLoaders::unloadDungeon, raw);
    manager->addTypeHandler("dungeonRoom", DungeonResourceLoaders::loadDungeonRoom,
                            DungeonResourceLoaders::unloadDungeonRoom,
                            &PNGTileMapDecoder::shared());
    return manager;
}

// The shipped dungeon's room of the most tiles, as the game builds it; null without one.
std::unique_ptr<DungeonRoomStateModel> largestShippedRoom(ResourceManager& resources) {
    const char* const dungeonFile = "dungeons/dungeon0/dungeon0.json";
    auto* dungeon = resources.referenceResource<DungeonModel>("dungeon", dungeonFile);
    if (dungeon == nullptr) {
        return nullptr;
    }
    std::unique_ptr<DungeonRoomStateModel> largest;
    for (const std::string& file : dungeon->roomFiles) {
        auto* room = resources.referenceResource<DungeonRoomModel>("dungeonRoom", file);
        if (room != nullptr &&
            (!largest || room->width * room->height > largest->width * largest->height)) {
            largest = DungeonRoomStateModel::create(room->name, room->width, room->height,
                                                    room->tiles, room->canvas);
        }
        resources.releaseResource("dungeonRoom", file);
    }
    resources.releaseResource("dungeon", dungeonFile);
    return largest;
}

// Walls around the edge and a pillar every sixth tile, floor elsewhere.
std::unique_ptr<DungeonRoomStateModel> busyRoom() {
    std::vector<DungeonTile> tiles(kRoomWidth * kRoomHeight);
    for (uint32_t k = 0; k < tiles.size(); k++) {
        uint32_t x = k % kRoomWidth, y = k / kRoomWidth;
        bool wall = x == 0 || y == 0 || x == kRoomWidth - 1 || y == kRoomHeight - 1 ||
                    (x % 6 == 3 && y % 6 == 3);
        tiles[k] = {wall ? TILE_TYPE_WALL : TILE_TYPE_FLOOR,
                    Atom::fromString(wall ? "wall" : "floor")};
    }
    return DungeonRoomStateModel::create(Atom::fromString("bench"), kRoomWidth, kRoomHeight, tiles,
                                         "tiles/cavern.json");
}

class Scene {
  public:
    // The busy room, or the same creatures, shots and effects in `room`.
    explicit Scene(ResourceManager& resources,
                   std::unique_ptr<DungeonRoomStateModel> tiles = busyRoom(),
                   ViewLook look = ViewLook::CLASSIC)
        : resources_(resources), look_(look) {
        room_ = std::move(tiles);
        DungeonRoomStateModel* room = room_.get();
        // Everything within the 25 × 14 tiles the camera shows around the player at (20, 15).
        auto player = PlayerSpeedsterModel::create(room, CompassDirection::EAST, {20, 15});
        player_ = player.get();
        objects_.push_back(std::move(player));
        for (int i = 0; i < 29; i++) {
            Vector2f at{8.5f + static_cast<float>(i % 10) * 2.5f,
                        9.5f + static_cast<float>(i / 10) * 4.0f};
            auto facing = static_cast<CompassDirection>(i % 8);
            std::unique_ptr<EnemyModel> enemy;
            if (i % 2 == 0) {
                enemy = EnemyBerserkerModel::create(room, i % 3, facing, at, {}, {});
            } else {
                enemy = EnemyRangerModel::create(room, i % 3, facing, at, {}, {});
            }
            enemy->health = enemy->maxHealth / 2;
            objects_.push_back(std::move(enemy));
        }
        for (int i = 0; i < 12; i++) {
            objects_.push_back(ProjectileModel::create(room, i % 2 == 0, 1,
                                                       {9.0f + static_cast<float>(i) * 2.0f, 14.0f},
                                                       {0.6f, 0.8f}, 0.1f, 10.0f, 0.0f));
        }
        for (int i = 0; i < 4; i++) {
            auto* owner = static_cast<MovingEntityModel*>(objects_[1 + i].get());
            auto swing =
                SwordSwingModel::create(room, owner, true, 1, 20, 0.0f, 0.375f, 1.0f, 1.0f);
            swing->position = owner->position;
            swing->progress = 0.5f;
            swing->stepCount = 10;
            objects_.push_back(std::move(swing));
        }
        objects_.push_back(DungeonDoorModel::create(room, 1, {14, 17, 20, 21}));
        objects_.push_back(DungeonDoorModel::create(room, 3, {27, 28, 10, 12}));
        objects_.push_back(DungeonKeyModel::create(room, 2, {12.5f, 19.5f}));
        objects_.push_back(HealPowerupModel::create(room, 2, {24.5f, 19.5f}));
        objects_.push_back(RankUpPowerupModel::create(room, {26.5f, 19.5f}));
        objects_.push_back(StaircaseModel::create(room, true, {30.5f, 19.5f}));

        player_->inventory->addItem(INVENTORY_ITEM_KEY, 0);
        player_->inventory->addItem(INVENTORY_ITEM_KEY, 7);

        // A game around the room for the status bar. The empty dungeon's missing start room is
        // reported on standard error, which is not this benchmark's news.
        dungeon_ = DungeonModel::create();
        const int savedError = dup(STDERR_FILENO);
        std::freopen("/dev/null", "w", stderr);
        game_ = GameStateModel::create(*dungeon_, PLAYER_CLASS_SPEEDSTER, resources_);
        std::fflush(stderr);
        dup2(savedError, STDERR_FILENO);
        close(savedError);
        game_->currentRoomState = room;
        game_->player = player_;
        statusBar_ = std::make_unique<StatusBar>(game_.get(), &resources_);

        roomView_ = DungeonRoomView::create(room, &resources_);
        for (const auto& object : objects_) {
            views_.push_back(viewFor(object.get()));
        }
        // The boss lives in the room, where the status bar looks for it.
        auto boss =
            EnemyWardenModel::create(room, 1, CompassDirection::SOUTH, {20.0f, 19.0f}, {}, {});
        views_.push_back(viewFor(boss.get()));
        room->addObject(std::move(boss));
        camera_ = GameplayCamera::create(player_);
        if (look_ == ViewLook::FIGURES) {
            decorations_ = std::make_unique<RoomDecorations>(room, &resources_);
            camera_->frameRoom(static_cast<float>(room->width), static_cast<float>(room->height));
        }
    }

    // Parts to draw: the room's tiles, the objects' views, the effects.
    static constexpr int kTiles = 1;
    static constexpr int kObjects = 2;
    static constexpr int kEffects = 4;
    static constexpr int kStatusBar = 8;

    void drawFrame(int parts = kTiles | kObjects | kEffects | kStatusBar) {
        replaceFinishedEffects();
        // Keep the player moving so ribbons grow.
        player_->position.x = 20.0f + 2.0f * static_cast<float>((frame_ % 60)) / 60.0f;
        frame_++;
        glClear(GL_COLOR_BUFFER_BIT);
        const float aspect = static_cast<float>(kScreenWidth) / kScreenHeight;
        Matrix projection;
        projection.applyOrtho(-aspect, aspect, -1, 1, -1, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
        camera_->aspect = aspect;
        camera_->update();
        Matrix viewMatrix = camera_->getMatrix();
        if (parts & kTiles) {
            roomView_->draw(viewMatrix);
            if (decorations_ != nullptr) {
                decorations_->draw(static_cast<double>(frame_) * kFrameInterval, viewMatrix);
            }
        }
        if (parts & kObjects) {
            for (const auto& view : views_) {
                view->draw(kFrameInterval, viewMatrix);
            }
        }
        if (parts & kEffects) {
            for (const auto& effect : effects_) {
                effect->draw(kFrameInterval, viewMatrix);
            }
        }
        if (parts & kStatusBar) {
            // Within the room name's two seconds.
            statusBar_->draw(0.5, aspect);
        }
        glFinish();
    }

  private:
    std::unique_ptr<GameObjectView> viewFor(GameObjectModel* object) {
        const bool figures = look_ == ViewLook::FIGURES;
        switch (object->type) {
            case GAME_OBJECT_TYPE_PLAYER: {
                auto* player = static_cast<PlayerModel*>(object);
                auto view = PlayerView::create(player);
                if (figures) {
                    view->showFigure(std::make_unique<FigureDrawer>(
                        &resources_, FigureDrawer::playerFigure(player->playerClass), false));
                }
                return view;
            }
            case GAME_OBJECT_TYPE_ENEMY: {
                auto* enemy = static_cast<EnemyModel*>(object);
                auto view = EnemyView::create(enemy);
                if (figures) {
                    view->showFigure(std::make_unique<FigureDrawer>(
                        &resources_, FigureDrawer::enemyFigure(enemy->enemyType),
                        describeEnemyType(enemy->enemyType).boss));
                }
                return view;
            }
            case GAME_OBJECT_TYPE_SWORD_SWING:
                return SwordSwingView::create(static_cast<SwordSwingModel*>(object));
            case GAME_OBJECT_TYPE_PROJECTILE:
                return ProjectileView::create(static_cast<ProjectileModel*>(object));
            case GAME_OBJECT_TYPE_DUNGEON_DOOR:
                return DungeonDoorView::create(static_cast<DungeonDoorModel*>(object), &resources_);
            case GAME_OBJECT_TYPE_DUNGEON_KEY:
                return DungeonKeyView::create(static_cast<DungeonKeyModel*>(object), &resources_);
            case GAME_OBJECT_TYPE_HEAL_POWERUP:
                return HealPowerupView::create(static_cast<HealPowerupModel*>(object), &resources_);
            case GAME_OBJECT_TYPE_RANK_UP_POWERUP:
                return RankUpPowerupView::create(static_cast<RankUpPowerupModel*>(object),
                                                 &resources_);
            default:
                return StaircaseView::create(static_cast<StaircaseModel*>(object), &resources_);
        }
    }

    // Twenty effects alive at any time, of every kind, spread over the screen.
    void replaceFinishedEffects() {
        std::erase_if(effects_, [](const auto& effect) { return effect->finished; });
        while (effects_.size() < 20) {
            const int kind = next_++ % 8;
            const Vector2f at{10.0f + static_cast<float>(next_ % 20),
                              10.0f + static_cast<float>(next_ % 9)};
            switch (kind) {
                case 0:
                    effects_.push_back(
                        DamageNumberEffect::create(-(next_ % 30), next_ % 2 == 0, &resources_, at));
                    break;
                case 1:
                    effects_.push_back(DeathEffect::create(&resources_, at));
                    break;
                case 2:
                    effects_.push_back(DungeonDoorOpenEffect::create(
                        next_ % 8, &resources_, {at.x, at.x + 3, at.y, at.y + 1}));
                    break;
                case 3:
                    effects_.push_back(HealthPickupEffect::create(player_, player_->position));
                    break;
                case 4:
                    effects_.push_back(
                        KeyPickupEffect::create(next_ % 8, player_, player_->position));
                    break;
                case 5:
                    effects_.push_back(RainbowTrailEffect::create(player_, &resources_));
                    break;
                default:
                    effects_.push_back(
                        SparkleEffect::create(nullptr, at, 0.5f + static_cast<float>(next_ % 5)));
                    break;
            }
        }
    }

    ResourceManager& resources_;
    const ViewLook look_;
    std::unique_ptr<RoomDecorations> decorations_;
    std::unique_ptr<DungeonRoomStateModel> room_;
    std::vector<std::unique_ptr<GameObjectModel>> objects_;
    PlayerModel* player_ = nullptr;
    std::unique_ptr<DungeonRoomView> roomView_;
    std::vector<std::unique_ptr<GameObjectView>> views_;
    std::vector<std::unique_ptr<VisualEffect>> effects_;
    std::unique_ptr<GameplayCamera> camera_;
    std::unique_ptr<DungeonModel> dungeon_;
    std::unique_ptr<GameStateModel> game_;
    std::unique_ptr<StatusBar> statusBar_;
    int frame_ = 0;
    int next_ = 0;
};

void reportFramesPerSecond(benchmark::State& state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Baseline_ClearAndFinish(benchmark::State& state) {
    if (!useTarget(state.range(0))) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    reportFramesPerSecond(state);
}
BENCHMARK(BM_Baseline_ClearAndFinish)->Arg(OFFSCREEN)->Arg(WINDOW)->UseRealTime();

void BM_Baseline_OneTexturedScreen(benchmark::State& state) {
    if (!useTarget(state.range(0))) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    auto resources = gameResources();
    auto* texture = resources->referenceResource<GLTexture>("texture", "tiles/cavern_texture.json");
    if (texture == nullptr) {
        state.SkipWithError("no tile texture (run from the repository root)");
        return;
    }
    const float corners[16] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 16, corners);
        glTexCoordPointer(2, GL_FLOAT, 16, corners + 2);
        texture->activate();
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        texture->deactivate();
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
    }
    resources->releaseResource("texture", "tiles/cavern_texture.json");
    reportFramesPerSecond(state);
}
BENCHMARK(BM_Baseline_OneTexturedScreen)->Arg(OFFSCREEN)->Arg(WINDOW)->UseRealTime();

// Draws the scene in `room` (the busy room when null) with the parts of the benchmark's second
// argument, frame after frame.
void drawScene(benchmark::State& state, ResourceManager& resources,
               std::unique_ptr<DungeonRoomStateModel> room = nullptr,
               ViewLook look = ViewLook::CLASSIC) {
    {
        Scene scene(resources, room ? std::move(room) : busyRoom(), look);
        // The first frames build what is kept between frames (shader variants, the room's
        // picture); they are not what a running game pays.
        for (int frame = 0; frame < 10; frame++) {
            scene.drawFrame(static_cast<int>(state.range(1)));
        }
        for (auto _ : state) {
            scene.drawFrame(static_cast<int>(state.range(1)));
        }
    }
    reportFramesPerSecond(state);
}

void BM_BusyRoom(benchmark::State& state) {
    if (!useTarget(state.range(0))) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    auto resources = gameResources();
    drawScene(state, *resources, nullptr);
}
// Off-screen and in the window: the whole scene, the scene without the status bar, then the
// tiles, the objects, the effects and the status bar alone.
BENCHMARK(BM_BusyRoom)
    ->ArgNames({"target", "parts"})
    ->ArgsProduct({{OFFSCREEN, WINDOW}, {15, 7, 1, 2, 4, 8}})
    ->UseRealTime();

// The busy room in the figures look: the creatures as figures, the room furnished and lit. Its
// frame is measured beside the classic one above (parts 15); the tiles (1) include the
// decorations and their lights, the objects (2) the figures.
void BM_BusyRoomFigures(benchmark::State& state) {
    if (!useTarget(state.range(0))) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    auto resources = gameResources();
    drawScene(state, *resources, nullptr, ViewLook::FIGURES);
}
BENCHMARK(BM_BusyRoomFigures)
    ->ArgNames({"target", "parts"})
    ->ArgsProduct({{OFFSCREEN, WINDOW}, {15, 1, 2}})
    ->UseRealTime();

// The same scene in the shipped dungeon's largest room: it must draw no slower than the busy
// room, since only the part the camera shows is drawn.
void BM_LargestShippedRoom(benchmark::State& state) {
    if (!useTarget(state.range(0))) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    auto resources = gameResources();
    std::unique_ptr<DungeonRoomStateModel> room = largestShippedRoom(*resources);
    if (!room) {
        state.SkipWithError("no dungeon in Resources/");
        return;
    }
    state.SetLabel(std::string(room->name.c_str()) + " " + std::to_string(room->width) + "x" +
                   std::to_string(room->height));
    drawScene(state, *resources, std::move(room));
}
// The whole scene and the tiles alone, as for the busy room.
BENCHMARK(BM_LargestShippedRoom)
    ->ArgNames({"target", "parts"})
    ->ArgsProduct({{OFFSCREEN, WINDOW}, {15, 1}})
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
