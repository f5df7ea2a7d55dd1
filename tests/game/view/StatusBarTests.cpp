#include "game/view/StatusBar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "StatusBarProbe.h"
#include "ViewTestFixture.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyWardenModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/RoomExitModel.h"
#include "game/view/GameplayStateView.h"
#include "graphics/BitmapImage.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/PNGImageIO.h"

namespace {

// The crafted game of the status bar's checks: a speedster in an 8 × 8 room at 27 of 30 health,
// rank 1, with the keys 0 and 7 and its dash half recovered, drawn by the gameplay view at
// 960 × 540.
class StatusBarTest : public ViewTest {
  protected:
    void SetUpView() override {
        dungeon = DungeonModel::create();
        testing::internal::CaptureStderr();
        game = GameStateModel::create(*dungeon, PLAYER_CLASS_SPEEDSTER, *resources);
        testing::internal::GetCapturedStderr();
        std::vector<DungeonTile> tiles(64, DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("f")});
        room = DungeonRoomStateModel::create(Atom::fromString("guard_corridor"), 8, 8, tiles,
                                             "tiles/cavern.json");
        auto newPlayer =
            PlayerSpeedsterModel::create(room.get(), CompassDirection::NORTH, {4.0f, 4.0f});
        player = newPlayer.get();
        room->addObject(std::move(newPlayer));
        game->currentRoomState = room.get();
        game->player = player;

        player->rank = 1;
        player->maxHealth = 30;
        player->health = 27;
        player->inventory->addItem(INVENTORY_ITEM_KEY, 0);
        player->inventory->addItem(INVENTORY_ITEM_KEY, 7);
        // Rank 1 rests 50 steps after a dash: 25 to go.
        player->attackTimer = 25;
        player->dashDamage = 0;
        font = resources->referenceResource<GLBitmapFont>("bitmapfont", "font.json");
    }

    void TearDown() override {
        view.reset();
        game.reset();
        room.reset();
        if (font != nullptr) {
            resources->releaseResource("bitmapfont", "font.json");
        }
        ViewTest::TearDown();
    }

    void drawView(double interval = 0.01) {
        if (view == nullptr) {
            view = GameplayStateView::create(game.get(), GameplayCamera::create(player),
                                             resources.get());
        }
        surface->resize(WIDTH, HEIGHT);
        view->draw(interval);
    }

    // With DRIFTMOOR_SAVE_STATUS_BAR naming a folder, keeps the picture there as NAME.png to be
    // looked at.
    void saveIfAsked(const std::string& name) const {
        const char* folder = std::getenv("DRIFTMOOR_SAVE_STATUS_BAR");
        if (folder == nullptr) {
            return;
        }
        std::vector<uint8_t> pixels = surface->readPixels();
        auto image = BitmapImage::createWithPixels(PIXEL_FORMAT_RGBA, WIDTH, HEIGHT, WIDTH * 4,
                                                   pixels.data());
        PNGImageIO::writePNGFile(*image, std::string(folder) + "/" + name + ".png",
                                 PIXEL_FORMAT_RGBA, true);
    }

    Rgba screenPixel(float x, float y) const {
        return surface->pixel(static_cast<int>((x / ASPECT + 1.0f) / 2.0f * WIDTH),
                              static_cast<int>((y + 1.0f) / 2.0f * HEIGHT));
    }

    static constexpr int WIDTH = 960;
    static constexpr int HEIGHT = 540;
    static constexpr float ASPECT = 16.0f / 9.0f;

    std::unique_ptr<DungeonModel> dungeon;
    std::unique_ptr<GameStateModel> game;
    std::unique_ptr<DungeonRoomStateModel> room;
    PlayerSpeedsterModel* player = nullptr;
    GLBitmapFont* font = nullptr;
    std::unique_ptr<GameplayStateView> view;
};

TEST_F(StatusBarTest, ShowsHealthRankKeysAndTheRecoveringSpecial) {
    ASSERT_NE(font, nullptr);
    drawView();
    saveIfAsked("status_bar");
    expectCraftedStatusBar([this](float x, float y) { return screenPixel(x, y); }, ASPECT, *font,
                           27);
}

