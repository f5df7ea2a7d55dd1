/*
 * Runs whole games headlessly, step by step, and compares hashes of the game state to show that a
 * recorded game replays exactly. A test fills a setup, creates a simulation from it, sends actions
 * through the input controller between steps, and reads the outcome from the state model and from
 * dispatched events. The record and replay tests copy the recorder's bytes, load them as a session
 * and step a second simulation from it. The input controller is shared by the simulations of one
 * test, so it is reset between runs to keep held actions from leaking into the next one.
 */
#include "game/model/GameplaySimulation.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/model/DungeonModel.h"
#include "game/model/GameStateController.h"
#include "game/model/GameStateModel.h"
#include "game/model/PlayerModel.h"
#include "input/InputController.h"
#include "input/InputMap.h"
#include "input/InputPlayback.h"
#include "input/InputRecorder.h"
#include "input/InputSession.h"
#include "tests/game/model/DungeonFixture.h"

namespace {

const char* const DUNGEON = "dungeons/dungeon0/dungeon0.json";

// The shipped dungeon, and the game's actions on an input controller with no bindings yet.
class GameplaySimulationTest : public ::testing::Test {
  protected:
    // A fatal failure here skips the test's body, so the tests may use dungeon_ without checking
    // it.
    void SetUp() override {
        ASSERT_TRUE(workingDirectory_.changed());
        dungeon_ = resourceManager_->referenceResource<DungeonModel>("dungeon", DUNGEON);
        ASSERT_NE(dungeon_, nullptr);
    }

    // Runs even when SetUp failed part way, so the dungeon is released only if it was really
    // obtained. The reference must be given back under the same type and path it was taken with.
    void TearDown() override {
        if (dungeon_ != nullptr) {
            resourceManager_->releaseResource("dungeon", DUNGEON);
        }
    }

    // The setup only borrows the fixture's objects through plain pointers, so a simulation must
    // not outlive the test. Callers add recordToMemory or playbackSession to the result when they
    // need them; otherwise those keep their defaults.
    GameplaySimulation::Setup setup(int32_t playerClass) {
        GameplaySimulation::Setup setup;
        setup.dungeon = dungeon_;
        setup.resourceManager = resourceManager_.get();
        setup.playerClass = playerClass;
        setup.inputController = &inputController_;
        return setup;
    }

    InputController& controller() { return inputController_; }

