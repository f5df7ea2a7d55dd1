/*
 * Checks how a game moves between rooms, restarts after a death and repeats itself exactly from
 * the same inputs. The GameState fixture loads a small dungeon through a resource manager, makes a
 * game with a controller and an event log, and has helpers that put the player at an exit and
 * advance the controller. Deaths and exits take full effect in the controller's update, so tests
 * set up a situation, step, and then compare rooms, player, saved state and event counts. Further
 * tests play the game's own dungeon and build tiny dungeons to try knockback and stairs.
 */
#include "game/model/GameStateModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateController.h"
#include "game/model/GameStateHasher.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/RoomExitModel.h"
#include "tests/game/model/CraftedDungeon.h"
#include "tests/game/model/DungeonFixture.h"

namespace {

// Counts the game state's three events.
struct EventLog {
    int died = 0;
    int roomChanged = 0;
    int complete = 0;

    // The game keeps a pointer to this log, so the log has to outlive the game. Counts are never
    // reset, so they add up over all the games that one log watches.
    void watch(GameStateModel& game) {
        game.eventDispatcher.registerForEvent<&EventLog::count>(GAME_STATE_EVENT_PLAYER_DIED, this);
        game.eventDispatcher.registerForEvent<&EventLog::count>(GAME_STATE_EVENT_ROOM_CHANGED,
                                                                this);
        game.eventDispatcher.registerForEvent<&EventLog::count>(GAME_STATE_EVENT_DUNGEON_COMPLETE,
                                                                this);
    }
    bool count(Atom eventID, void*) {
        if (eventID == GAME_STATE_EVENT_PLAYER_DIED) {
            died++;
        } else if (eventID == GAME_STATE_EVENT_ROOM_CHANGED) {
            roomChanged++;
        } else {
            complete++;
        }
        return false;
    }
};

// The fixture dungeon, loaded through a resource manager as the game loads it.
class GameState : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.changed());
        dungeon_ = manager_->referenceResource<DungeonModel>("dungeon", kFixtureDungeon);
        ASSERT_NE(dungeon_, nullptr);
    }
    void TearDown() override { manager_->releaseResource("dungeon", kFixtureDungeon); }

    // The test owns the returned game, while controller_ works through a raw pointer to it. Each
    // call replaces the controller, so step() drives the newest game, and it must not be called
    // once that game is gone. The log is shared by all games of one test.
    std::unique_ptr<GameStateModel> newGame(int32_t playerClass = PLAYER_CLASS_BERSERKER) {
        auto game = GameStateModel::create(*dungeon_, playerClass, *manager_);
        log_.watch(*game);
        controller_ = GameStateController::create(game.get());
        return game;
    }

    // Returns the objects in the order of the room's list, which tests rely on when they pick one
    // by index. The cast is unchecked: T has to be a class that goes with the type asked for.
    template <class T = GameObjectModel>
    static std::vector<T*> objectsOf(const DungeonRoomStateModel& room, GameObjectType type) {
        std::vector<T*> found;
        for (size_t index = 0; index < room.objectCount(); index++) {
            if (room.objectAtIndex(index)->type == type) {
                found.push_back(static_cast<T*>(room.objectAtIndex(index)));
            }
        }
        return found;
    }
    static RoomExitModel* exitNamed(const DungeonRoomStateModel& room, const char* name) {
        for (RoomExitModel* exit : objectsOf<RoomExitModel>(room, GAME_OBJECT_TYPE_ROOM_EXIT)) {
            if (exit->name == Atom::fromString(name)) {
                return exit;
            }
        }
        return nullptr;
    }

    // Puts the player just outside the exit, on the side opposite to `heading`, moving and
    // steering into it so that it takes the exit in the next step, at height `offset` across the
    // exit's centre.
    static void aimAtExit(GameStateModel& game, const char* name, Vector2f heading,
                          float offset = 0.0f) {
        RoomExitModel* exit = exitNamed(*game.currentRoomState, name);
        ASSERT_NE(exit, nullptr) << name;
        Rect4f b = exit->bounds;
        // Leaves 0.01 between the player's edge and the exit. The velocity of 0.04 set below is
        // more than that, so at that speed a single step carries the player over the edge: 0.01
        // short becomes 0.03 inside.
        float gap = game.player->radius + 0.01f;
        Vector2f center{(b.left + b.right) / 2, (b.bottom + b.top) / 2};
        // Picks the exit's near side from the heading, x before y, and applies the offset along
        // the other axis. With right() and an exit whose left edge is at 9, the player's right
        // edge starts at 8.99.
        Vector2f start = heading.x > 0   ? Vector2f{b.left - gap, center.y + offset}
                         : heading.x < 0 ? Vector2f{b.right + gap, center.y + offset}
                         : heading.y > 0 ? Vector2f{center.x + offset, b.bottom - gap}
                                         : Vector2f{center.x + offset, b.top + gap};
        // Both positions are set, so the jump to the exit does not look like a movement made
        // during one step.
        game.player->lastPosition = game.player->position = start;
        game.player->velocity = heading * 0.04f;
        steer(*game.player, heading);
    }
    // Holds the direction of `heading` (one axis), releasing any other.
    static void steer(PlayerModel& player, Vector2f heading) {
        // Drops what was held before, so an earlier direction cannot mix with the new one into a
        // diagonal.
        player.stopMoving();
        if (heading.x > 0) {
            player.startMovingRight();
        } else if (heading.x < 0) {
            player.startMovingLeft();
        } else if (heading.y > 0) {
            player.startMovingUp();
        } else if (heading.y < 0) {
            player.startMovingDown();
        }
    }
    void step(int count = 1) {
        for (int index = 0; index < count; index++) {
            controller_->update();
        }
    }
    // One step has to be enough for the room change, so a test that walks through an exit can
    // check the new room right after the call.
    void walkThrough(GameStateModel& game, const char* exit, Vector2f heading,
                     float offset = 0.0f) {
        aimAtExit(game, exit, heading, offset);
        step();
    }

    // Every object of the room but the player.
    static uint64_t hashWithoutPlayer(const DungeonRoomStateModel& room) {
        GameStateHasher hasher;
        for (size_t index = 0; index < room.objectCount(); index++) {
            if (room.objectAtIndex(index)->type != GAME_OBJECT_TYPE_PLAYER) {
                hasher.addObject(*room.objectAtIndex(index), &room);
            }
        }
        return hasher.hash();
    }

    static Vector2f up() { return {0.0f, 1.0f}; }
    static Vector2f right() { return {1.0f, 0.0f}; }

    // Member order matters: the working directory changes before the manager is made, and changes
    // back after the manager is destroyed.
    ScopedWorkingDirectory folder_{kFixtureResources};
    std::unique_ptr<ResourceManager> manager_ = makeDungeonResourceManager();
    DungeonModel* dungeon_ = nullptr;
    std::unique_ptr<GameStateController> controller_;
    EventLog log_;
};

