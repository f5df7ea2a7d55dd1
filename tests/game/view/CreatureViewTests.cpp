/*
 * Checks how players and enemies look, in two ways: by reading the colours a view works out from
 * its model, and by drawing the view off screen and sampling pixels at world positions. Each test
 * builds a small floor room, creates models in it, sets their state directly and then lets a view
 * follow them. The models are handed a raw pointer to the room, so the room is declared first and
 * destroyed last. The last two tests cover lifetimes: a view whose model is gone, and a model
 * whose view is gone.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ViewTestFixture.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/EnemyBulwarkModel.h"
#include "game/model/EnemyChargerModel.h"
#include "game/model/EnemyGyreModel.h"
#include "game/model/EnemyRangerModel.h"
#include "game/model/EnemySentryModel.h"
#include "game/model/EnemyShieldbearerModel.h"
#include "game/model/EnemyWardenModel.h"
#include "game/model/PlayerBerserkerModel.h"
#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerRangerModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/view/EnemyView.h"
#include "game/view/HealthBar.h"
#include "game/view/PlayerView.h"

namespace {

// Pixels are compared with these exactly, without a tolerance.
constexpr Rgba BLACK = {0, 0, 0, 255};
constexpr Rgba WHITE = {255, 255, 255, 255};
constexpr Rgba GREY = {100, 100, 100, 255};

std::unique_ptr<DungeonRoomStateModel> emptyRoom() {
    // One tile for each cell of the 4 × 4 room: the count has to change with the two sizes passed
    // below.
    std::vector<DungeonTile> tiles(16, DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("floor")});
    return DungeonRoomStateModel::create(Atom::fromString("room"), 4, 4, tiles,
                                         "tiles/cavern.json");
}

using CreatureViewTest = ViewTest;

TEST_F(CreatureViewTest, HealthBarBoundaryFollowsHealthAndStaysOnTheBar) {
    struct Case {
        int32_t health, maxHealth;
        float boundary;
    };
    // The bar is 0.75 wide around 0, so the boundary is 0.75 × health / maxHealth − 0.375: 5 of 20
    // gives 0.1875 − 0.375 = −0.1875. The share is held between 0 and 1, so −4 and 30 of 20 land
    // on the ends, and a maximum of 0 counts as an empty bar instead of dividing by zero.
    const Case cases[] = {{20, 20, 0.375f},  {10, 20, 0.0f},   {0, 20, -0.375f}, {5, 20, -0.1875f},
                          {-4, 20, -0.375f}, {30, 20, 0.375f}, {3, 0, -0.375f}};
    for (const Case& test : cases) {
        EXPECT_FLOAT_EQ(HealthBar::boundary(test.health, test.maxHealth), test.boundary)
            << test.health << "/" << test.maxHealth;
    }
}

TEST_F(CreatureViewTest, HealthBarAbovePlayerAndEnemyIsWhiteForTheHealthLeft) {
    auto room = emptyRoom();
    auto player = PlayerBerserkerModel::create(room.get(), CompassDirection::SOUTH, {2.0f, 2.0f});
    auto enemy =
        EnemyBerserkerModel::create(room.get(), 0, CompassDirection::SOUTH, {2.0f, 2.0f}, {}, {});
    auto playerView = PlayerView::create(player.get());
    auto enemyView = EnemyView::create(enemy.get());
    struct Case {
        int32_t health;
        // Colours at x = 1.7, 1.95, 2.05 and 2.3 along the bar.
        Rgba along[4];
    };
    // The creatures stand at x = 2, so with 10 of 20 the boundary falls at exactly 2.0, between
    // the samples at 1.95 and 2.05.
    const Case cases[] = {
        {20, {WHITE, WHITE, WHITE, WHITE}},
        {10, {WHITE, WHITE, BLACK, BLACK}},
        {0, {BLACK, BLACK, BLACK, BLACK}},
    };
    const float xs[4] = {1.7f, 1.95f, 2.05f, 2.3f};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.health);
        player->maxHealth = 20;
        player->health = test.health;
        enemy->maxHealth = 20;
        enemy->health = test.health;
        // The casts give both pointers one type, which the braced list needs.
        for (GameObjectView* view : {static_cast<GameObjectView*>(playerView.get()),
                                     static_cast<GameObjectView*>(enemyView.get())}) {
            showWorld(128, 128, 4, 4);
            // Grey is neither of the bar's colours, so a pixel the view did not touch can be told
            // from both the full and the empty part.
            surface->resize(128, 128, GREY);
            view->draw(0.01, identity);
            for (int i = 0; i < 4; i++) {
                EXPECT_EQ(worldPixel(xs[i], 2.75f), test.along[i]) << xs[i];
            }
            // Nothing beyond the bar's ends or above it.
            EXPECT_EQ(worldPixel(1.55f, 2.75f), GREY);
            // The bar runs from 1.625 to 2.375, so the samples at 1.55 and 2.45 each miss it by
            // 0.075.
            EXPECT_EQ(worldPixel(2.45f, 2.75f), GREY);
            EXPECT_EQ(worldPixel(2.0f, 2.85f), GREY);
        }
    }
}

TEST_F(CreatureViewTest, PlayerColoursFollowClassAndState) {
    auto room = emptyRoom();
    struct Case {
        const char* name;
        std::unique_ptr<PlayerModel> player;
        std::function<void(PlayerModel&)> state;
        uint32_t fill, outline;
    };
    auto none = [](PlayerModel&) {};
    auto hurt = [](PlayerModel& player) { player.invulnerableTimer = 5; };
    auto stealthed = [](PlayerModel& player) {
        // The cast is unchecked, so this may only be paired with a spy.
        static_cast<PlayerSpyModel&>(player).stealthed = true;
    };
    std::vector<Case> cases;
    // A case owns its model through a unique_ptr and cannot be copied, which rules out filling the
    // vector from a braced list; each one is moved in instead.
    auto add = [&](const char* name, std::unique_ptr<PlayerModel> player,
                   std::function<void(PlayerModel&)> state, uint32_t fill, uint32_t outline) {
        cases.push_back({name, std::move(player), std::move(state), fill, outline});
    };
    const Vector2f at{2, 2};
    const auto south = CompassDirection::SOUTH;
    add("berserker", PlayerBerserkerModel::create(room.get(), south, at), none, 0xEF6F1FFF,
        0xC75D1AFF);
    // Being hurt replaces the class colours altogether.
    add("hurt berserker", PlayerBerserkerModel::create(room.get(), south, at), hurt, 0xDFCF7FFF,
        0xFFFFFFFF);
    add("ranger", PlayerRangerModel::create(room.get(), south, at), none, 0x00FF00FF, 0x00BF00FF);
    add("spy", PlayerSpyModel::create(room.get(), south, at), none, 0xFFFF40FF, 0xBFBF30FF);
    // Stealth changes only the last byte, the alpha, from FF to 7F; the colours stay the spy's.
    add("stealthed spy", PlayerSpyModel::create(room.get(), south, at), stealthed, 0xFFFF407F,
        0xBFBF307F);
    // The two states combine: the colours of being hurt with the alpha of stealth. The lambda
    // refers to the two above, so they must live until the loop has run.
    add(
        "hurt stealthed spy", PlayerSpyModel::create(room.get(), south, at),
        [&](PlayerModel& player) {
            stealthed(player);
            hurt(player);
        },
        0xDFCF7F7F, 0xFFFFFF7F);
    add("duelist", PlayerDuelistModel::create(room.get(), south, at), none, 0xB97FFFFF, 0xAF5FFFFF);
    // The riposte wins over being hurt: the duelist gets neither the hurt fill nor the white
    // outline, and its outline takes on the usual fill colour.
    add(
        "hurt duelist after a block", PlayerDuelistModel::create(room.get(), south, at),
        [&](PlayerModel& player) {
            static_cast<PlayerDuelistModel&>(player).riposteTimer = 30;
            hurt(player);
        },
        0xFF9FFFFF, 0xB97FFFFF);
    add("speedster", PlayerSpeedsterModel::create(room.get(), south, at), none, 0x1F2FFFFF,
        0x0000FFFF);
    for (Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.state(*test.player);
        auto view = PlayerView::create(test.player.get());
        // Called directly, so the colours are checked without drawing anything.
        view->updateColors();
        EXPECT_EQ(view->fillColor, test.fill);
        EXPECT_EQ(view->outlineColor, test.outline);
    }
}

TEST_F(CreatureViewTest, ClassMarkersShowInFrontWhileTheirStateLasts) {
    auto room = emptyRoom();
    auto duelist = PlayerDuelistModel::create(room.get(), CompassDirection::EAST, {2, 2});
    auto ranger = PlayerRangerModel::create(room.get(), CompassDirection::EAST, {2, 2});
    auto spy = PlayerSpyModel::create(room.get(), CompassDirection::EAST, {2, 2});
    struct Case {
        PlayerModel* player;
        std::function<void(bool)> show;
        // World point of the marker and its colour.
        Vector2f point;
        Rgba color;
        // Look within two pixels (for lines).
        bool nearby;
    };
    // Measured on the duelist but used for all three points, which therefore count on the ranger
    // and the spy having the same radius.
    const float r = duelist->radius;
    // Facing east, the entity's right (its +x) is the world's −y. The shield is sampled 30°
    // right of the front, clear of the facing pointer; the spy's mark halfway along the stroke
    // across its front right corner.
    const float shield = r + 0.17f;
    // For the shield, 0.5 and 0.8660254 are the cosine and sine of 60°, so its sample lies 60°
    // clockwise from east and 0.17 outside the radius. The spy's point lies 0.0625, or two pixels,
    // in from the front right corner on both axes.
    const Case cases[] = {
        {duelist.get(),
         [&](bool on) { duelist->blocking = on; },
         {2 + shield * 0.5f, 2 - shield * 0.8660254f},
         {191, 191, 191, 255},
         false},
        {ranger.get(),
         [&](bool on) { ranger->aimLocked = on; },
         {2 + r + 0.08f, 2},
         {0, 191, 0, 255},
         false},
        {spy.get(),
         [&](bool on) { spy->exposedTimer = on ? 1 : 0; },
         {2 + r - 0.0625f, 2 - r + 0.0625f},
         {255, 0, 0, 255},
         true},
    };
    // Whether `color` appears within two pixels of the world point (lines are one pixel wide).
    auto seen = [&](Vector2f point, Rgba color, bool nearby) {
        // 128 pixels show 4 world units, so 1/32 is one pixel. A reach of 2 tries 25 points around
        // the given one, a reach of 0 just that point.
        const float reach = nearby ? 2 : 0;
        for (float dx = -reach; dx <= reach; dx++) {
            for (float dy = -reach; dy <= reach; dy++) {
                if (worldPixel(point.x + dx / 32, point.y + dy / 32) == color) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.player->playerClass));
        auto view = PlayerView::create(test.player);
        // The same view draws both states, so a marker has to vanish once its state ends and not
        // merely be missing from a new view.
        for (bool on : {true, false}) {
            test.show(on);
            showWorld(128, 128, 4, 4);
            view->draw(0.01, identity);
            EXPECT_EQ(seen(test.point, test.color, test.nearby), on);
        }
    }
    // The duelist's shield is down while it swings.
    duelist->blocking = true;
    // Blocking is still set, so the attack timer alone must hide the shield; the point that was
    // grey in the first case now shows the black background.
    duelist->attackTimer = 3;
    auto view = PlayerView::create(duelist.get());
    showWorld(128, 128, 4, 4);
    view->draw(0.01, identity);
    EXPECT_EQ(worldPixel(2 + shield * 0.5f, 2 - shield * 0.8660254f), BLACK);
}

TEST_F(CreatureViewTest, EnemyColoursFollowKindRankAndState) {
    auto room = emptyRoom();
    const Vector2f at{2, 2};
    const auto south = CompassDirection::SOUTH;
    struct Case {
        const char* name;
        std::unique_ptr<EnemyModel> enemy;
        std::function<void(EnemyModel&)> state;
        uint32_t fill, outline;
    };
    auto none = [](EnemyModel&) {};
    std::vector<Case> cases;
    // As with the players, the owned model has to be moved into its case.
    auto add = [&](const char* name, std::unique_ptr<EnemyModel> enemy,
                   std::function<void(EnemyModel&)> state, uint32_t fill, uint32_t outline) {
        cases.push_back({name, std::move(enemy), std::move(state), fill, outline});
    };
    add("berserker 0", EnemyBerserkerModel::create(room.get(), 0, south, at, {}, {}), none,
        0xA74E16FF, 0x974515FF);
    add("berserker 2", EnemyBerserkerModel::create(room.get(), 2, south, at, {}, {}), none,
        0x8C0072FF, 0x7C005AFF);
    add("ranger 1", EnemyRangerModel::create(room.get(), 1, south, at, {}, {}), none, 0x1B5E3FFF,
        0x164D3FFF);
    // A rank beyond the known ones must still give a colour: 7 ends up with the same fill as the
    // boss of rank 0 below. Shots remaining keep the boss out of its break, which would change the
    // outline.
    add(
        "boss of an unknown rank", EnemyWardenModel::create(room.get(), 1, south, at, {}, {}),
        [](EnemyModel& enemy) {
            enemy.rank = 7;
            static_cast<EnemyWardenModel&>(enemy).shotsBeforeBreak = 3;
        },
        0xB1CA28FF, 0x789E00FF);
    // With no shots left the fill stays as it was and only the outline changes to the open cue.
    add(
        "boss in its break", EnemyWardenModel::create(room.get(), 0, south, at, {}, {}),
        [](EnemyModel& enemy) { static_cast<EnemyWardenModel&>(enemy).shotsBeforeBreak = 0; },
        0xB1CA28FF, EnemyView::OPEN_COLOR);
    add(
        "hurt ranger", EnemyRangerModel::create(room.get(), 0, south, at, {}, {}),
        [](EnemyModel& enemy) { enemy.invulnerableTimer = 1; }, 0xDFCF7FFF, 0xFFFFFFFF);
    // The timer runs as it does after a real hit, but the harmless flag keeps the ranger in its
    // ordinary colours instead of the hurt ones above.
    add(
        "ranger after a harmless hit", EnemyRangerModel::create(room.get(), 0, south, at, {}, {}),
        [](EnemyModel& enemy) {
            enemy.invulnerableTimer = 4;
            enemy.lastHitHarmless = true;
        },
        0x006F00FF, 0x005F00FF);
    for (Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The state is set before the view exists, and updateColors then works from it.
        test.state(*test.enemy);
        auto view = EnemyView::create(test.enemy.get());
        view->updateColors();
        EXPECT_EQ(view->fillColor, test.fill);
        EXPECT_EQ(view->outlineColor, test.outline);
    }
}

// The later kinds: each rank of each kind in colours of its own, none of them a player class's,
// each kind with its marker; the cue's rim while open to blows, and a lowered shield is not drawn.
TEST_F(CreatureViewTest, LaterKindsHaveTheirOwnColoursAndMarkers) {
    auto room = emptyRoom();
    const Vector2f at{2, 2};
    const auto north = CompassDirection::NORTH;
    // Fills already taken, among them the five player classes and the hurt colour. They must
    // differ from one another, or the set would shrink and leave fewer colours guarded.
    std::set<uint32_t> fills = {0xEF6F1FFF, 0x00FF00FF, 0xFFFF40FF, 0xB97FFFFF,
                                0x1F2FFFFF, 0xA74E16FF, 0x8D0D0EFF, 0x8C0072FF,
                                0x006F00FF, 0x1B5E3FFF, 0x0E3860FF, 0xB1CA28FF,
                                0xB7BE92FF, 0x3F3F3FFF, 0xDFDF8FFF, 0xDFCF7FFF};
    // Taken before the loop below adds to the set.
    const size_t older = fills.size();
    std::vector<std::unique_ptr<EnemyModel>> enemies;
    // Three ranks of five kinds make 15 enemies.
    for (int32_t rank = 0; rank < 3; rank++) {
        enemies.push_back(EnemyChargerModel::create(room.get(), rank, north, at, {}, {}));
        enemies.push_back(EnemyShieldbearerModel::create(room.get(), rank, north, at, {}, {}));
        enemies.push_back(EnemySentryModel::create(room.get(), rank, north, at, {}, {}));
        enemies.push_back(EnemyBulwarkModel::create(room.get(), rank, north, at, {}, {}));
        enemies.push_back(EnemyGyreModel::create(room.get(), rank, north, at, {}, {}));
    }
    for (const auto& enemy : enemies) {
        auto view = EnemyView::create(enemy.get());
        // insert reports false for a value already in the set, so a clash with an older fill or
        // with an enemy earlier in the list fails here, naming the kind and rank. The fill is read
        // straight after create, which must already have set it.
        EXPECT_TRUE(fills.insert(view->fillColor).second) << enemy->enemyType << " " << enemy->rank;
        EXPECT_TRUE(view->markerVisible()) << enemy->enemyType;
    }
    // 16 older fills and 15 new ones give 31 when none coincide.
    EXPECT_EQ(fills.size(), older + enemies.size());

    auto shieldbearer = EnemyShieldbearerModel::create(room.get(), 0, north, at, {}, {});
    auto view = EnemyView::create(shieldbearer.get());
    // Set after the view was made, so the view needs updateColors to notice it.
    shieldbearer->guardTimer = 10;
    view->updateColors();
    EXPECT_EQ(view->fillColor, 0x8FA3B8FFu);
    EXPECT_EQ(view->outlineColor, EnemyView::OPEN_COLOR);
    EXPECT_FALSE(view->markerVisible());
}

TEST_F(CreatureViewTest, ASentrysBarrelShowsItsFacing) {
    auto room = emptyRoom();
    for (auto facing : {CompassDirection::NORTH, CompassDirection::EAST}) {
        auto sentry = EnemySentryModel::create(room.get(), 0, facing, {2, 2}, {}, {});
        auto view = EnemyView::create(sentry.get());
        showWorld(128, 128, 4, 4);
        view->draw(0.01, identity);
        const Rgba barrel = {0x08, 0x24, 0x22, 255};
        const Rgba disc = {0x2F, 0xB8, 0xB0, 255};
        const bool north = facing == CompassDirection::NORTH;
        // The sample 0.25 units, or 8 pixels, ahead of the centre must hit the barrel, and the one
        // as far along the other axis must hit the bare disc. Turning from north to east swaps the
        // two points, so a barrel that ignored the facing would fail one of the rounds.
        EXPECT_EQ(worldPixel(north ? 2.0f : 2.25f, north ? 2.25f : 2.0f), barrel);
        EXPECT_EQ(worldPixel(north ? 2.25f : 2.0f, north ? 2.0f : 2.25f), disc);
    }
}

TEST_F(CreatureViewTest, ViewOutlivingItsModelDrawsNothing) {
    auto room = emptyRoom();
    auto player = PlayerSpyModel::create(room.get(), CompassDirection::SOUTH, {2, 2});
    auto view = PlayerView::create(player.get());
    // Makes sure the view is listening to the model at all, before the model goes.
    EXPECT_GT(player->eventDispatcher.registrationCount(), 0u);
    player.reset();
    // The view must have dropped its pointer when the model was destroyed; drawing through a stale
    // one would read freed memory.
    EXPECT_EQ(view->model, nullptr);
    showWorld(64, 64, 4, 4);
    view->draw(0.01, identity);
    EXPECT_TRUE(surface->isBlank());
}

TEST_F(CreatureViewTest, ViewsLeaveNoHandlerOnTheirModel) {
    auto room = emptyRoom();
    // Held by their common base, so one loop can cover both players and enemies.
    std::vector<std::unique_ptr<MovingEntityModel>> models;
    models.push_back(PlayerBerserkerModel::create(room.get(), CompassDirection::SOUTH, {2, 2}));
    models.push_back(PlayerRangerModel::create(room.get(), CompassDirection::SOUTH, {2, 2}));
    models.push_back(
        EnemyRangerModel::create(room.get(), 0, CompassDirection::SOUTH, {2, 2}, {}, {}));
    for (const auto& model : models) {
        // A model may have handlers of its own, so the count is compared with this one and not
        // with zero.
        size_t before = model->eventDispatcher.registrationCount();
        {
            // Declared in an inner scope so that the view is destroyed while its model is still
            // alive to be counted.
            std::unique_ptr<GameObjectView> view;
            // The type decides the unchecked cast below, so it must match the class the model was
            // created as.
            if (model->type == GAME_OBJECT_TYPE_PLAYER) {
                view = PlayerView::create(static_cast<PlayerModel*>(model.get()));
            } else {
                view = EnemyView::create(static_cast<EnemyModel*>(model.get()));
            }
            // Without this, a view that never registered a handler would pass the final check too.
            EXPECT_GT(model->eventDispatcher.registrationCount(), before);
        }
        EXPECT_EQ(model->eventDispatcher.registrationCount(), before);
    }
}

}  // namespace