    // The order of these members matters, because they are built from top to bottom and destroyed
    // in reverse. The working directory is changed before the resource manager is made and
    // restored after it is gone, and inputMap_ exists before the controller that keeps its
    // address.
    ScopedWorkingDirectory workingDirectory_{kGameResources};
    std::unique_ptr<ResourceManager> resourceManager_ = makeDungeonResourceManager();
    InputMap inputMap_;
    InputController inputController_{
        &inputMap_, std::vector<std::string>(std::begin(GameplaySimulation::ACTION_NAMES),
                                             std::end(GameplaySimulation::ACTION_NAMES))};
    DungeonModel* dungeon_ = nullptr;
};

// Live input at given steps: the action goes down (or up) before that step.
struct ScriptedAction {
    uint32_t step;
    const char* action;
    bool down;
};

TEST_F(GameplaySimulationTest, RecordedSessionPlaysBackToTheSameStates) {
    // Entries must be sorted by step, since the loop below only looks at the next one: an entry
    // placed too late would never match and would hold back the rest. Two entries may share a
    // step, as at 150, where left goes down and up is released before the same step runs.
    const std::vector<ScriptedAction> script = {
        {5, "right", true},      {60, "up", true},     {61, "attack", true},
        {63, "attack", false},   {90, "right", false}, {120, "special", true},
        {121, "special", false}, {150, "left", true},  {150, "up", false},
        {240, "left", false},    {241, "down", true},  {330, "down", false},
    };
    constexpr uint32_t STEPS = 400;
    constexpr uint32_t CHECK_INTERVAL = 25;
    for (int32_t playerClass = PLAYER_CLASS_BERSERKER; playerClass <= PLAYER_CLASS_SPEEDSTER;
         playerClass++) {
        SCOPED_TRACE(playerClass);
        // Hashes are taken at steps 0, 25, and so on up to 375, and at the last step, 399, which
        // makes 17 in all. The replay must use the same condition for its index into this list to
        // line up.
        std::vector<uint64_t> recorded;
        std::vector<uint8_t> recording;
        {
            // The live run has its own scope, so its simulation is destroyed before the replay is
            // created on the same input controller.
            GameplaySimulation::Setup live = setup(playerClass);
            live.recordToMemory = true;
            auto simulation = GameplaySimulation::create(live);
            ASSERT_NE(simulation, nullptr);
            ASSERT_TRUE(simulation->playable());
            size_t next = 0;
            for (uint32_t step = 0; step < STEPS; step++) {
                // A loop rather than a single test, so that several entries for one step are
                // applied before it runs.
                for (; next < script.size() && script[next].step == step; next++) {
                    const Atom action = Atom::fromString(script[next].action);
                    if (script[next].down) {
                        controller().triggerAction(action);
                    } else {
                        controller().releaseAction(action);
                    }
                }
                simulation->step();
                if (step % CHECK_INTERVAL == 0 || step == STEPS - 1) {
                    recorded.push_back(simulation->gameStateModel()->stateHash());
                }
            }
            EXPECT_EQ(simulation->stepCount(), STEPS);
            const InputRecorder* recorder = simulation->recorder();
            ASSERT_NE(recorder, nullptr);
            // The recorder is reached through the simulation, so its bytes are copied out before
            // the scope ends.
            recording.assign(recorder->memoryData(),
                             recorder->memoryData() + recorder->memoryLength());
        }
        controller().reset();

        auto session = InputSession::loadData(recording.data(), recording.size());
        ASSERT_NE(session, nullptr);
        // The class, then the speed the game was played at.
        ASSERT_EQ(session->replayStartData.size(), 8u);
        EXPECT_EQ(session->replayStartData[0], static_cast<uint8_t>(playerClass));
        // The live setup leaves the speed alone, so the recording must carry the normal speed of
        // 1.
        EXPECT_EQ(GameplaySimulation::recordedSpeed(*session), 1.0f);
        // Each press and each release becomes one event of its own, so the 12 script entries give
        // 12 events. The steps in which nothing changes add none.
        EXPECT_EQ(session->events.size(), script.size());

        GameplaySimulation::Setup replay = setup(playerClass);
        // The simulation gets a plain pointer; the session is declared before it and so is
        // destroyed after it.
        replay.playbackSession = session.get();
        auto simulation = GameplaySimulation::create(replay);
        ASSERT_NE(simulation, nullptr);
        size_t checked = 0;
        for (uint32_t step = 0; step < STEPS; step++) {
            simulation->step();
            if (step % CHECK_INTERVAL == 0 || step == STEPS - 1) {
                // Stops at the first mismatch, because states that have once parted would go on
                // failing. The step in the message is a checkpoint: a failure at step 75 means
                // that the runs parted somewhere after the check at step 50.
                ASSERT_EQ(simulation->gameStateModel()->stateHash(), recorded[checked++])
                    << "first difference by step " << step;
            }
        }
        // The last event belongs to step 330, so after 400 steps nothing is left to play.
        EXPECT_TRUE(simulation->playbackComplete());
        controller().reset();
    }
}

// The menu starts the game when the attack key or button goes down, so the game begins with it
// held. Its release belongs to the menu: it must not reach the game or its recording, whose
// playback would otherwise read it as a press and hold attack for the rest of the session.
TEST_F(GameplaySimulationTest, AGameEnteredWithAttackHeldRecordsAndReplaysExactly) {
    const Atom attack = Atom::fromString("attack");
    constexpr int32_t VENDOR = 0x1234, PRODUCT = 0x5678;
    constexpr uint32_t BUTTON = 3;
    constexpr uint32_t attackKey = 0x20;
    // Attack is bound both to a key and to a button, because this test must enter through the
    // device calls and not through triggerAction.
    inputMap_.bindButton(attack, VENDOR, PRODUCT, BUTTON);
    inputMap_.bindKey(attack, attackKey);

    struct Entry {
        const char* name;
        // Sends the device's down call for true and its up call for false.
        std::function<void(InputController&, bool)> press;
    };
    const Entry entries[] = {
        {"attack key",
         [&](InputController& c, bool down) { down ? c.keyDown(attackKey) : c.keyUp(attackKey); }},
        {"gamepad button",
         [&](InputController& c, bool down) {
             down ? c.gamepadButtonDown(VENDOR, PRODUCT, BUTTON)
                  : c.gamepadButtonUp(VENDOR, PRODUCT, BUTTON);
         }},
    };
    constexpr uint32_t STEPS = 240;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        // Clears what the previous entry may have left held, so that the press below is the only
        // one in effect.
        controller().reset();
        entry.press(controller(), true);  // the press that leaves the menu
        std::vector<uint64_t> recorded;
        std::vector<uint8_t> recording;
        {
            // Created while attack is already down, which is the situation under test.
            GameplaySimulation::Setup live = setup(PLAYER_CLASS_BERSERKER);
            live.recordToMemory = true;
            auto simulation = GameplaySimulation::create(live);
            ASSERT_NE(simulation, nullptr);
            for (uint32_t step = 0; step < STEPS; step++) {
                // Step 10 lets go of the press made before the game began. Steps 90 and 100 are a
                // press and release of the game's own, which shows that attack works normally once
                // the first press is over.
                if (step == 10 || step == 100) {
                    entry.press(controller(), false);
                } else if (step == 90) {
                    entry.press(controller(), true);
                }
                simulation->step();
                // This test hashes after every step, so a mismatch in the replay names the exact
                // step.
                recorded.push_back(simulation->gameStateModel()->stateHash());
            }
            recording.assign(
                simulation->recorder()->memoryData(),
                simulation->recorder()->memoryData() + simulation->recorder()->memoryLength());
        }
        controller().reset();

        auto session = InputSession::loadData(recording.data(), recording.size());
        ASSERT_NE(session, nullptr);
        // Were the release at step 10 recorded as well, there would be 3 events.
        EXPECT_EQ(session->events.size(), 2u);  // the attack at step 90 and its release
        GameplaySimulation::Setup replay = setup(PLAYER_CLASS_BERSERKER);
        replay.playbackSession = session.get();
        auto simulation = GameplaySimulation::create(replay);
        for (uint32_t step = 0; step < STEPS; step++) {
            simulation->step();
            ASSERT_EQ(simulation->gameStateModel()->stateHash(), recorded[step])
                << "first difference at step " << step;
        }
        controller().reset();
    }
}