TEST_F(StatusBarTest, RoomNameShowsForTwoSecondsAndTheRankUpInWords) {
    // Bright pixels in a band of text centred on y.
    auto whiteAcross = [this](float y) {
        int count = 0;
        for (float dy = -0.02f; dy <= 0.02f; dy += 0.005f) {
            for (float x = -0.6f; x < 0.6f; x += 0.004f) {
                const Rgba seen = screenPixel(x, y + dy);
                count += seen[0] > 200 && seen[1] > 200 && seen[2] > 200 ? 1 : 0;
            }
        }
        return count;
    };
    drawView(0.5);
    EXPECT_GT(whiteAcross(0.8f), 10) << "no room name";
    // A room that only restarts after a death is not announced again.
    view->statusBar->hideRoomName();
    drawView(0.0);
    EXPECT_EQ(whiteAcross(0.8f), 0) << "a restarted room names itself";
    drawView(1.6);
    EXPECT_EQ(whiteAcross(0.8f), 0) << "the room name outstays its two seconds";

    player->rank = 2;
    player->maxHealth = 45;
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_RANK_UP, static_cast<PlayerModel*>(player));
    drawView(0.1);
    EXPECT_GT(whiteAcross(0.46f), 10) << "no new health limit";
    int gold = 0;
    for (float dy = -0.02f; dy <= 0.02f; dy += 0.005f) {
        for (float x = -0.6f; x < 0.6f; x += 0.004f) {
            const Rgba seen = screenPixel(x, 0.55f + dy);
            gold += seen[0] > 200 && seen[2] < 120 ? 1 : 0;
        }
    }
    EXPECT_GT(gold, 10) << "no rank in words";
    drawView(StatusBar::RANK_UP_SECONDS);
    EXPECT_EQ(whiteAcross(0.46f), 0);
}

TEST_F(StatusBarTest, TextsSayWhatHappened) {
    EXPECT_EQ(StatusBar::roomTitle(Atom::fromString("guard_corridor")), "Guard corridor");
    EXPECT_EQ(StatusBar::roomTitle(Atom::fromString("crypt")), "Crypt");
    EXPECT_EQ(StatusBar::rankTitle(0), "Novice");
    EXPECT_EQ(StatusBar::rankTitle(2), "Champion");
    EXPECT_EQ(StatusBar::rankTitle(9), "Champion");
    EXPECT_EQ(StatusBar::deathLine({ENEMY_TYPE_BERSERKER, 0, false}),
              "Defeated by a rank-1 berserker");
    EXPECT_EQ(StatusBar::deathLine({ENEMY_TYPE_RANGER, 2, true}), "Defeated by a rank-3 ranger");
    EXPECT_EQ(StatusBar::deathLine({ENEMY_TYPE_WARDEN, 1, true}), "Defeated by the Warden");
    EXPECT_EQ(StatusBar::deathLine({}), "Defeated");
    EXPECT_EQ(StatusBar::deathLine({99, 0, false}), "Defeated by a rank-1 enemy");
    using State = PlayerModel::SpecialState;
    EXPECT_EQ(StatusBar::specialLine(PLAYER_CLASS_SPEEDSTER, State::RECOVERING),
              "Dash: recovering");
    EXPECT_EQ(StatusBar::specialLine(PLAYER_CLASS_SPY, State::ACTIVE), "Stealth: active");
    EXPECT_EQ(StatusBar::specialLine(PLAYER_CLASS_RANGER, State::READY), "Aim lock: ready");
    EXPECT_EQ(StatusBar::specialLine(PLAYER_CLASS_BERSERKER, State::NONE), "");
    EXPECT_EQ(StatusBar::specialLine(static_cast<PlayerClass>(12), State::READY), "");
}

TEST_F(StatusBarTest, DeathLineNamesTheKillerOverTheFade) {
    drawView();
    PlayerEventData death{player, 30, {ENEMY_TYPE_BERSERKER, 0, false}};
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_DEATH, &death);
    ASSERT_TRUE(view->statusBar->showingDeath());
    EXPECT_EQ(view->statusBar->shownDeathLine(), "Defeated by a rank-1 berserker");
    // The screen fades to black; the line stays readable on it.
    room->removeObject(player);
    game->player = nullptr;
    view->playFadeEffect(0x00000000, 0x000000FF, 1.5);
    drawView(1.0);
    saveIfAsked("death");
    drawView(1.0);
    int bright = 0;
    for (float x = -0.8f; x < 0.8f; x += 0.004f) {
        bright += screenPixel(x, 0.12f)[0] > 240 ? 1 : 0;
    }
    EXPECT_GT(bright, 20);
    // With no health left, the bar is empty.
    const float x = -ASPECT + StatusBar::MARGIN + StatusBar::PADDING;
    const float barY =
        1.0f - StatusBar::MARGIN - StatusBar::PADDING - StatusBar::HEALTH_BAR_HEIGHT / 2;
    view->fading = false;
    drawView();
    EXPECT_EQ(screenPixel(x + 0.02f, barY), rgbaOf(StatusBar::MISSING_HEALTH_COLOR));
}