TEST_F(GameState, BuildsEveryRoomWithEnemiesObjectsExitsThenThePlayer) {
    auto game = newGame();
    ASSERT_EQ(game->roomStates.size(), 3u);
    EXPECT_EQ(game->roomStates[0]->name, Atom::fromString("hall"));
    EXPECT_EQ(game->roomStates[1]->name, Atom::fromString("cellar"));
    EXPECT_EQ(game->roomStates[2]->name, Atom::fromString("vault"));
    EXPECT_EQ(game->currentRoomIndex, 0u);
    EXPECT_EQ(game->currentRoomState, game->roomStates[0].get());
    // The room models were given back once the rooms were built.
    EXPECT_EQ(manager_->resourceCount(), 1u);

    const DungeonRoomStateModel& hall = *game->currentRoomState;
    const GameObjectType expected[] = {
        GAME_OBJECT_TYPE_ENEMY,        GAME_OBJECT_TYPE_ENEMY,
        GAME_OBJECT_TYPE_HEAL_POWERUP, GAME_OBJECT_TYPE_DUNGEON_KEY,
        GAME_OBJECT_TYPE_DUNGEON_DOOR, GAME_OBJECT_TYPE_RANK_UP_POWERUP,
        GAME_OBJECT_TYPE_STAIRCASE,    GAME_OBJECT_TYPE_ROOM_EXIT,
        GAME_OBJECT_TYPE_ROOM_EXIT,    GAME_OBJECT_TYPE_ROOM_EXIT,
        GAME_OBJECT_TYPE_ROOM_EXIT,    GAME_OBJECT_TYPE_PLAYER};
    ASSERT_EQ(hall.objectCount(), std::size(expected));
    for (size_t index = 0; index < hall.objectCount(); index++) {
        EXPECT_EQ(hall.objectAtIndex(index)->type, expected[index]) << index;
        EXPECT_EQ(hall.objectAtIndex(index)->roomState, &hall) << index;
    }
    auto enemies = objectsOf<EnemyModel>(hall, GAME_OBJECT_TYPE_ENEMY);
    EXPECT_EQ(enemies[0]->enemyType, ENEMY_TYPE_BERSERKER);
    EXPECT_EQ(enemies[1]->enemyType, ENEMY_TYPE_RANGER);
    EXPECT_EQ(enemies[1]->rank, 2);
    EXPECT_EQ(enemies[0]->inventory->itemCount(), 2u);
    EXPECT_EQ(enemies[0]->patrolRoute.size(), 2u);
    auto exits = objectsOf<RoomExitModel>(hall, GAME_OBJECT_TYPE_ROOM_EXIT);
    EXPECT_EQ(exits[0]->name, Atom::fromString("hall_east"));
    EXPECT_EQ(exits[3]->name, Atom::fromString("hall_lost"));
    EXPECT_EQ(objectsOf<HealPowerupModel>(hall, GAME_OBJECT_TYPE_HEAL_POWERUP)[0]->rank, 2);

    ASSERT_NE(game->player, nullptr);
    EXPECT_EQ(hall.objectAtIndex(hall.objectCount() - 1), game->player);
    EXPECT_EQ(game->player->position, (Vector2f{1.5f, 3.5f}));
    EXPECT_EQ(game->player->facing, CompassDirection::EAST);
    // The saved room is the room without the player.
    ASSERT_NE(game->savedRoomState, nullptr);
    // The hall holds twelve objects, so eleven are expected here; the player is kept apart in
    // savedPlayer.
    EXPECT_EQ(game->savedRoomState->objectCount(), hall.objectCount() - 1);
    ASSERT_NE(game->savedPlayer, nullptr);
    EXPECT_EQ(game->savedPlayer->position, game->player->position);

    // The other rooms hold no player.
    EXPECT_TRUE(objectsOf(*game->roomStates[1], GAME_OBJECT_TYPE_PLAYER).empty());
    EXPECT_EQ(game->roomStates[2]->objectCount(), 3u);
}