TEST_F(GameplaySimulationTest, DeathIgnoresCommandsThenRestartsTheRoomAfter180Steps) {
    auto simulation = GameplaySimulation::create(setup(PLAYER_CLASS_BERSERKER));
    ASSERT_NE(simulation, nullptr);
    int restarts = 0;
    // Counts restarts through the context pointer, so that the test can tell exactly one restart
    // from none or several.
    simulation->eventDispatcher.registerForEvent(
        GAMEPLAY_SIMULATION_EVENT_ROOM_RESTARTED,
        [](Atom, void*, void* context) {
            ++*static_cast<int*>(context);
            return true;
        },
        &restarts);
    for (int i = 0; i < 10; i++) {
        simulation->step();
    }
    // This pointer is good only until the step that removes the dead player. Whatever the test
    // wants to know about the dying player is read before that step.
    PlayerModel* dying = simulation->gameStateModel()->player;
    EXPECT_EQ(simulation->deaths(), 0u);
    // Far more damage than the starting health, so one blow is enough. The simulation must notice
    // the death during the call itself, as the checks below run before any further step.
    dying->takeDamage(1000, CompassDirection::SOUTH);
    EXPECT_TRUE(simulation->deathPending());
    EXPECT_EQ(simulation->deaths(), 1u);
    // Commands are not taken between the death and the restart.
    controller().triggerAction(Atom::fromString("left"));
    EXPECT_EQ(dying->moveX, 0);
    simulation->step();  // removes the dead player
    EXPECT_EQ(simulation->gameStateModel()->player, nullptr);
    // The room restarts in the 180th step after the death.
    for (uint32_t i = 2; i < GameplaySimulation::RESTART_DELAY_STEPS; i++) {
        simulation->step();
        ASSERT_TRUE(simulation->deathPending()) << i;
    }
    EXPECT_EQ(restarts, 0);
    simulation->step();
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(simulation->deathPending());
    // The restart makes a new player, so it is fetched afresh; the null check must be fatal
    // because the lines below read through the pointer.
    ASSERT_NE(simulation->gameStateModel()->player, nullptr);
    EXPECT_EQ(simulation->gameStateModel()->player->health, PlayerModel::STARTING_HEALTH);
    // The key held through the restart does not steer the new player.
    EXPECT_EQ(simulation->gameStateModel()->player->moveX, 0);
    controller().reset();
}