TEST_F(StatusBarTest, BossRoomShowsTheBossBarThatSaysWhenBlowsHurt) {
    const float barY = StatusBar::BOSS_BAR_BOTTOM + StatusBar::BOSS_BAR_HEIGHT / 2;
    drawView();
    EXPECT_EQ(view->statusBar->boss(), nullptr);
    const Rgba floor = screenPixel(-0.5f, barY);

    auto newBoss = EnemyWardenModel::create(room.get(), 0, CompassDirection::SOUTH, {4, 6}, {}, {});
    EnemyWardenModel* boss = newBoss.get();
    room->addObject(std::move(newBoss));
    boss->shotsBeforeBreak = 2;
    boss->health = boss->maxHealth / 2;
    drawView();
    EXPECT_EQ(view->statusBar->boss(), boss);
    EXPECT_NE(screenPixel(-0.5f, barY), floor);
    EXPECT_EQ(screenPixel(-0.45f, barY), rgbaOf(StatusBar::BOSS_HEALTH_COLOR));
    EXPECT_EQ(screenPixel(0.45f, barY), rgbaOf(StatusBar::MISSING_HEALTH_COLOR));
    // Its guard down: the bar turns the cue's colour.
    boss->shotsBeforeBreak = 0;
    drawView();
    saveIfAsked("boss_open");
    EXPECT_EQ(screenPixel(-0.45f, barY), rgbaOf(StatusBar::BOSS_OPEN_COLOR));
    // Gone from the room, gone from the screen.
    boss->markedForRemoval = true;
    EXPECT_EQ(view->statusBar->boss(), nullptr);
}

}  // namespace

// A sign's text shows in a rimmed box low on the screen while the player stands near the sign,
// and nothing of it when the player walks away.
TEST_F(StatusBarTest, ASignNearThePlayerShowsItsTextInABox) {
    ASSERT_NE(font, nullptr);
    drawView();
    view->signs = std::make_unique<RoomSigns>(std::vector<RoomSign>{
        {{5.0f, 4.0f}, "Press {attack} to attack. The berserker ahead walks a loop."}});
    view->bindingName = [](std::string_view action) {
        return action == "attack" ? std::string("Space") : std::string(action);
    };
    drawView();
    saveIfAsked("sign_box");
    const float bottom = StatusBar::SIGN_BOX_BOTTOM;
    auto near = [](Rgba seen, uint32_t rgba, int slack) {
        return std::abs(seen[0] - static_cast<int>(rgba >> 24)) <= slack &&
               std::abs(seen[1] - static_cast<int>((rgba >> 16) & 0xFF)) <= slack &&
               std::abs(seen[2] - static_cast<int>((rgba >> 8) & 0xFF)) <= slack;
    };
    EXPECT_TRUE(near(screenPixel(0.3f, bottom - 0.004f), StatusBar::SIGN_RIM_COLOR, 8));
    // The box is nearly opaque and dark; the text on it is light.
    const Rgba inside = screenPixel(-StatusBar::SIGN_BOX_WIDTH / 2.0f, bottom + 0.012f);
    EXPECT_LT(inside[0] + inside[1] + inside[2], 120);
    int light = 0;
    for (float y = bottom; y < bottom + 0.3f; y += 0.004f) {
        for (float x = -0.8f; x < 0.8f; x += 0.004f) {
            const Rgba seen = screenPixel(x, y);
            light += seen[0] > 200 && seen[1] > 180 && seen[2] > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 200) << "no text in the box";
    // The text fits on one line at this width? It is longer: two lines, both inside the box.
    EXPECT_EQ(view->statusBar
                  ->signLines("Press Space to attack. The berserker ahead walks a loop.",
                              StatusBar::SIGN_BOX_WIDTH)
                  .size(),
              2u);

    player->position = {1.0f, 1.0f};
    drawView();
    EXPECT_FALSE(near(screenPixel(0.3f, bottom - 0.004f), StatusBar::SIGN_RIM_COLOR, 8));
}

// The exit the player arrived by shows closed (a pale glow crossed by bars) while the player
// stands on its landing, and as before once it has stepped off.
TEST_F(StatusBarTest, TheWayBackShowsClosedUntilThePlayerStepsOffTheLanding) {
    const Atom name = Atom::fromString("guard_corridor_west");
    room->addObject(RoomExitModel::create(room.get(), name, {7.0f, 8.0f, 3.0f, 5.0f}));
    // The exit lies 3.5 tiles east of the player, at the middle of the screen's height; the
    // fixture's room shows 8 tiles in 309 pixels.
    auto exitPixel = [this] {
        return surface->pixel(WIDTH / 2 + static_cast<int>(3.3f * 38.6f), HEIGHT / 2 + 20);
    };
    drawView();
    const Rgba open = exitPixel();
    player->arrivalExit = name;
    drawView();
    saveIfAsked("closed_way_back");
    const Rgba closed = exitPixel();
    EXPECT_GT(closed[0] + closed[1] + closed[2], open[0] + open[1] + open[2] + 60);
    EXPECT_GT(closed[2], closed[0]) << "the glow is pale blue";
    player->arrivalExit = Atom();
    drawView();
    EXPECT_EQ(exitPixel(), open);
}