TEST_F(GameState, PlaysTheChosenClassAndABerserkerForUnknownNumbers) {
    // Numbers 5 and -1 lie just outside the range 0 to 4 on either side, and both fall back to the
    // berserker.
    const std::pair<int32_t, PlayerClass> cases[] = {
        {0, PLAYER_CLASS_BERSERKER}, {1, PLAYER_CLASS_RANGER},    {2, PLAYER_CLASS_SPY},
        {3, PLAYER_CLASS_DUELIST},   {4, PLAYER_CLASS_SPEEDSTER}, {5, PLAYER_CLASS_BERSERKER},
        {-1, PLAYER_CLASS_BERSERKER}};
    for (auto [number, playerClass] : cases) {
        auto game = newGame(number);
        ASSERT_NE(game->player, nullptr);
        EXPECT_EQ(game->player->playerClass, playerClass) << number;
        EXPECT_EQ(game->savedPlayer->playerClass, playerClass) << number;
    }
}

TEST_F(GameState, AMissingStartRoomLeavesAGameThatCannotBePlayed) {
    // A copy, so that the wrong start room does not leak into the model shared through the
    // manager.
    DungeonModel broken = *dungeon_;
    broken.startRoom = Atom::fromString("attic");
    testing::internal::CaptureStderr();
    auto game = GameStateModel::create(broken, PLAYER_CLASS_RANGER, *manager_);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Error: Dungeon specifies starting room ID \"attic\", which doesn't "
                          "exist\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(game->roomStates.size(), 3u);
    EXPECT_EQ(game->currentRoomState, nullptr);
    EXPECT_EQ(game->player, nullptr);
    GameStateController controller(game.get());
    // There is no current room and no player now, and both update and restartRoom have to get by
    // without them.
    controller.update();
    EXPECT_TRUE(controller.atRest());
    game->restartRoom();
    EXPECT_EQ(game->player, nullptr);
}

TEST_F(GameState, ReturningFindsTheDeadGoneThePickupsTakenAndTheLivingBackAtTheirStart) {
    auto game = newGame();
    DungeonRoomStateModel* hall = game->currentRoomState;
    auto enemies = objectsOf<EnemyModel>(*hall, GAME_OBJECT_TYPE_ENEMY);
    EnemyModel* berserker = enemies[0];
    EnemyModel* ranger = enemies[1];

    // The berserker dies (leaving its loot), the ranger is hurt and pushed away from its post.
    berserker->takeDamage(berserker->health, CompassDirection::EAST);
    ranger->takeDamage(1, CompassDirection::WEST);
    ranger->lastPosition = ranger->position = Vector2f{4.5f, 4.5f};
    ranger->facing = CompassDirection::WEST;
    // The player takes the key lying in the hall.
    DungeonKeyModel* key = objectsOf<DungeonKeyModel>(*hall, GAME_OBJECT_TYPE_DUNGEON_KEY)[0];
    // The player starts one tile above the key and drifts down onto it. The same 30 steps also
    // clear the dead berserker out of the room.
    game->player->lastPosition = game->player->position =
        Vector2f{key->position.x, key->position.y + 1.0f};
    game->player->velocity = Vector2f{0.0f, -0.04f};
    step(30);
    ASSERT_NE(game->player, nullptr);
    ASSERT_TRUE(game->player->inventory->hasKey(1));
    EXPECT_EQ(objectsOf(*hall, GAME_OBJECT_TYPE_ENEMY).size(), 1u);
    size_t keysLeft = objectsOf(*hall, GAME_OBJECT_TYPE_DUNGEON_KEY).size();
    size_t healsLeft = objectsOf(*hall, GAME_OBJECT_TYPE_HEAL_POWERUP).size();
    size_t objectsLeft = hall->objectCount();

    walkThrough(*game, "hall_east", right());
    ASSERT_EQ(game->currentRoomState->name, Atom::fromString("cellar"));
    EXPECT_EQ(log_.roomChanged, 1);
    // The player is the one object that moved out; the hall itself stays in memory with its
    // objects while the cellar is played.
    EXPECT_EQ(hall->objectCount(), objectsLeft - 1);
    EXPECT_TRUE(objectsOf(*hall, GAME_OBJECT_TYPE_PLAYER).empty());
    EXPECT_EQ(game->player->position, (Vector2f{2.5f, 2.5f}));
    EXPECT_EQ(game->player->lastPosition, (Vector2f{2.5f, 2.5f}));
    EXPECT_EQ(game->player->roomState, game->currentRoomState);

    // The way back is beside the arrival point; the player walks about the cellar first.
    EXPECT_EQ(game->player->arrivalExit, Atom::fromString("cellar_west"));
    // While arrivalExit names an exit, that exit stops the player like a wall, so without clearing
    // it the walk back would not change rooms.
    game->player->arrivalExit = Atom();
    walkThrough(*game, "cellar_west", up());
    ASSERT_EQ(game->currentRoomState, hall);
    EXPECT_EQ(log_.roomChanged, 2);
    EXPECT_EQ(game->player->position, (Vector2f{8.5f, 2.5f}));
    EXPECT_EQ(objectsOf(*hall, GAME_OBJECT_TYPE_DUNGEON_KEY).size(), keysLeft);
    EXPECT_EQ(objectsOf(*hall, GAME_OBJECT_TYPE_HEAL_POWERUP).size(), healsLeft);
    ASSERT_EQ(objectsOf(*hall, GAME_OBJECT_TYPE_ENEMY).size(), 1u);
    // The same object as before: survivors are reset in place, not rebuilt, so pointers to them
    // stay good across a room change.
    EXPECT_EQ(objectsOf(*hall, GAME_OBJECT_TYPE_ENEMY)[0], ranger);
    EXPECT_EQ(ranger->position, ranger->startPosition);
    EXPECT_EQ(ranger->facing, CompassDirection::SOUTH);
    EXPECT_EQ(ranger->health, ranger->maxHealth);
    EXPECT_EQ(hall->objectAtIndex(hall->objectCount() - 1), game->player);
}