TEST_F(GameplaySimulationTest, CompletedDungeonTakesNoFurtherSteps) {
    // However many steps a frame's clock still owes after the completing one, the game stays as
    // it ended, so a replay and a live playback end in the same state.
    auto simulation = GameplaySimulation::create(setup(PLAYER_CLASS_SPEEDSTER));
    ASSERT_NE(simulation, nullptr);
    controller().triggerAction(Atom::fromString("right"));
    for (int i = 0; i < 5; i++) {
        simulation->step();
    }
    // Dispatches the completion event directly instead of walking the player to the end of the
    // dungeon. The simulation has to react to it at once, without a step.
    simulation->gameStateModel()->eventDispatcher.dispatchEvent(GAME_STATE_EVENT_DUNGEON_COMPLETE);
    ASSERT_TRUE(simulation->dungeonComplete());
    const uint64_t hash = simulation->gameStateModel()->stateHash();
    for (int i = 0; i < 5; i++) {
        simulation->step();
    }
    // The five steps before completion count and the five after it do not.
    EXPECT_EQ(simulation->stepCount(), 5u);
    EXPECT_EQ(simulation->gameStateModel()->stateHash(), hash);
    controller().reset();
}

TEST_F(GameplaySimulationTest, PauseMenuTakesTheActionsWhilePaused) {
    auto simulation = GameplaySimulation::create(setup(PLAYER_CLASS_BERSERKER));
    ASSERT_NE(simulation, nullptr);
    std::vector<std::string> events;
    // One callback serves the four events and notes their names, so the list at the end checks
    // their order as well as their number.
    for (Atom event : {GAMEPLAY_SIMULATION_EVENT_PAUSED, GAMEPLAY_SIMULATION_EVENT_RESUMED,
                       GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED,
                       GAMEPLAY_SIMULATION_EVENT_GAME_ENDED}) {
        simulation->eventDispatcher.registerForEvent(
            event,
            [](Atom eventID, void*, void* context) {
                static_cast<std::vector<std::string>*>(context)->push_back(eventID.c_str());
                return true;
            },
            &events);
    }
    PlayerModel* player = simulation->gameStateModel()->player;
    const Atom pause = Atom::fromString("pause");
    const Atom left = Atom::fromString("left");
    const Atom down = Atom::fromString("down");
    const Atom attack = Atom::fromString("attack");

    // No step runs until the game has ended, so the checks up to there show that the menu and the
    // player react inside the trigger and release calls themselves. It also keeps the player
    // pointer valid throughout.
    controller().triggerAction(pause);
    EXPECT_TRUE(simulation->paused());
    controller().triggerAction(left);  // moves nothing while paused
    EXPECT_EQ(player->moveX, 0);
    controller().releaseAction(left);
    controller().triggerAction(down);
    EXPECT_EQ(*simulation->pauseSelection(), 1);
    controller().releaseAction(down);
    controller().triggerAction(down);
    // The second down wraps around from entry 1 to entry 0.
    EXPECT_EQ(*simulation->pauseSelection(), 0);
    controller().releaseAction(down);
    controller().releaseAction(pause);
    controller().triggerAction(pause);  // "pause" again resumes
    EXPECT_FALSE(simulation->paused());
    controller().releaseAction(pause);

    // Left goes down while the game runs and is released in the menu. If the pause swallowed that
    // release, the player would keep walking after resuming.
    controller().triggerAction(left);
    EXPECT_EQ(player->moveX, -1);
    controller().triggerAction(pause);
    // Releases still reach the player while paused.
    controller().releaseAction(left);
    EXPECT_EQ(player->moveX, 0);
    controller().triggerAction(down);
    controller().triggerAction(attack);  // "End game" asks
    EXPECT_FALSE(simulation->ended());
    // The first attack only arms the question for entry 1, which the down press selected. A
    // second, separate press is needed to end the game.
    EXPECT_TRUE(simulation->pauseConfirmation()->isArmed(1));
    controller().releaseAction(attack);
    controller().triggerAction(attack);  // and ends the game when chosen again
    EXPECT_TRUE(simulation->ended());
    // An ended game ignores further steps, so the count must stay as it is.
    const uint32_t frames = simulation->stepCount();
    simulation->step();
    EXPECT_EQ(simulation->stepCount(), frames);

    // The first pause has two downs and two selection changes. The second has a single down but
    // again two changes, so an attack press on "End game" reports one too.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "GAMEPLAY_SIMULATION_EVENT_PAUSED",
                          "GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED",
                          "GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED",
                          "GAMEPLAY_SIMULATION_EVENT_RESUMED",
                          "GAMEPLAY_SIMULATION_EVENT_PAUSED",
                          "GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED",
                          "GAMEPLAY_SIMULATION_EVENT_PAUSE_SELECTION_CHANGED",
                          "GAMEPLAY_SIMULATION_EVENT_GAME_ENDED",
                      }));
    controller().reset();
}

