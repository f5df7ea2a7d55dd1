/*
 * Drives a gameplay view through model events and timed draws, then checks its list of views, its
 * camera, the handler counts on the models and single pixels of the picture. The fixture builds
 * the models, and a test calls makeView itself, so it can count handlers beforehand or choose a
 * look. Events dispatched on the player, enemy, door or game add effects to view->views, while
 * draw(interval) moves time on, updates the camera and ends effects. The room owns the objects,
 * and the fixture's raw pointers borrow them. Camera framing and the figure's fall are tested
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ViewTestFixture.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/PlayerBerserkerModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RoomExitModel.h"
#include "game/view/DamageNumberEffect.h"
#include "game/view/DeathEffect.h"
#include "game/view/DungeonDoorOpenEffect.h"
#include "game/view/EnemyView.h"
#include "game/view/FigureFallEffect.h"
#include "game/view/GameplayStateView.h"
#include "game/view/HealthPickupEffect.h"
#include "game/view/PlayerView.h"
#include "game/view/SparkleEffect.h"

namespace {

// A game whose current room is made here: 8 × 8 cavern tiles with the player in the middle, an
// enemy and a door.
class GameplayViewTest : public ViewTest {
  protected:
    void SetUpView() override {
        // A game of an empty dungeon (which reports its missing start room) gets its current
        // room from the test.
        dungeon = DungeonModel::create();
        // Capturing stderr keeps the expected report about the missing start room out of the test
        // output.
        testing::internal::CaptureStderr();
        game = GameStateModel::create(*dungeon, PLAYER_CLASS_BERSERKER, *resources);
        testing::internal::GetCapturedStderr();
        // One floor tile for each of the 8 × 8 cells, so no wall disturbs the positions or pixels
        // checked later.
        std::vector<DungeonTile> tiles(64, DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("f")});
        room = DungeonRoomStateModel::create(Atom::fromString("room"), 8, 8, tiles,
                                             "tiles/cavern.json");
        auto newPlayer =
            PlayerBerserkerModel::create(room.get(), CompassDirection::NORTH, {4.0f, 4.0f});
        // The raw pointer is taken before the object moves into the room; it stays valid until the
        // room gives the object up.
        player = newPlayer.get();
        room->addObject(std::move(newPlayer));
        auto newEnemy = EnemyBerserkerModel::create(room.get(), 0, CompassDirection::SOUTH,
                                                    {6.0f, 6.0f}, {}, {});
        enemy = newEnemy.get();
        room->addObject(std::move(newEnemy));
        // The 2 is the door's key id, which the shards of the opened door must carry later.
        auto newDoor = DungeonDoorModel::create(room.get(), 2, {1, 4, 7, 8});
        door = newDoor.get();
        room->addObject(std::move(newDoor));
        // makeView hands over the game rather than the room, so the game has to point at this room
        // and player before a view is made.
        game->currentRoomState = room.get();
        game->player = player;
    }

    // The view goes first because it has handlers registered on the game, the room and the
    // objects, and it takes them off when destroyed. The game holds plain pointers to the room and
    // player, so it goes before the room that owns them. The base class cleans up last.
    void TearDown() override {
        view.reset();
        game.reset();
        room.reset();
        ViewTest::TearDown();
    }

    void makeView(ViewLook look = ViewLook::CLASSIC) {
        view = GameplayStateView::create(game.get(), GameplayCamera::create(player),
                                         resources.get(), look);
    }

    // Picks the views of one type by dynamic_cast, in the order of view->views. The pointers are
    // borrowed, so a later draw that ends an effect leaves them dangling; tests call this again
    // after drawing.
    template <class Effect>
    std::vector<Effect*> viewsOf() const {
        std::vector<Effect*> found;
        for (const auto& each : view->views) {
            if (auto* effect = dynamic_cast<Effect*>(each.get())) {
                found.push_back(effect);
            }
        }
        return found;
    }

    std::unique_ptr<DungeonModel> dungeon;
    std::unique_ptr<GameStateModel> game;
    std::unique_ptr<DungeonRoomStateModel> room;
    PlayerModel* player = nullptr;
    EnemyModel* enemy = nullptr;
    DungeonDoorModel* door = nullptr;
    std::unique_ptr<GameplayStateView> view;
};

TEST_F(GameplayViewTest, EveryObjectGetsTheViewOfItsTypeAndRoomExitsNone) {
    makeView();
    ASSERT_EQ(view->views.size(), 3u);
    // Sorted by draw order: the door (−1) first, then the player and the enemy in room order.
    EXPECT_EQ(view->views[0]->model, door);
    EXPECT_NE(dynamic_cast<PlayerView*>(view->views[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<EnemyView*>(view->views[2].get()), nullptr);

    // Adding to the room reaches the view through the room's events: the exit leaves the count at
    // 3, the enemy raises it to 4.
    room->addObject(RoomExitModel::create(room.get(), Atom::fromString("north"), {0, 8, 8, 9}));
    EXPECT_EQ(view->views.size(), 3u);
    auto second =
        EnemyBerserkerModel::create(room.get(), 1, CompassDirection::EAST, {2, 2}, {}, {});
    EnemyModel* added = second.get();
    room->addObject(std::move(second));
    ASSERT_EQ(view->views.size(), 4u);
    EXPECT_EQ(view->views[3]->model, added);

    // Leaving the room takes the view along and with it every handler on the object.
    const size_t baseline =
        EnemyBerserkerModel::create(room.get(), 0, CompassDirection::EAST, {2, 2}, {}, {})
            ->eventDispatcher.registrationCount();
    // Keeping the returned owner alive allows its handlers to be counted after the view has let go
    // of it.
    std::unique_ptr<GameObjectModel> removed = room->removeObject(added);
    EXPECT_EQ(view->viewForObject(added), nullptr);
    EXPECT_EQ(view->views.size(), 3u);
    EXPECT_EQ(removed->eventDispatcher.registrationCount(), baseline);
    view->draw(0.01);
}

// insertView must place a view behind those of equal draw order, otherwise overlapping views would
// swap places depending on how they were inserted.
TEST_F(GameplayViewTest, ViewsOfEqualDrawOrderKeepTheOrderTheyCameIn) {
    makeView();
    view->views.clear();
    const int32_t orders[] = {0, 1, 0, -1, 2, 0, -1};
    std::vector<GameObjectView*> inserted;
    for (int32_t order : orders) {
        auto each = GameObjectView::create(nullptr);
        each->drawOrder = order;
        inserted.push_back(each.get());
        view->insertView(std::move(each));
    }
    // Indices into orders, sorted by value and then by arrival: the two −1 entries are 3 and 6,
    // the zeros 0, 2 and 5, then 1 with order 1 and 4 with order 2.
    const size_t expected[] = {3, 6, 0, 2, 5, 1, 4};
    ASSERT_EQ(view->views.size(), 7u);
    for (size_t index = 0; index < 7; index++) {
        EXPECT_EQ(view->views[index].get(), inserted[expected[index]]) << index;
    }
}

TEST_F(GameplayViewTest, CameraFollowsThePlayerUntilItDies) {
    makeView();
    player->position = {5.0f, 3.0f};
    view->draw(0.01);
    EXPECT_EQ(view->camera->position, (Vector2f{5.0f, 3.0f}));
    // Scaled by 1/7 about the camera: the player lands in the middle of the screen.
    Vector2f onScreen = view->camera->getMatrix().multiplyVector2f({5.0f, 3.0f});
    EXPECT_FLOAT_EQ(onScreen.x, 0.0f);
    // The point lies 7 tiles above the camera, and 7 × 1/7 = 1 is the top edge of the screen.
    EXPECT_FLOAT_EQ(view->camera->getMatrix().multiplyVector2f({5.0f, 10.0f}).y, 1.0f);

    // Death makes the camera drop its player pointer, so moving the player afterwards must leave
    // the camera at its last position.
    PlayerEventData death{player, 7};
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_DEATH, &death);
    EXPECT_EQ(view->camera->playerModel, nullptr);
    player->position = {1.0f, 1.0f};
    view->draw(0.01);
    EXPECT_EQ(view->camera->position, (Vector2f{5.0f, 3.0f}));
    // The player's departure changes nothing either.
    room->removeObject(player);
    // The owner returned by removeObject was discarded, so the player no longer exists during this
    // draw.
    view->draw(0.01);
    EXPECT_EQ(view->camera->position, (Vector2f{5.0f, 3.0f}));
}

// Events are dispatched directly, without running game logic, so the amounts in the texts come
// from the event data alone.
TEST_F(GameplayViewTest, EventsOfThePlayerEnemiesAndDoorsBecomeEffects) {
    makeView();
    const size_t before = view->views.size();
    PlayerEventData hit{player, 3};
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_HIT, &hit);
    PlayerEventData healed{player, 5};
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_HEALED, &healed);
    // An amount of zero still produces a number, shown without a sign.
    EnemyEventData enemyHit{enemy, 0};
    enemy->eventDispatcher.dispatchEvent(ENEMY_EVENT_HIT, &enemyHit);
    std::vector<DamageNumberEffect*> numbers = viewsOf<DamageNumberEffect>();
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_STREQ(numbers[0]->text, "-3");
    EXPECT_TRUE(numbers[0]->isPlayer);
    EXPECT_STREQ(numbers[1]->text, "+5");
    EXPECT_STREQ(numbers[2]->text, "0");
    EXPECT_FALSE(numbers[2]->isPlayer);
    EXPECT_EQ(numbers[2]->position, enemy->position);
    EXPECT_EQ(viewsOf<HealthPickupEffect>().size(), 1u);

    EnemyEventData enemyDeath{enemy, 4};
    enemy->eventDispatcher.dispatchEvent(ENEMY_EVENT_DEATH, &enemyDeath);
    // Without the handler being dropped at death, this hit would raise the count below to 5: three
    // earlier numbers, one for the death and one for this.
    enemy->eventDispatcher.dispatchEvent(ENEMY_EVENT_HIT, &enemyHit);  // no longer watched
    EXPECT_EQ(viewsOf<DeathEffect>().size(), 1u);
    EXPECT_EQ(viewsOf<DamageNumberEffect>().size(), 4u);

    door->eventDispatcher.dispatchEvent(DUNGEON_DOOR_EVENT_UNLOCKED, door);
    // A repeated unlock must not scatter a second set of shards.
    door->eventDispatcher.dispatchEvent(DUNGEON_DOOR_EVENT_UNLOCKED, door);
    std::vector<DungeonDoorOpenEffect*> shards = viewsOf<DungeonDoorOpenEffect>();
    ASSERT_EQ(shards.size(), 1u);
    EXPECT_EQ(shards[0]->keyId, 2);
    EXPECT_EQ(shards[0]->pieceCount, 13u);
    // Four damage numbers, one health pickup, one death puff and one door effect make 7.
    EXPECT_EQ(view->views.size(), before + 7);

    // Effects end on their own.
    view->draw(0.5);
    view->draw(0.5);
    view->draw(0.01);
    EXPECT_EQ(view->views.size(), before);
}

// Handlers left behind would call into a destroyed view, so each count must return to what it was
// before makeView.
TEST_F(GameplayViewTest, DisposingTheViewLeavesNoHandlerOnAnyModel) {
    const size_t playerBefore = player->eventDispatcher.registrationCount();
    const size_t enemyBefore = enemy->eventDispatcher.registrationCount();
    const size_t doorBefore = door->eventDispatcher.registrationCount();
    const size_t roomBefore = room->eventDispatcher.registrationCount();
    const size_t gameBefore = game->eventDispatcher.registrationCount();
    makeView();
    // Effects that follow the player register on it as well.
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_DASH, player);
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_RANK_UP, player);
    PlayerEventData key{player, 1};
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_GOT_KEY, &key);
    game->eventDispatcher.dispatchEvent(GAME_STATE_EVENT_DUNGEON_COMPLETE);
    view->draw(0.01);
    // Shows that handlers really were added; otherwise the equal counts below would prove nothing.
    EXPECT_GT(player->eventDispatcher.registrationCount(), playerBefore);
    view.reset();
    EXPECT_EQ(player->eventDispatcher.registrationCount(), playerBefore);
    EXPECT_EQ(enemy->eventDispatcher.registrationCount(), enemyBefore);
    EXPECT_EQ(door->eventDispatcher.registrationCount(), doorBefore);
    EXPECT_EQ(room->eventDispatcher.registrationCount(), roomBefore);
    EXPECT_EQ(game->eventDispatcher.registrationCount(), gameBefore);
}

TEST_F(GameplayViewTest, PlayersDeathLeavesAPuffAndStopsTheViewListening) {
    makeView();
    // Counted with the view in place, so it also includes handlers that outlast the death.
    const size_t watched = player->eventDispatcher.registrationCount();
    PlayerEventData death{player, 6};
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_DEATH, &death);
    EXPECT_EQ(viewsOf<DeathEffect>().size(), 1u);
    ASSERT_EQ(viewsOf<DamageNumberEffect>().size(), 1u);
    EXPECT_STREQ(viewsOf<DamageNumberEffect>()[0]->text, "-6");
    // The gameplay view's six handlers and the camera's two are gone.
    EXPECT_EQ(player->eventDispatcher.registrationCount(), watched - 8);
    PlayerEventData hit{player, 2};
    // With the handlers gone, a late hit adds no number beside the one for the death.
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_HIT, &hit);
    EXPECT_EQ(viewsOf<DamageNumberEffect>().size(), 1u);
}

// Colours hold red in the highest byte and alpha in the lowest. The view's own value and the drawn
// pixels are both compared, so a fade that is computed but not drawn would fail.
TEST_F(GameplayViewTest, FadeMixesTheColoursOverItsDurationAndStays) {
    makeView();
    showWorld(64, 48, 1, 1);
    view->playFadeEffect(0xFFFFFFFF, 0x000000FF, 0.75);
    struct Step {
        double interval;
        uint32_t color;
    };
    // Intervals add up: 0.375 of 0.75 is halfway, where 255 × 0.5 = 127.5 is cut to 0x7F. A zero
    // interval repeats the colour, and drawing on past the end keeps the target.
    const Step steps[] = {{0.0, 0xFFFFFFFF},
                          {0.375, 0x7F7F7FFF},
                          {0.0, 0x7F7F7FFF},
                          {0.375, 0x000000FF},
                          {1.0, 0x000000FF}};
    for (const Step& step : steps) {
        view->draw(step.interval);
        EXPECT_EQ(view->fadeColor(), step.color) << view->time;
        Rgba centre = surface->pixel(32, 24);
        EXPECT_EQ(centre[0], step.color >> 24);
        EXPECT_EQ(centre[2], (step.color >> 8) & 0xFF);
        EXPECT_EQ(surface->pixel(0, 0), centre) << "covers the screen";
    }
    // A fade without duration shows its target at once.
    view->playFadeEffect(0x000000FF, 0xFF0000FF, 0.0);
    view->draw(0.0);
    EXPECT_EQ(view->fadeColor(), 0xFF0000FFu);
}

// The event places one large sparkle at once; draws then add smaller or equal ones at a steady
// rate until the shower stops.
TEST_F(GameplayViewTest, CompletingTheDungeonShowersSparklesAroundTheCamera) {
    makeView();
    showWorld(64, 48, 1, 1);
    const float aspect = 64.0f / 48.0f;
    game->eventDispatcher.dispatchEvent(GAME_STATE_EVENT_DUNGEON_COMPLETE);
    std::vector<SparkleEffect*> sparkles = viewsOf<SparkleEffect>();
    ASSERT_EQ(sparkles.size(), 1u);
    EXPECT_EQ(sparkles[0]->size, 6.0f);
    EXPECT_EQ(sparkles[0]->drawOrder, 2);
    EXPECT_EQ(sparkles[0]->position(), view->camera->position);

    // Paused: nothing more.
    view->draw(0.0);
    EXPECT_EQ(view->sparkleCount, 1u);
    view->draw(0.1);
    // 180 per second of view time.
    EXPECT_NEAR(static_cast<double>(view->sparkleCount), 1 + 0.1 * 180, 1);
    for (SparkleEffect* sparkle : viewsOf<SparkleEffect>()) {
        // The camera rests on the player at (4, 4). Sparkles may spread up to 8 tiles up or down
        // and 8 × 4/3, about 10.7, sideways, a little past the 7 tiles visible above and below.
        EXPECT_LE(std::abs(sparkle->position().x - 4.0f), 8 * aspect);
        EXPECT_LE(std::abs(sparkle->position().y - 4.0f), 8.0f);
        EXPECT_GE(sparkle->size, 0.5f);
        EXPECT_LE(sparkle->size, 6.0f);
    }
    view->draw(2.0);
    // 226 is the first sparkle plus 225 more, which is 1.25 of view time at 180 per second. A
    // second long draw adds none, so the shower has ended by then.
    EXPECT_EQ(view->sparkleCount, 226u);
    view->draw(2.0);
    EXPECT_EQ(view->sparkleCount, 226u);
    view->draw(0.01);
    EXPECT_TRUE(viewsOf<SparkleEffect>().empty());
}

TEST_F(GameplayViewTest, DrawsTheRoomAndThePlayerInTheMiddleOfTheScreen) {
    makeView();
    // 1280 × 720 in miniature: 14 tiles from bottom to top, about 24.9 across.
    showWorld(128, 72, 1, 1);
    view->draw(0.01);
    EXPECT_EQ(surface->pixel(64, 36), (Rgba{0xEF, 0x6F, 0x1F, 0xFF}));
    // The cavern floor around the player, the black outside of the room beyond its edge
    // (4 tiles to the left of the player, at 72 / 14 pixels per tile).
    EXPECT_NE(surface->pixel(64 - 15, 36), (Rgba{0, 0, 0, 255}));
    // A tile is about 5.14 pixels, so 15 pixels are 2.9 tiles, still on the floor, and 23 are 4.5
    // tiles, past the edge.
    EXPECT_EQ(surface->pixel(64 - 23, 36), (Rgba{0, 0, 0, 255}));
}

TEST(GameplayCameraFraming, SmallRoomsSitInTheMiddleAndLargeOnesNeverShowPastTheirEdge) {
    // The screen shows 14 tiles from bottom to top and 14 × aspect across.
    struct Case {
        float width, height, aspect;
        Vector2f player;
        Vector2f camera;
    };
    // Half the visible height is 7 tiles and half the width 7 × aspect. In the 60 × 10 room at
    // aspect 1, x is held between 7 and 60 − 7 = 53, so players at 2 and 59 meet those limits,
    // while y rests at 10 / 2 = 5. The axes are decided separately.
    const Case cases[] = {
        // Smaller than the screen both ways: the room's middle, wherever the player is.
        {8, 8, 16.0f / 9.0f, {1, 7}, {4, 4}},
        {20, 12, 16.0f / 9.0f, {19, 1}, {10, 6}},
        // Wider than the screen: followed across, up to 14 × aspect / 2 from either edge.
        {60, 10, 1.0f, {30, 2}, {30, 5}},
        {60, 10, 1.0f, {2, 2}, {7, 5}},
        {60, 10, 1.0f, {59, 9}, {53, 5}},
        // Taller: the same upwards.
        {10, 40, 2.0f, {3, 20}, {5, 20}},
        {10, 40, 2.0f, {3, 39.5f}, {5, 33}},
    };
    for (const Case& c : cases) {
        auto player = PlayerBerserkerModel::create(nullptr, CompassDirection::NORTH, c.player);
        GameplayCamera camera(player.get());
        // The aspect is set before the camera frames the room and updates, since the visible width
        // depends on it.
        camera.aspect = c.aspect;
        camera.frameRoom(c.width, c.height);
        camera.update();
        EXPECT_NEAR(camera.position.x, c.camera.x, 1e-4f) << c.width << "x" << c.height;
        EXPECT_NEAR(camera.position.y, c.camera.y, 1e-4f) << c.width << "x" << c.height;
    }
    // Without a room to frame, the camera stays on the player.
    auto player = PlayerBerserkerModel::create(nullptr, CompassDirection::NORTH, {1, 7});
    GameplayCamera camera(player.get());
    camera.update();
    EXPECT_EQ(camera.position, (Vector2f{1, 7}));
}

// The same events and models as in the classic look, but objects are drawn from figure sheets and
// the camera frames the room instead of staying on the player.
TEST_F(GameplayViewTest, FiguresLookDrawsFiguresAndFramesTheRoom) {
    makeView(ViewLook::FIGURES);
    ASSERT_NE(view->decorations, nullptr);
    auto* playerView = dynamic_cast<PlayerView*>(view->viewForObject(player));
    auto* enemyView = dynamic_cast<EnemyView*>(view->viewForObject(enemy));
    ASSERT_NE(playerView, nullptr);
    ASSERT_NE(enemyView, nullptr);
    ASSERT_NE(playerView->figure(), nullptr);
    ASSERT_NE(enemyView->figure(), nullptr);
    EXPECT_EQ(playerView->figure()->figure(), "player_berserker");
    EXPECT_EQ(enemyView->figure()->figure(), "berserker");

    // The 8 × 8 room is smaller than the screen: it sits in the middle, the player off it.
    player->position = {2.0f, 3.0f};
    showWorld(128, 72, 1, 1);
    view->draw(0.01);
    EXPECT_EQ(view->camera->position, (Vector2f{4.0f, 4.0f}));
    // The room's floor on both sides of the middle, the dark beyond it on both sides alike.
    EXPECT_NE(surface->pixel(64 - 15, 20), (Rgba{0, 0, 0, 255}));
    EXPECT_NE(surface->pixel(64 + 15, 20), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(surface->pixel(64 - 23, 36), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(surface->pixel(64 + 23, 36), (Rgba{0, 0, 0, 255}));

    // Standing, then walking, then striking.
    EXPECT_EQ(playerView->figureFrame(), FigureSheet::FRAME_STAND);
    for (int frame = 0; frame < 8; frame++) {
        // Position and velocity both change, as they would for a walking player. The range check
        // relies on the walk frames being consecutive enumerators.
        player->position.x += 0.1f;
        player->velocity = {0.05f, 0.0f};
        FigureSheet::Frame walking = playerView->figureFrame();
        EXPECT_GE(walking, FigureSheet::FRAME_WALK_1);
        EXPECT_LE(walking, FigureSheet::FRAME_WALK_4);
    }
    player->eventDispatcher.dispatchEvent(PLAYER_EVENT_ATTACK, nullptr);
    EXPECT_EQ(playerView->figureFrame(), FigureSheet::FRAME_ATTACK);
    // No draw comes between the strike and this, so being hit has to win over an attack frame that
    // was just showing.
    player->invulnerableTimer = 5;
    EXPECT_EQ(playerView->figureFrame(), FigureSheet::FRAME_HIT);

    // A dying enemy's figure falls where it stood.
    EnemyEventData death{enemy, 3};
    enemy->eventDispatcher.dispatchEvent(ENEMY_EVENT_DEATH, &death);
    EXPECT_EQ(viewsOf<FigureFallEffect>().size(), 1u);
}

// The counterpart of the figures test: no decorations, no figure on the player's view, and no
// falling figure after the same enemy death.
TEST_F(GameplayViewTest, ClassicLookDrawsDiscsOnBareTiles) {
    makeView();
    EXPECT_EQ(view->decorations, nullptr);
    EXPECT_EQ(dynamic_cast<PlayerView*>(view->viewForObject(player))->figure(), nullptr);
    EnemyEventData death{enemy, 3};
    enemy->eventDispatcher.dispatchEvent(ENEMY_EVENT_DEATH, &death);
    EXPECT_TRUE(viewsOf<FigureFallEffect>().empty());
}

// The second argument marks a boss, which shows the hit frame at 0.1, where it shakes before
// falling; an ordinary figure starts with the first falling frame at 0.
TEST(FigureFall, TopplesLiesStillAndFadesABossShakingFirst) {
    EXPECT_EQ(FigureFallEffect::frameAt(0.0f, false), FigureSheet::FRAME_FALL_1);
    EXPECT_EQ(FigureFallEffect::frameAt(0.5f, false), FigureSheet::FRAME_FALL_2);
    EXPECT_EQ(FigureFallEffect::frameAt(0.1f, true), FigureSheet::FRAME_HIT);
    EXPECT_EQ(FigureFallEffect::frameAt(0.9f, true), FigureSheet::FRAME_FALL_2);
    EXPECT_EQ(FigureFallEffect::opacityAt(0.3f), 1.0f);
    // Half opacity at 0.8 and none at 1.0 fit an even fade that starts at 0.6; the tolerance
    // absorbs float rounding.
    EXPECT_NEAR(FigureFallEffect::opacityAt(0.8f), 0.5f, 1e-5f);
    EXPECT_NEAR(FigureFallEffect::opacityAt(1.0f), 0.0f, 1e-5f);
}

}  // namespace

// A shot leaves a small puff where it ends its flight; a creature's puff stays its own size.
TEST_F(GameplayViewTest, AShotThatEndsLeavesASmallPuffWhereItEnded) {
    makeView();
    auto shot = ProjectileModel::create(room.get(), false, 1, {3.0f, 3.0f}, {1.0f, 0.0f}, 0.125f,
                                        7.0f, 0.03125f);
    ProjectileModel* flying = shot.get();
    room->addObject(std::move(shot));
    EXPECT_TRUE(viewsOf<DeathEffect>().empty());
    // Moved away from its starting point, so a puff placed where the shot was created would be
    // noticed.
    flying->position = {5.5f, 3.0f};
    // The returned owner is dropped here and the shot destroyed, so the puff must have taken its
    // position already; the draw at the end runs without the model.
    room->removeObject(flying);
    std::vector<DeathEffect*> puffs = viewsOf<DeathEffect>();
    ASSERT_EQ(puffs.size(), 1u);
    EXPECT_EQ(puffs[0]->position.x, 5.5f);
    EXPECT_EQ(puffs[0]->position.y, 3.0f);
    EXPECT_EQ(puffs[0]->size, DeathEffect::SHOT_SIZE);
    view->draw(0.01);
}