TEST_F(GameState, DyingAndRestartingRestoresTheRoomAndThePlayerAsTheyEntered) {
    auto game = newGame();
    uint64_t atStart = hashWithoutPlayer(*game->currentRoomState);
    // Plain values are copied because game->player becomes null after the death.
    const Vector2f enteredAt = game->player->position;
    const CompassDirection enteredFacing = game->player->facing;
    const int32_t enteredHealth = game->player->health;

    // First in the start room: play a while, then die.
    game->player->startMovingRight();
    game->player->startMovingUp();
    step(40);
    ASSERT_NE(game->player, nullptr);
    game->player->takeDamage(game->player->health, CompassDirection::NORTH);
    // The event fires inside takeDamage, while the player object is removed by the next step, so
    // code that reacts to the event still finds the player in the room.
    EXPECT_EQ(log_.died, 1);
    step();
    EXPECT_EQ(game->player, nullptr);
    EXPECT_TRUE(objectsOf(*game->currentRoomState, GAME_OBJECT_TYPE_PLAYER).empty());
    step(20);

    // The second pass restarts with no death before it. It shows that the first restart worked
    // from a copy of the saved state and did not use it up, since ten steps of play lie between.
    for (int restart = 1; restart <= 2; restart++) {
        game->restartRoom();
        EXPECT_EQ(log_.roomChanged, restart);
        ASSERT_NE(game->player, nullptr);
        EXPECT_EQ(game->currentRoomState, game->roomStates[0].get());
        EXPECT_EQ(hashWithoutPlayer(*game->currentRoomState), atStart) << restart;
        EXPECT_EQ(game->player->position, enteredAt);
        EXPECT_EQ(game->player->facing, enteredFacing);
        EXPECT_EQ(game->player->health, enteredHealth);
        EXPECT_EQ(game->player->velocity, (Vector2f{0.0f, 0.0f}));
        EXPECT_EQ(game->currentRoomState->objectAtIndex(game->currentRoomState->objectCount() - 1),
                  game->player);

        step(10);
    }

    // Then in a room entered on the move: the player comes back at rest, with the keys it had.
    walkThrough(*game, "hall_east", right());
    ASSERT_EQ(game->currentRoomState->name, Atom::fromString("cellar"));
    // The player enters in motion, but the state saved for a restart is at rest, as checked below.
    EXPECT_NE(game->player->velocity, (Vector2f{0.0f, 0.0f}));
    game->player->inventory->addItem(INVENTORY_ITEM_KEY, 7);
    int32_t healthOnEntry = game->player->health;
    auto cellarEnemy = objectsOf<EnemyModel>(*game->currentRoomState, GAME_OBJECT_TYPE_ENEMY)[0];
    cellarEnemy->takeDamage(cellarEnemy->health, CompassDirection::NORTH);
    game->player->startMovingDown();
    step(5);
    game->player->takeDamage(healthOnEntry, CompassDirection::SOUTH);
    step();
    EXPECT_EQ(log_.died, 2);
    game->restartRoom();
    ASSERT_NE(game->player, nullptr);
    EXPECT_EQ(game->player->position, (Vector2f{2.5f, 2.5f}));
    EXPECT_EQ(game->player->velocity, (Vector2f{0.0f, 0.0f}));
    // The held direction is dropped too: a restart begins with no input, and directions have to be
    // pressed anew.
    EXPECT_EQ(game->player->moveX, 0);
    EXPECT_EQ(game->player->moveY, 0);
    EXPECT_EQ(game->player->health, healthOnEntry);
    EXPECT_FALSE(game->player->inventory->hasKey(7));
    EXPECT_EQ(game->player->roomState, game->currentRoomState);
    EXPECT_EQ(game->currentRoomState, game->roomStates[1].get());
    auto enemies = objectsOf<EnemyModel>(*game->currentRoomState, GAME_OBJECT_TYPE_ENEMY);
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(enemies[0]->health, enemies[0]->maxHealth);
    EXPECT_TRUE(objectsOf(*game->currentRoomState, GAME_OBJECT_TYPE_DUNGEON_KEY).empty());
}

