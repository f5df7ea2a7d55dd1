/*
 * Checks how the player takes damage, is thrown back, collects things, opens doors, leaves through
 * exits and is copied, along with the shapes of the objects it meets. Some tests call the player's
 * methods directly with objects that were never added to the room, which isolates a single rule.
 * Others add objects to a small walled room and step it until the player has run into them, so
 * that movement and collision take part too. Events are gathered in a log or through a callback
 * and compared with the exact list expected, so an extra event fails as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/GameStateHasher.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/PlayerBerserkerModel.h"
#include "game/model/PlayerDuelistModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/PlayerRangerModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/StaircaseModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/PlayerEventLog.h"
#include "tests/game/model/TestRoom.h"

namespace {

// The height of 3 is the middle of the rooms that are 6 high. Objects placed at that height lie
// straight in the way of a player running right.
constexpr Vector2f kStart{2.5f, 3.0f};

// Compares addresses only and never reads through the pointer, so it may be asked about an object
// that the room has already removed and destroyed.
bool inRoom(const DungeonRoomStateModel& room, const GameObjectModel* object) {
    return std::any_of(room.objects.begin(), room.objects.end(),
                       [object](const auto& entry) { return entry.get() == object; });
}

// Steps the room with the player running right until it has passed x (or 300 steps).
void runRightTo(DungeonRoomStateModel& room, PlayerModel& player, float x) {
    // The player is left running when this returns, so a later call simply carries on. The step
    // limit is what ends a run against a door that stays shut, where x is never reached.
    player.startMovingRight();
    for (int step = 0; step < 300 && player.position.x < x; ++step) {
        stepRoom(room);
    }
}

TEST(PlayerModel, TakingDamageHurtsProtectsAndKillsAtZero) {
    struct Case {
        int32_t damage;
        int32_t health;
        Atom event;
        bool dead;
    };
    // The player starts with 20 health. A blow of exactly 20 already kills, and a larger one takes
    // health below zero: 20 - 25 = -5.
    const Case cases[] = {
        {5, 15, PLAYER_EVENT_HIT, false},
        {19, 1, PLAYER_EVENT_HIT, false},
        {20, 0, PLAYER_EVENT_DEATH, true},
        {25, -5, PLAYER_EVENT_DEATH, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh room and player, since damage and protection would otherwise
        // carry over.
        auto room = makeWalledRoom(8, 6);
        PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
        Glider* enemy =
            addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{5.0f, 3.0f}, Vector2f{});
        PlayerEventLog log(*player);
        player->takeDamage(c.damage, CompassDirection::WEST);
        EXPECT_EQ(player->health, c.health) << c.damage;
        // The protection timer is set even by the blow that kills.
        EXPECT_EQ(player->invulnerableTimer, 20) << c.damage;
        EXPECT_EQ(player->markedForRemoval, c.dead) << c.damage;
        // There is exactly one event: a deadly blow reports the death instead of a hit, not as
        // well. Its value is the whole damage, 25 in the last case, although only 20 health was
        // left.
        EXPECT_EQ(log.entries,
                  (std::vector<PlayerEventLog::Entry>{{c.event, c.damage, {}, player}}));
        // A dead player meets nothing any more; a live one still meets enemies.
        EXPECT_EQ(player->wouldCollide(*enemy), !c.dead) << c.damage;
    }
}

TEST(PlayerModel, WhatThePlayerMeets) {
    auto room = makeWalledRoom(8, 6);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
    Glider* enemy = addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{5.0f, 3.0f}, Vector2f{});
    Glider* bare = addTo<Glider>(*room, GAME_OBJECT_TYPE_NONE, Vector2f{5.0f, 4.0f}, Vector2f{});
    // These objects live on the stack and are not added to the room. That is enough here, as
    // wouldCollide is only asked a question and no step is run.
    SwordSwingModel enemySwing(room.get(), enemy, true, 1, 20, 0.1f, 0.5f, 2.0f, 0.5f);
    SwordSwingModel ownSwing(room.get(), player, false, 1, 20, 0.1f, 0.5f, 2.0f, 0.5f);
    ProjectileModel enemyShot(room.get(), true, 1, {5, 3}, {-1, 0}, 0.1f, 5, 0.1f);
    ProjectileModel ownShot(room.get(), false, 1, {3, 3}, {1, 0}, 0.1f, 5, 0.1f);
    DungeonDoorModel door(room.get(), 0, {4, 5, 1, 5});
    DungeonKeyModel key(room.get(), 0, {4, 4});
    HealPowerupModel apple(room.get(), 0, {4, 4});
    RankUpPowerupModel gem(room.get(), {4, 4});
    StaircaseModel stairs(room.get(), true, {4, 4});
    RoomExitModel exit(room.get(), Atom::fromString("north"), {1, 7, 5, 6});

    // The four flags are the expected answers in four states of the player, each tried alone. Only
    // a few things depend on them: protection shuts out enemy swings and shots, the highest rank
    // shuts out gems, and an exit already touched shuts out further exits.
    struct Case {
        const char* name;
        const GameObjectModel* other;
        bool fresh;         // a player just created
        bool invulnerable;  // right after a hit
        bool highestRank;   // after two rank-ups
        bool exited;        // after touching an exit in this step
    };
    const Case cases[] = {
        {"enemy", enemy, true, true, true, true},
        {"bare object", bare, false, false, false, false},
        {"enemy swing", &enemySwing, true, false, true, true},
        {"own swing", &ownSwing, false, false, false, false},
        {"enemy shot", &enemyShot, true, false, true, true},
        {"own shot", &ownShot, false, false, false, false},
        {"door", &door, true, true, true, true},
        {"key", &key, true, true, true, true},
        {"apple", &apple, true, true, true, true},
        {"rank-up gem", &gem, true, true, false, true},
        {"staircase", &stairs, false, false, false, false},
        {"exit", &exit, true, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(player->wouldCollide(*c.other), c.fresh) << c.name;
        // Each state is undone before the next is set, so that an answer depends on one change
        // only and the next case starts from a fresh player.
        player->invulnerableTimer = 20;
        EXPECT_EQ(player->wouldCollide(*c.other), c.invulnerable) << c.name;
        player->invulnerableTimer = 0;
        player->rank = 2;
        EXPECT_EQ(player->wouldCollide(*c.other), c.highestRank) << c.name;
        player->rank = 0;
        player->exited = true;
        EXPECT_EQ(player->wouldCollide(*c.other), c.exited) << c.name;
        player->exited = false;
    }
}

TEST(PlayerModel, InvulnerabilityLastsTwentySteps) {
    auto room = makeWalledRoom(8, 6);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
    Glider* enemy = addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{5.0f, 3.0f}, Vector2f{});
    SwordSwingModel swing(room.get(), enemy, true, 1, 100, 0.1f, 0.5f, 2.0f, 0.5f);
    player->takeDamage(1, CompassDirection::EAST);
    // The hit sets the timer to 20 and each update takes one off. The checks come before the
    // update, so the round for step 20 still sees 1 left, and only after it is the player
    // vulnerable and at rest again.
    for (int step = 1; step <= 20; ++step) {
        EXPECT_FALSE(player->wouldCollide(swing)) << step;
        EXPECT_FALSE(player->atRest()) << step;
        player->update();
    }
    EXPECT_TRUE(player->wouldCollide(swing));
    EXPECT_TRUE(player->atRest());
}

TEST(PlayerModel, EnemySwingsAndShotsSetTheVelocityAndHurt) {
    auto room = makeWalledRoom(8, 6);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
    Glider* enemy = addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{5.0f, 3.0f}, Vector2f{});
    PlayerEventLog log(*player);

    SwordSwingModel swing(room.get(), enemy, true, 3, 20, 0.25f, 0.5f, 2.0f, 0.5f);
    // Gives the player some speed first, to show that a blow replaces the velocity and does not
    // add to it: the result is -0.25 and 0, not -0.22 and 0.02.
    player->velocity = {0.03f, 0.02f};
    player->collision(&swing, {0.0f, 0.0f, {-1.0f, 0.0f}}, 1.0f);
    EXPECT_EQ(player->velocity, (Vector2f{-0.25f, 0.0f}));
    EXPECT_EQ(player->health, 17);

    // Ends the protection from the swing, so that the second blow meets a vulnerable player.
    player->invulnerableTimer = 0;
    ProjectileModel shot(room.get(), true, 2, {5, 3}, {0.0f, -1.0f}, 0.1f, 5.0f, 0.125f);
    player->collision(&shot, {0.0f, 0.0f, {0.0f, 1.0f}}, 1.0f);
    // The shot throws the player along its own flight, down at 0.125, although the direction
    // passed to the collision points up.
    EXPECT_EQ(player->velocity, (Vector2f{0.0f, -0.125f}));
    EXPECT_EQ(player->health, 15);
    EXPECT_EQ(log.entries, (std::vector<PlayerEventLog::Entry>{{PLAYER_EVENT_HIT, 3, {}, player},
                                                               {PLAYER_EVENT_HIT, 2, {}, player}}));
}

TEST(PlayerModel, HitsAndDeathsSayWhichEnemyDealtTheBlowWithoutTouchingTheStateHash) {
    auto room = makeWalledRoom(8, 6);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
    EnemyBerserkerModel* berserker =
        addTo<EnemyBerserkerModel>(*room, 1, CompassDirection::WEST, Vector2f{5.0f, 3.0f},
                                   std::span<const InventoryItem>{}, std::span<const Vector2f>{});
    std::vector<PlayerEventData> blows;
    // Copies the event data inside the callback, since it is valid only during the dispatch. The
    // plain log is not used here because it does not keep the attacker.
    auto record = [](Atom, void* data, void* context) {
        static_cast<std::vector<PlayerEventData>*>(context)->push_back(
            *static_cast<PlayerEventData*>(data));
        return false;
    };
    player->eventDispatcher.registerForEvent(PLAYER_EVENT_HIT, record, &blows);
    player->eventDispatcher.registerForEvent(PLAYER_EVENT_DEATH, record, &blows);

    // The swing knows its enemy, so type and rank are expected to come from the berserker itself.
    // The shot below carries them in its shooter field, which the test fills by hand.
    SwordSwingModel swing(room.get(), berserker, true, 3, 20, 0.25f, 0.5f, 2.0f, 0.5f);
    player->collision(&swing, {0.0f, 0.0f, {-1.0f, 0.0f}}, 1.0f);
    player->invulnerableTimer = 0;
    // The swing leaves 17 health, so 100 damage is sure to kill. One blow thus covers the hit
    // event and the other the death event.
    ProjectileModel shot(room.get(), true, 100, {5, 3}, {0.0f, -1.0f}, 0.1f, 5.0f, 0.125f);
    shot.shooter = {ENEMY_TYPE_RANGER, 2, true};
    player->collision(&shot, {0.0f, 0.0f, {0.0f, 1.0f}}, 1.0f);
    ASSERT_EQ(blows.size(), 2u);
    EXPECT_EQ(blows[0].attacker.enemyType, ENEMY_TYPE_BERSERKER);
    EXPECT_EQ(blows[0].attacker.rank, 1);
    EXPECT_FALSE(blows[0].attacker.shot);
    EXPECT_EQ(blows[1].attacker.enemyType, ENEMY_TYPE_RANGER);
    EXPECT_EQ(blows[1].attacker.rank, 2);
    EXPECT_TRUE(blows[1].attacker.shot);
    EXPECT_TRUE(player->markedForRemoval);

    // Who fired a shot is no part of the game's state.
    GameStateHasher plain, marked;
    // Built with the same arguments as the shot above but without a shooter, so equal hashes show
    // that the shooter is left out. Were it included, noting who fired would change the hash of an
    // otherwise equal game.
    ProjectileModel unmarked(room.get(), true, 100, {5, 3}, {0.0f, -1.0f}, 0.1f, 5.0f, 0.125f);
    plain.addObject(unmarked, room.get());
    marked.addObject(shot, room.get());
    EXPECT_EQ(plain.hash(), marked.hash());
}

TEST(PlayerModel, EachClassSaysWhatItsSpecialIsDoing) {
    auto room = makeWalledRoom(8, 6);
    using State = PlayerModel::SpecialState;
    PlayerBerserkerModel berserker(room.get(), CompassDirection::EAST, kStart);
    PlayerRangerModel ranger(room.get(), CompassDirection::EAST, kStart);
    PlayerSpyModel spy(room.get(), CompassDirection::EAST, kStart);
    PlayerDuelistModel duelist(room.get(), CompassDirection::EAST, kStart);
    PlayerSpeedsterModel speedster(room.get(), CompassDirection::EAST, kStart);
    struct Case {
        const char* name;
        PlayerModel* player;
        std::function<void()> state;
        State expected;
        float recovered;
    };
    // The state functions run in table order on the same five players, and their effects add up.
    // The exposed spy is the one hidden in the case before, and the resting speedster is the one
    // that was dashing, so the order of the rows matters.
    const Case cases[] = {
        {"berserker", &berserker, [] {}, State::NONE, 1.0f},
        {"ranger", &ranger, [] {}, State::READY, 1.0f},
        {"ranger locked", &ranger, [&] { ranger.startSpecialAction(); }, State::ACTIVE, 1.0f},
        {"spy", &spy, [] {}, State::READY, 1.0f},
        {"spy hidden", &spy, [&] { spy.startSpecialAction(); }, State::ACTIVE, 1.0f},
        {"spy exposed", &spy,
         [&] {
             spy.exitStealth();
             // With a quarter of the exposed time still to go, three quarters are recovered: 1 -
             // 1/4 = 0.75.
             spy.exposedTimer = PlayerSpyModel::EXPOSED_STEPS / 4;
         },
         State::RECOVERING, 0.75f},
        {"duelist", &duelist, [] {}, State::READY, 1.0f},
        {"duelist blocking", &duelist, [&] { duelist.startSpecialAction(); }, State::ACTIVE, 1.0f},
        {"speedster", &speedster, [] {}, State::READY, 1.0f},
        {"speedster dashing", &speedster, [&] { speedster.startAttack(); }, State::ACTIVE, 1.0f},
        {"speedster resting", &speedster,
         [&] {
             // No dash damage while the attack timer still runs means that the dash is over and
             // the speedster is resting. Half the cooldown of rank 0 remains, which gives 0.5.
             speedster.dashDamage = 0;
             speedster.attackTimer = PlayerSpeedsterModel::DASH_COOLDOWNS[0] / 2;
         },
         State::RECOVERING, 0.5f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.state();
        const PlayerModel::SpecialStatus status = test.player->specialStatus();
        EXPECT_EQ(status.state, test.expected);
        EXPECT_FLOAT_EQ(status.recovered, test.recovered);
    }
}

TEST(PlayerModel, ASecondShotPassesThroughTheProtectedPlayer) {
    auto room = makeWalledRoom(12, 6);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, Vector2f{6.0f, 3.0f});
    // Two enemy shots flying left, one behind the other.
    ProjectileModel* first = addTo<ProjectileModel>(*room, true, 4, Vector2f{7.5f, 3.0f},
                                                    Vector2f{-1.0f, 0.0f}, 0.25f, 20.0f, 0.0625f);
    ProjectileModel* second = addTo<ProjectileModel>(*room, true, 4, Vector2f{8.5f, 3.0f},
                                                     Vector2f{-1.0f, 0.0f}, 0.25f, 20.0f, 0.0625f);
    PlayerEventLog log(*player);
    // Steps until the first shot reports its hit; the player stands still in its path.
    while (log.entries.empty()) {
        stepRoom(*room);
    }
    EXPECT_EQ(log.entries, (std::vector<PlayerEventLog::Entry>{{PLAYER_EVENT_HIT, 4, {}, player}}));
    EXPECT_EQ(player->health, 16);
    EXPECT_EQ(player->velocity, (Vector2f{-0.0625f, 0.0f}));  // thrown back along the shot
    EXPECT_FALSE(inRoom(*room, first));
    // The second shot flies 1 behind the first at 0.25 a step, so it arrives about 4 steps later,
    // well within the 20 steps of protection. In 12 steps it covers 3, enough to come out on the
    // far side.
    for (int step = 0; step < 12; ++step) {
        stepRoom(*room);
    }
    EXPECT_EQ(log.entries.size(), 1u);
    EXPECT_TRUE(inRoom(*room, second));
    EXPECT_LT(second->position.x, player->position.x - 1.0f);  // it flew through
}

TEST(PlayerModel, ApplesHealUpToTheLimitAndReportTheirFullAmount) {
    struct Case {
        int32_t size;
        int32_t healthBefore;
        int32_t healthAfter;
        int32_t amount;
        float radius;
    };
    // Sizes outside 0 to 2 count as the smallest apple, as the rows for 7 and -1 show. Healing
    // stops at 20, so 12 + 20 gives 20, yet the event still reports the full 20. An apple is used
    // up even by a player in full health.
    const Case cases[] = {
        {0, 10, 15, 5, 0.1875f},   {1, 8, 18, 10, 0.28125f}, {2, 12, 20, 20, 0.34375f},
        {1, 19, 20, 10, 0.28125f}, {7, 20, 20, 5, 0.1875f},  {-1, 1, 6, 5, 0.1875f},
    };
    for (const Case& c : cases) {
        auto room = makeWalledRoom(10, 6);
        PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
        HealPowerupModel* apple = addTo<HealPowerupModel>(*room, c.size, Vector2f{5.0f, 3.0f});
        EXPECT_EQ(apple->amount, c.amount) << c.size;
        EXPECT_EQ(apple->radius, c.radius) << c.size;
        player->health = c.healthBefore;
        PlayerEventLog log(*player);
        // The apple lies at x = 5, so a run to 6 is sure to pass over it.
        runRightTo(*room, *player, 6.0f);
        EXPECT_FALSE(inRoom(*room, apple)) << c.size;
        EXPECT_EQ(player->health, c.healthAfter) << c.size;
        EXPECT_EQ(log.entries,
                  (std::vector<PlayerEventLog::Entry>{{PLAYER_EVENT_HEALED, c.amount, {}, player}}))
            << c.size;
    }
}

TEST(PlayerModel, RankUpsRaiseTheLimitTwiceAndTheThirdGemStays) {
    auto room = makeWalledRoom(12, 6);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
    // The gems lie one after another in the player's path, so they are met one at a time and in
    // this order.
    RankUpPowerupModel* gems[] = {
        addTo<RankUpPowerupModel>(*room, Vector2f{4.5f, 3.0f}),
        addTo<RankUpPowerupModel>(*room, Vector2f{6.5f, 3.0f}),
        addTo<RankUpPowerupModel>(*room, Vector2f{8.5f, 3.0f}),
    };
    player->health = 15;
    PlayerEventLog log(*player);
    std::vector<int32_t> limits;
    // Reads the limit during the event and not afterwards, which shows that it has already been
    // raised when listeners are told.
    player->eventDispatcher.registerForEvent(
        PLAYER_EVENT_RANK_UP,
        [](Atom, void* data, void* context) {
            static_cast<std::vector<int32_t>*>(context)->push_back(
                static_cast<PlayerModel*>(data)->maxHealth);
            return false;
        },
        &limits);
    runRightTo(*room, *player, 10.0f);
    EXPECT_EQ(limits, (std::vector<int32_t>{30, 45}));
    EXPECT_EQ(player->rank, 2);
    EXPECT_EQ(player->maxHealth, 45);
    // Each rank-up heals by as much as the limit grows: 10 from 20 to 30, then 15 from 30 to 45.
    // Starting from 15 health this gives 40, still short of the new limit.
    EXPECT_EQ(player->health, 15 + 10 + 15);
    EXPECT_EQ(log.events(), (std::vector<Atom>{PLAYER_EVENT_RANK_UP, PLAYER_EVENT_RANK_UP}));
    EXPECT_FALSE(inRoom(*room, gems[0]));
    EXPECT_FALSE(inRoom(*room, gems[1]));
    EXPECT_TRUE(inRoom(*room, gems[2]));
    EXPECT_GT(player->position.x, 9.0f);  // it walked straight through the third gem
}

TEST(PlayerModel, KeysAreCollectedAndADoorUsesUpExactlyOneMatchingKey) {
    auto room = makeWalledRoom(12, 6);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
    // A key with another number comes first in the inventory, so a door that took simply the first
    // key would be caught.
    player->inventory->addItem(INVENTORY_ITEM_KEY, 1);
    DungeonKeyModel* key = addTo<DungeonKeyModel>(*room, 2, Vector2f{4.5f, 3.0f});
    DungeonKeyModel* spare = addTo<DungeonKeyModel>(*room, 2, Vector2f{5.5f, 3.0f});
    DungeonDoorModel* door = addTo<DungeonDoorModel>(*room, 2, Rect4f{8, 9, 1, 5});
    PlayerEventLog log(*player);
    log.watch(*door);

    // Stops short of the door at x = 8, so that the inventory can be checked between collecting
    // and unlocking.
    runRightTo(*room, *player, 7.0f);
    EXPECT_FALSE(inRoom(*room, key));
    EXPECT_FALSE(inRoom(*room, spare));
    EXPECT_EQ(player->inventory->items,
              (std::vector<InventoryItem>{
                  {INVENTORY_ITEM_KEY, 1}, {INVENTORY_ITEM_KEY, 2}, {INVENTORY_ITEM_KEY, 2}}));
    runRightTo(*room, *player, 10.0f);
    EXPECT_FALSE(inRoom(*room, door));
    // Both keys numbered 2 fitted, but only one is gone, and the key numbered 1 is untouched.
    EXPECT_EQ(player->inventory->items,
              (std::vector<InventoryItem>{{INVENTORY_ITEM_KEY, 1}, {INVENTORY_ITEM_KEY, 2}}));
    EXPECT_EQ(log.entries, (std::vector<PlayerEventLog::Entry>{
                               {PLAYER_EVENT_GOT_KEY, 2, {}, player},
                               {PLAYER_EVENT_GOT_KEY, 2, {}, player},
                               {DUNGEON_DOOR_EVENT_UNLOCKED, 0, {}, door},
                           }));
}

TEST(PlayerModel, ADoorWithoutItsKeyBlocks) {
    auto room = makeWalledRoom(12, 6);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, kStart);
    player->inventory->addItem(INVENTORY_ITEM_KEY, 1);
    // This item has the door's number 3 but is no key, so the door must compare the kind of item
    // as well as the number.
    player->inventory->addItem(INVENTORY_ITEM_HEAL_POWERUP, 3);
    DungeonDoorModel* door = addTo<DungeonDoorModel>(*room, 3, Rect4f{5, 6, 1, 5});
    PlayerEventLog log(*player);
    log.watch(*door);
    runRightTo(*room, *player, 7.0f);
    EXPECT_TRUE(inRoom(*room, door));
    // The player comes to rest with its edge against the door's left side at 5. The run goes on
    // for its full 300 steps, so this also shows that pushing does not get it through.
    EXPECT_NEAR(player->position.x, 5.0f - player->radius, 1e-4f);
    EXPECT_EQ(player->inventory->itemCount(), 2u);
    EXPECT_TRUE(log.entries.empty());
}

TEST(PlayerModel, OneKeyOpensOnlyOneOfTwoDoors) {
    auto room = makeWalledRoom(12, 8);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, Vector2f{2.5f, 4.0f});
    player->inventory->addItem(INVENTORY_ITEM_KEY, 4);
    // Two doors meeting at the player's centre line, both touched in the same step.
    DungeonDoorModel* lower = addTo<DungeonDoorModel>(*room, 4, Rect4f{5, 6, 1, 4});
    DungeonDoorModel* upper = addTo<DungeonDoorModel>(*room, 4, Rect4f{5, 6, 4, 7});
    PlayerEventLog log(*player);
    log.watch(*lower);
    log.watch(*upper);
    runRightTo(*room, *player, 7.0f);
    EXPECT_EQ(log.entries.size(), 1u);
    // One door is gone and the other is still there. Which of them opens is deliberately left
    // unchecked; the key must be spent before the second door is tried, or both would open.
    EXPECT_NE(inRoom(*room, lower), inRoom(*room, upper));
    EXPECT_FALSE(player->inventory->hasKey(4));
    // The door that stays shut covers half of the player's height and is enough to hold it back.
    EXPECT_NEAR(player->position.x, 5.0f - player->radius, 1e-4f);
}

TEST(PlayerModel, TouchingTwoExitsReportsOnlyOneInTheStep) {
    auto room = makeWalledRoom(12, 8);
    PlayerModel* player = addTo<PlayerModel>(*room, CompassDirection::EAST, Vector2f{4.95f, 4.0f});
    // The exits meet at y = 4, the height of the player's centre, so both are touched in the one
    // step that is run. The one added first is the one reported.
    addTo<RoomExitModel>(*room, Atom::fromString("lower"), Rect4f{5.4f, 6, 1, 4});
    addTo<RoomExitModel>(*room, Atom::fromString("upper"), Rect4f{5.4f, 6, 4, 7});
    PlayerEventLog log(*player);
    // Starts with some speed, because a single step from standstill might not carry the player far
    // enough to reach the exits.
    player->velocity = {0.04f, 0.0f};
    player->startMovingRight();
    stepRoom(*room);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].event, PLAYER_EVENT_EXITED);
    EXPECT_EQ(log.entries[0].name, Atom::fromString("lower"));
    EXPECT_TRUE(player->exited);
    // Exits do not stop the player, and the flag clears with the next step.
    EXPECT_GT(player->position.x, 4.99f);
    player->update();
    EXPECT_FALSE(player->exited);
}

TEST(PlayerModel, CopiesOwnTheirInventoryAndStartWithoutListeners) {
    auto room = makeWalledRoom(8, 6);
    PlayerModel player(room.get(), CompassDirection::SOUTH, kStart);
    player.inventory->addItem(INVENTORY_ITEM_KEY, 5);
    // The values differ from those of a new player, so a field that the copy misses shows up as
    // its default.
    player.rank = 1;
    player.maxHealth = 30;
    player.health = 7;
    player.invulnerableTimer = 4;
    player.exited = true;
    player.velocity = {0.01f, 0.0f};
    PlayerEventLog log(player);

    auto copy = player.copy();
    auto& copied = static_cast<PlayerModel&>(*copy);
    EXPECT_EQ(copied.type, GAME_OBJECT_TYPE_PLAYER);
    EXPECT_EQ(copied.facing, CompassDirection::SOUTH);
    EXPECT_EQ(copied.position, kStart);
    EXPECT_EQ(copied.velocity, player.velocity);
    EXPECT_EQ(copied.rank, 1);
    EXPECT_EQ(copied.maxHealth, 30);
    EXPECT_EQ(copied.health, 7);
    EXPECT_EQ(copied.invulnerableTimer, 4);
    EXPECT_TRUE(copied.exited);
    EXPECT_EQ(copied.maxSpeed, PlayerModel::MAX_SPEED);
    EXPECT_EQ(copied.acceleration, PlayerModel::ACCELERATION);
    EXPECT_EQ(copied.deceleration, PlayerModel::DECELERATION);
    // Listeners are not copied. A copy that kept them would report its own events to whoever
    // watches the original, which the damage at the end of this test checks as well.
    EXPECT_EQ(copied.eventDispatcher.registrationCount(), 0u);
    // Spends the key in the copy only; if the two shared one inventory, the original would lose
    // its key too.
    copied.inventory->useKey(5);
    EXPECT_TRUE(player.inventory->hasKey(5));
    copied.takeDamage(1, CompassDirection::NORTH);
    EXPECT_TRUE(log.entries.empty());
}

TEST(PlayerModel, PickupShapes) {
    auto room = makeWalledRoom(8, 6);
    DungeonDoorModel door(room.get(), 1, {2, 3, 1, 4});
    DungeonKeyModel key(room.get(), 1, {2, 2});
    HealPowerupModel apple(room.get(), 1, {2, 2});
    RankUpPowerupModel gem(room.get(), {2, 2});
    RoomExitModel exit(room.get(), Atom::fromString("east"), {7, 8, 2, 4});
    StaircaseModel stairs(room.get(), false, {2, 2});
    struct Case {
        const char* name;
        GameObjectModel* object;
        GameObjectType type;
        Rect4f bounds;
    };
    // Bounds are given as left, right, bottom, top. The key is taller than it is wide, 0.4375 by
    // 0.875 around its centre, and the apple of size 1 reaches 0.28125 to each side.
    const Case cases[] = {
        {"door", &door, GAME_OBJECT_TYPE_DUNGEON_DOOR, {2, 3, 1, 4}},
        {"key", &key, GAME_OBJECT_TYPE_DUNGEON_KEY, {1.78125f, 2.21875f, 1.5625f, 2.4375f}},
        {"apple", &apple, GAME_OBJECT_TYPE_HEAL_POWERUP, {1.71875f, 2.28125f, 1.71875f, 2.28125f}},
        {"gem",
         &gem,
         GAME_OBJECT_TYPE_RANK_UP_POWERUP,
         {2.0f - 29.0f / 102.0f, 2.0f + 29.0f / 102.0f, 1.5f, 2.5f}},
        {"exit", &exit, GAME_OBJECT_TYPE_ROOM_EXIT, {7, 8, 2, 4}},
        {"stairs", &stairs, GAME_OBJECT_TYPE_STAIRCASE, {1.5f, 2.5f, 1.5f, 2.5f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->type, c.type) << c.name;
        EXPECT_TRUE(c.object->atRest()) << c.name;
        // The bounds are compared with a small tolerance, because the gem's edges come from a
        // fraction that a float cannot hold exactly. The box below must match the rough bounds
        // exactly, so both have to be worked out in the same way.
        Rect4f rough = c.object->roughBounds();
        EXPECT_FLOAT_EQ(rough.left, c.bounds.left) << c.name;
        EXPECT_FLOAT_EQ(rough.right, c.bounds.right) << c.name;
        EXPECT_FLOAT_EQ(rough.bottom, c.bounds.bottom) << c.name;
        EXPECT_FLOAT_EQ(rough.top, c.bounds.top) << c.name;
        CollisionGeometry geometry = c.object->collisionGeometry();
        EXPECT_EQ(geometry.type, COLLISION_GEOMETRY_BOX) << c.name;
        // These objects never move, so the box must not show any motion between its last and its
        // present position.
        EXPECT_EQ(geometry.box.lastPosition, geometry.box.position) << c.name;
        // The box is placed by its lower left corner, not by its centre, unlike the position given
        // to the key, apple, gem and stairs.
        EXPECT_EQ(geometry.box.position, (Vector2f{rough.left, rough.bottom})) << c.name;
        EXPECT_EQ(geometry.box.width, rough.right - rough.left) << c.name;
        EXPECT_EQ(geometry.box.height, rough.top - rough.bottom) << c.name;
    }
    // Twice the half width used above: 58 / 102 is about 0.5686275.
    EXPECT_EQ(RankUpPowerupModel::WIDTH, 0.5686275f);
}

TEST(PlayerModel, DoorsStopShotsWithTheWallEventAndExitsSwallowThem) {
    auto room = makeWalledRoom(12, 6);
    addTo<DungeonDoorModel>(*room, 0, Rect4f{8, 9, 1, 5});
    addTo<RoomExitModel>(*room, Atom::fromString("west"), Rect4f{1, 2, 1, 5});
    int stopped = 0;
    // One shot flies right to the door and one left to the exit. Each has 3 to go from x = 5,
    // about 12 steps at 0.25, so 20 steps are plenty for both.
    for (float direction : {1.0f, -1.0f}) {
        ProjectileModel* shot = addTo<ProjectileModel>(
            *room, false, 1, Vector2f{5.0f, 3.0f}, Vector2f{direction, 0.0f}, 0.25f, 10.0f, 0.1f);
        shot->eventDispatcher.registerForEvent(
            PROJECTILE_EVENT_SHOT_STOPPED_WALL,
            [](Atom, void*, void* context) {
                ++*static_cast<int*>(context);
                return false;
            },
            &stopped);
    }
    for (int step = 0; step < 20; ++step) {
        stepRoom(*room);
    }
    // Only the shot at the door reports being stopped by a wall. The one at the exit disappears
    // without that event, which the object count below confirms.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(room->objectCount(), 2u);  // the door and the exit
}

}  // namespace