TEST_F(GameplaySimulationTest, MissingStartRoomIsNotPlayable) {
    // The dungeon is a shared resource, so its start room is swapped only while the simulation is
    // created. It is put back before the first assertion, so that a failure cannot leave it
    // changed.
    const Atom startRoom = dungeon_->startRoom;
    dungeon_->startRoom = Atom::fromString("no such room");
    auto simulation = GameplaySimulation::create(setup(PLAYER_CLASS_BERSERKER));
    dungeon_->startRoom = startRoom;
    ASSERT_NE(simulation, nullptr);
    EXPECT_FALSE(simulation->playable());
    // Without a player there is nothing to simulate; the step must return harmlessly and not be
    // counted.
    simulation->step();
    EXPECT_EQ(simulation->stepCount(), 0u);
    EXPECT_EQ(simulation->gameStateModel()->player, nullptr);
    controller().reset();
}

}  // namespace

namespace {

// Presses and releases an action between two steps, as the gameplay screen does for the pause
// menu's keys and clicks.
void press(InputController& controller, const char* name) {
    controller.triggerAction(Atom::fromString(name));
    controller.releaseAction(Atom::fromString(name));
}

}  // namespace

// A game ended from the pause menu, or left with the menu open, plays back to its last input
// and ends there, in the state the game ended in.
TEST_F(GameplaySimulationTest, PlaybackOfAGameLeftInThePauseMenuEndsWhereTheGameDid) {
    // With true the recording ends with the confirmed "End game"; with false it simply stops while
    // the menu is still open.
    for (bool chooseEndGame : {true, false}) {
        SCOPED_TRACE(chooseEndGame);
        std::vector<uint8_t> recording;
        uint32_t endStep = 0;
        uint64_t endHash = 0;
        {
            GameplaySimulation::Setup live = setup(PLAYER_CLASS_RANGER);
            live.recordToMemory = true;
            auto simulation = GameplaySimulation::create(live);
            ASSERT_NE(simulation, nullptr);
            // Right is never released, so the game ends with an action still held, and the replay
            // has to cope with a press that has no release.
            controller().triggerAction(Atom::fromString("right"));
            for (int step = 0; step < 90; step++) {
                simulation->step();
            }
            // The pause menu takes the steps away: none run while it shows.
            press(controller(), "pause");
            press(controller(), "down");
            if (chooseEndGame) {
                // "End game" asks first.
                press(controller(), "attack");
                EXPECT_FALSE(simulation->ended());
                press(controller(), "attack");
                EXPECT_TRUE(simulation->ended());
            }
            // No step has run since the menu opened, so this is 90. Count, hash and bytes are
            // taken while the simulation still exists.
            endStep = simulation->stepCount();
            endHash = simulation->gameStateModel()->stateHash();
            recording.assign(
                simulation->recorder()->memoryData(),
                simulation->recorder()->memoryData() + simulation->recorder()->memoryLength());
        }
        controller().reset();
        auto session = InputSession::loadData(recording.data(), recording.size());
        ASSERT_NE(session, nullptr);
        GameplaySimulation::Setup played = setup(PLAYER_CLASS_RANGER);
        played.playbackSession = session.get();
        auto simulation = GameplaySimulation::create(played);
        // The playback must end by itself. The limit of 1000 steps, far beyond the 90 played,
        // turns a playback that never ends into a failed check instead of an endless loop.
        for (int step = 0; step < 1000 && !simulation->ended(); step++) {
            simulation->step();
        }
        EXPECT_TRUE(simulation->ended());
        EXPECT_EQ(simulation->stepCount(), endStep);
        EXPECT_EQ(simulation->gameStateModel()->stateHash(), endHash);
        controller().reset();
    }
}