TEST_F(GameState, AnExitIntoTheCurrentRoomResetsItsEnemies) {
    auto game = newGame();
    DungeonRoomStateModel* hall = game->currentRoomState;
    auto enemies = objectsOf<EnemyModel>(*hall, GAME_OBJECT_TYPE_ENEMY);
    for (EnemyModel* enemy : enemies) {
        enemy->takeDamage(1, CompassDirection::NORTHEAST);
        enemy->lastPosition = enemy->position = Vector2f{5.5f, 3.5f};
    }
    walkThrough(*game, "hall_loop", right());
    EXPECT_EQ(game->currentRoomState, hall);
    EXPECT_EQ(log_.roomChanged, 1);
    EXPECT_EQ(game->player->position, (Vector2f{2.5f, 2.5f}));
    EXPECT_EQ(hall->objectAtIndex(hall->objectCount() - 1), game->player);
    // Leaving and entering touch one list here, so the player has to be taken out before it is
    // added at the end, or it would stand there twice.
    EXPECT_EQ(objectsOf(*hall, GAME_OBJECT_TYPE_PLAYER).size(), 1u);
    for (EnemyModel* enemy : enemies) {
        EXPECT_EQ(enemy->position, enemy->startPosition);
        EXPECT_EQ(enemy->facing, enemy->startFacing);
        EXPECT_EQ(enemy->health, enemy->maxHealth);
    }
    // The entry state is saved anew, so a restart would put the player at this arrival point and
    // not at the dungeon's start.
    EXPECT_EQ(game->savedPlayer->position, (Vector2f{2.5f, 2.5f}));
}

TEST_F(GameState, TwoExitsTouchedInOneStepPerformOnlyTheFirst) {
    auto game = newGame();
    // Across the line between hall_east (below) and hall_loop (above), mostly in hall_east.
    walkThrough(*game, "hall_east", right(), 0.4f);
    EXPECT_EQ(game->currentRoomState->name, Atom::fromString("cellar"));
    EXPECT_EQ(log_.roomChanged, 1);
    EXPECT_FALSE(game->pendingExitName);
}

TEST_F(GameState, TheCompletingExitDispatchesCompletionAndLeavesThePlayer) {
    auto game = newGame();
    walkThrough(*game, "hall_east", right());
    ASSERT_EQ(game->currentRoomState->name, Atom::fromString("cellar"));
    walkThrough(*game, "cellar_end", up());
    EXPECT_EQ(log_.complete, 1);
    // Still 1 from entering the cellar: completion is reported in place of a room change.
    EXPECT_EQ(log_.roomChanged, 1);
    EXPECT_EQ(game->currentRoomState->name, Atom::fromString("cellar"));
    ASSERT_NE(game->player, nullptr);
    EXPECT_EQ(game->player->roomState, game->currentRoomState);
}

TEST_F(GameState, ExitsThatLeadNowhereWarnAndKeepThePlayer) {
    const std::pair<const char*, const char*> cases[] = {
        {"hall_nowhere", "Warning: Unable to perform exit \"hall_nowhere\" in room \"hall\"\n"},
        {"hall_lost", "Warning: Unable to find room \"crypt\" for exit \"hall_lost\"\n"},
    };
    for (auto [exit, warning] : cases) {
        auto game = newGame();
        aimAtExit(*game, exit, up());
        testing::internal::CaptureStderr();
        // The capture spans this step alone and is compared whole, so the warning must come
        // exactly once and with nothing else.
        step();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), warning);
        EXPECT_EQ(game->currentRoomIndex, 0u);
        EXPECT_FALSE(game->pendingExitName);
        EXPECT_EQ(game->player->roomState, game->currentRoomState);
        EXPECT_EQ(log_.roomChanged, 0);
    }
}

TEST_F(GameState, ADeadPlayerDoesNotLeaveThroughTheExitItTouched) {
    auto game = newGame();
    aimAtExit(*game, "hall_east", right());
    // The player is dead before the step that would take the exit, so that step has to put the
    // death first and drop the exit.
    game->player->takeDamage(game->player->health, CompassDirection::NORTH);
    step();
    EXPECT_EQ(game->player, nullptr);
    EXPECT_EQ(game->currentRoomIndex, 0u);
    EXPECT_FALSE(game->pendingExitName);
    game->restartRoom();
    ASSERT_NE(game->player, nullptr);
    EXPECT_EQ(game->player->position, (Vector2f{1.5f, 3.5f}));
}

// A sword swing goes with its owner: when the step in which the owner died ends, the swing is
// gone too, wherever it stands in the room's list, and can hurt nobody in the next step.
TEST_F(GameState, ADeadCreaturesSwingEndsWithTheStepThatKilledIt) {
    auto game = newGame();
    DungeonRoomStateModel& room = *game->currentRoomState;
    auto swings = [&] { return objectsOf(room, GAME_OBJECT_TYPE_SWORD_SWING).size(); };

    EnemyBerserkerModel* enemy = nullptr;
    for (EnemyModel* candidate : objectsOf<EnemyModel>(room, GAME_OBJECT_TYPE_ENEMY)) {
        enemy = enemy != nullptr ? enemy : dynamic_cast<EnemyBerserkerModel*>(candidate);
    }
    ASSERT_NE(enemy, nullptr);
    // The swing joins the room at once, within the call and without a step.
    enemy->attack();
    ASSERT_EQ(swings(), 1u);
    enemy->takeDamage(enemy->health, CompassDirection::NORTH);
    step();
    EXPECT_EQ(swings(), 0u) << "the enemy's swing";

    game->player->startAttack();
    ASSERT_EQ(swings(), 1u);
    game->player->takeDamage(game->player->health, CompassDirection::NORTH);
    step();
    EXPECT_EQ(game->player, nullptr);
    EXPECT_EQ(swings(), 0u) << "the player's swing";
}

// A play-through driven by a fixed script of steering and attack inputs, restarting the room
// 180 steps after every death as the gameplay screen does.
uint64_t playScript(GameStateModel& game, GameStateController& controller, int seed) {
    using Input = std::function<void(PlayerModel&)>;
    // Each press is followed at once by its release, so the player holds one thing at a time and
    // for one interval.
    const Input inputs[] = {
        [](PlayerModel& p) { p.startMovingRight(); },
        [](PlayerModel& p) { p.stopMovingRight(); },
        [](PlayerModel& p) { p.startMovingUp(); },
        [](PlayerModel& p) { p.stopMovingUp(); },
        [](PlayerModel& p) { p.startAttack(); },
        [](PlayerModel& p) { p.stopAttack(); },
        [](PlayerModel& p) { p.startMovingDown(); },
        [](PlayerModel& p) { p.stopMovingDown(); },
        [](PlayerModel& p) { p.startSpecialAction(); },
        [](PlayerModel& p) { p.stopSpecialAction(); },
        [](PlayerModel& p) { p.startMovingLeft(); },
        [](PlayerModel& p) { p.stopMovingLeft(); },
    };
    // -1 means that no restart is due.
    int restartIn = -1;
    bool died = false;
    // The handler writes to a local variable and stays registered after the function returns, so
    // the game must not be stepped again afterwards.
    game.eventDispatcher.registerForEvent(
        GAME_STATE_EVENT_PLAYER_DIED,
        [](Atom, void*, void* flag) { return *static_cast<bool*>(flag) = true; }, &died);
    for (int stepIndex = 0; stepIndex < 1500; stepIndex++) {
        // An input comes every 13 + seed steps, beginning with entry number seed. Seed 0 gives
        // entry 0 at step 0, entry 1 at step 13 and entry 0 again at step 156; seed 5 gives entry
        // 5 at step 0 and entry 6 at step 18. An input that falls due while there is no player is
        // skipped, not put off.
        if (game.player != nullptr && stepIndex % (13 + seed) == 0) {
            inputs[(stepIndex / (13 + seed) + seed) % std::size(inputs)](*game.player);
        }
        controller.update();
        if (died) {
            died = false;
            restartIn = 180;
        }
        // The counter goes down after each comparison. Set to 180 on the step of the death, it
        // reads 0 exactly 180 steps later; the restart happens then and the counter falls to -1,
        // which switches it off.
        if (restartIn >= 0 && restartIn-- == 0) {
            game.restartRoom();
        }
    }
    return game.stateHash();
}

TEST_F(GameState, TheSameInputsGiveTheSameGame) {
    for (int32_t playerClass = PLAYER_CLASS_BERSERKER; playerClass <= PLAYER_CLASS_SPEEDSTER;
         playerClass++) {
        uint64_t hashes[2];
        uint64_t initial = 0;
        for (uint64_t& hash : hashes) {
            auto game = newGame(playerClass);
            initial = game->stateHash();
            hash = playScript(*game, *controller_, playerClass);
        }
        EXPECT_EQ(hashes[0], hashes[1]) << playerClass;
        // Guards against a hash that stays the same whatever happens, which would pass the line
        // above.
        EXPECT_NE(hashes[0], initial) << playerClass;
    }
    // Another script leads elsewhere.
    auto first = newGame();
    // Played to the end before the next newGame, which hands controller_ over to the second game.
    uint64_t one = playScript(*first, *controller_, 0);
    auto second = newGame();
    EXPECT_NE(playScript(*second, *controller_, 5), one);
}

TEST_F(GameState, TheHashSeesEveryKindOfChange) {
    auto game = newGame();
    uint64_t base = game->stateHash();
    // The changes reach different corners of the state: a velocity of just 1e-7, an enemy in a
    // room the player is not in, the saved player, a waiting exit and an object missing from a
    // list.
    const std::function<void(GameStateModel&)> changes[] = {
        [](GameStateModel& g) { g.player->velocity.x = 1e-7f; },
        [](GameStateModel& g) { g.player->health -= 1; },
        [](GameStateModel& g) {
            objectsOf<EnemyModel>(*g.roomStates[2], GAME_OBJECT_TYPE_ENEMY)[0]->aiTimer += 1;
        },
        [](GameStateModel& g) { g.savedPlayer->rank = 1; },
        [](GameStateModel& g) { g.pendingExitName = Atom::fromString("hall_east"); },
        [](GameStateModel& g) { g.roomStates[1]->removeObjectAtIndex(0); },
    };
    for (size_t index = 0; index < std::size(changes); index++) {
        auto changed = newGame();
        // Two new games have to hash alike first; without that, a difference below would prove
        // nothing about the change.
        EXPECT_EQ(changed->stateHash(), base) << index;
        changes[index](*changed);
        EXPECT_NE(changed->stateHash(), base) << index;
    }
}

}  // namespace

namespace {

TEST(GameStateOfTheGamesDungeon, EveryRoomIsBuiltAndPlaysQuietly) {
    ScopedWorkingDirectory folder(kGameResources);
    ASSERT_TRUE(folder.changed());
    std::unique_ptr<ResourceManager> manager = makeDungeonResourceManager();
    const char* path = "dungeons/dungeon0/dungeon0.json";
    auto* dungeon = manager->referenceResource<DungeonModel>("dungeon", path);
    ASSERT_NE(dungeon, nullptr);
    // Starts after the dungeon model is loaded, so building the rooms and playing them have to be
    // silent, while loading the model is not covered.
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the game and its controller before stderr is read and before
        // the dungeon they were built from is released.
        auto game = GameStateModel::create(*dungeon, PLAYER_CLASS_DUELIST, *manager);
        EXPECT_EQ(game->roomStates.size(), dungeon->roomCount());
        ASSERT_NE(game->currentRoomState, nullptr);
        EXPECT_EQ(game->currentRoomState->name, dungeon->startRoom);
        GameStateController controller(game.get());
        for (int step = 0; step < 240; step++) {
            controller.update();
        }
        // No input was given in 240 steps, so the start room must not kill a player who stands
        // still.
        EXPECT_NE(game->player, nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    manager->releaseResource("dungeon", path);
}

}  // namespace

namespace {

// Counts room changes and the player's hits, following the player through restarts.
struct ExitWatch : EventLog {
    int hits = 0;
    bool hit(Atom, void*) {
        hits++;
        return false;
    }
};

// Expects a start room that exists, as it uses game->player unchecked. Hits are reported by the
// player's own dispatcher, not the game's, hence the separate registration. The watch has to
// outlive the game, so callers declare it first.
std::unique_ptr<GameStateModel> startCrafted(CraftedDungeon& crafted, ExitWatch& watch) {
    auto game = GameStateModel::create(crafted.dungeon, PLAYER_CLASS_BERSERKER, *crafted.manager);
    watch.watch(*game);
    game->player->eventDispatcher.registerForEvent<&ExitWatch::hit>(PLAYER_EVENT_HIT, &watch);
    return game;
}

}  // namespace

// An enemy's blows knock the player against the exit behind it: whatever the player holds, except
// the direction into the exit, it stays in the room.
TEST(ExitsOnPurpose, KnockbackNeverCarriesThePlayerOutOfTheRoom) {
    // The enemy stands 1.5 tiles to the right of the player's start and faces it, so its blows
    // push left, where the exit fills x from 0 to 1.
    EnemySpawn berserker;
    berserker.type = ENEMY_TYPE_BERSERKER;
    berserker.position = {3.0f, 2.0f};
    berserker.facing = CompassDirection::WEST;
    CraftedDungeon crafted(
        {{"corridor",
          {"##########", "E........#", "E........#", "##########"},
          {berserker},
          {{Atom::fromString("corridor_west"), {0, 1, 1, 3}}}},
         {"outside", {"####", "#..#", "####"}, {}, {}}},
        "corridor", {1.5f, 2.0f}, CompassDirection::EAST,
        {{Atom::fromString("corridor_west"), Atom::fromString("outside"), {1.5f, 1.5f}}});
    // start is the input pressed once the blows are done; null means that nothing is pressed.
    const struct {
        const char* held;
        void (PlayerModel::*start)();
        bool leaves;
    } cases[] = {
        {"nothing", nullptr, false},
        {"right, towards the enemy", &PlayerModel::startMovingRight, false},
        {"up, across the corridor", &PlayerModel::startMovingUp, false},
        {"left, into the exit", &PlayerModel::startMovingLeft, true},
    };
    for (const auto& c : cases) {
        ExitWatch watch;
        auto game = startCrafted(crafted, watch);
        auto controller = GameStateController::create(game.get());
        // Enough health that the blows do not kill the player before the case is decided.
        game->player->health = game->player->maxHealth = 1000;
        // The blows come first; the player's hold starts once it has been knocked against the exit.
        for (int step = 0; step < 600 && watch.hits < 3 && watch.roomChanged == 0; step++) {
            controller->update();
        }
        ASSERT_GE(watch.hits, 3) << c.held;
        EXPECT_EQ(watch.roomChanged, 0) << c.held;
        EXPECT_EQ(game->currentRoomState->name, Atom::fromString("corridor")) << c.held;
        // The exit's right edge is at x = 1, so the player's left edge may come up to it but not
        // past it, apart from 0.001 for rounding.
        EXPECT_GE(game->player->position.x - game->player->radius, 1.0f - 1e-3f) << c.held;
        if (c.start != nullptr) {
            (game->player->*c.start)();
        }
        for (int step = 0; step < 240 && watch.roomChanged == 0; step++) {
            controller->update();
        }
        EXPECT_EQ(watch.roomChanged, c.leaves ? 1 : 0) << c.held;
    }
}

// Stairs up and stairs down at the top of two rooms, each arrival point a tile below the other
// room's stairs, as in the game's armory and cellar landing: holding "up" takes the player down
// once, not back and forth. Stepping off the landing and pressing "up" again takes it back.
TEST(ExitsOnPurpose, HoldingADirectionThroughStairsChangesRoomOnce) {
    // A shaft one tile wide, so the player can only go up or down, with floor from y 1 to y 6.
    const std::vector<std::string> rows = {"#####", "##.##", "##.##", "##.##",
                                           "##.##", "##.##", "#####"};
    // Both rooms share the layout and the arrival point, 1.5 below the stairs' edge at y 5. A
    // player still holding up therefore walks straight at the stairs that lead back.
    CraftedDungeon crafted(
        {{"upper", rows, {}, {{Atom::fromString("upper_stairs"), {2, 3, 5, 6}}}},
         {"lower", rows, {}, {{Atom::fromString("lower_stairs"), {2, 3, 5, 6}}}}},
        "upper", {2.5f, 3.5f}, CompassDirection::NORTH,
        {{Atom::fromString("upper_stairs"), Atom::fromString("lower"), {2.5f, 3.5f}},
         {Atom::fromString("lower_stairs"), Atom::fromString("upper"), {2.5f, 3.5f}}});
    ExitWatch watch;
    auto game = startCrafted(crafted, watch);
    auto controller = GameStateController::create(game.get());
    game->player->startMovingUp();
    for (int step = 0; step < 240; step++) {
        controller->update();
    }
    EXPECT_EQ(watch.roomChanged, 1);
    EXPECT_EQ(game->currentRoomState->name, Atom::fromString("lower"));
    // Held against the stairs it came by, which stop it as a wall.
    EXPECT_NEAR(game->player->position.y + game->player->radius, 5.0f, 1e-3f);
    EXPECT_EQ(game->player->arrivalExit, Atom::fromString("lower_stairs"));

    // A restart puts the player back on the arrival point with the same way back ahead.
    game->restartRoom();
    game->player->startMovingUp();
    // Up is held again for 120 steps and the room stays the same, so the restart has to bring back
    // arrivalExit along with the position.
    for (int step = 0; step < 120; step++) {
        controller->update();
    }
    EXPECT_EQ(game->currentRoomState->name, Atom::fromString("lower"));

    game->player->stopMovingUp();
    game->player->startMovingDown();
    for (int step = 0; step < 60; step++) {
        controller->update();
    }
    // Walking away from the stairs wipes the mark, and from then on they count as an ordinary exit
    // again.
    EXPECT_FALSE(game->player->arrivalExit);
    game->player->stopMovingDown();
    game->player->startMovingUp();
    // Stops on arrival in the upper room; 240 steps are the limit, so a failure ends in the check
    // below and not in an endless loop.
    for (int step = 0; step < 240 && game->currentRoomState->name != Atom::fromString("upper");
         step++) {
        controller->update();
    }
    EXPECT_EQ(game->currentRoomState->name, Atom::fromString("upper"));
}
