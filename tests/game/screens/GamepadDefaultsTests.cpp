// Pads that work the moment they are plugged in: the default bindings of their layout, through
// the whole path from the device to the menus and the game.

#include <gtest/gtest.h>
#include <linux/input.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "FakeGamepadDevices.h"
#include "ScreenTestFixture.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/PlayerModel.h"
#include "game/runs/RunArchive.h"
#include "game/screens/GameplayState.h"
#include "game/screens/InstructionsState.h"
#include "game/screens/SplashScreenState.h"
#include "shell/Gamepad.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

class GamepadDefaultsTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (surface != nullptr) {
            session->watchGamepads(manager->eventDispatcher);
        }
    }
    void TearDown() override {
        if (surface != nullptr) {
            leaveCurrentScreen();
        }
        if (started_) {
            shutDownGamepadDriver();
        }
        ScreenTest::TearDown();
    }

    void startGamepads() {
        Shell::cancelTimer(Target::startGamepads(&folder));
        started_ = true;
    }

    // The driver's device of `pad`.
    static GamepadDevice* deviceOf(const RealPad& pad) {
        for (unsigned index = 0; index < Gamepad::numDevices(); index++) {
            GamepadDevice* device = Gamepad::deviceAtIndex(index);
            if (device->description == pad.description.name) {
                return device;
            }
        }
        return nullptr;
    }

    // Pushes down, or lets go, the way the pad's d-pad or stick does.
    static void pushDown(FakeInputDevice& device, const RealPad& pad, bool down) {
        if (pad.moveAxis >= 0) {
            device.send(EV_ABS, static_cast<unsigned>(pad.moveAxis),
                        down ? pad.moveDownValue : pad.moveRestValue);
        } else {
            device.send(EV_KEY, pad.moveDownButton, down ? 1 : 0);
        }
        device.send(EV_SYN, SYN_REPORT, 0);
    }
    static void press(FakeInputDevice& device, unsigned button, bool down) {
        device.send(EV_KEY, button, down ? 1 : 0);
        device.send(EV_SYN, SYN_REPORT, 0);
    }

    bool triggered(const char* action) const {
        return session->inputController->isActionTriggered(Atom::fromString(action));
    }

    FakeDeviceFolder folder;

  private:
    bool started_ = false;
};

TEST_F(GamepadDefaultsTest, EveryCommonPadMovesAttacksPausesAndDrivesTheMenuUnbound) {
    const std::vector<RealPad> pads = realPads();
    std::vector<std::shared_ptr<FakeInputDevice>> devices;
    for (size_t index = 0; index < pads.size(); index++) {
        devices.push_back(
            folder.plug("event" + std::to_string(index * 2), pads[index].description));
    }
    // The motion sensors and touchpad beside a PlayStation pad are no pads.
    const std::vector<FakeDeviceDescription> companions = padCompanionDevices();
    for (size_t index = 0; index < companions.size(); index++) {
        folder.plug("event" + std::to_string(index * 2 + 1), companions[index]);
    }
    const std::string preferencesBefore = readPreferencesFile();
    startGamepads();
    ASSERT_EQ(Gamepad::numDevices(), pads.size());

    for (size_t index = 0; index < pads.size(); index++) {
        const RealPad& pad = pads[index];
        FakeInputDevice& device = *devices[index];
        SCOPED_TRACE(pad.description.name);
        ASSERT_NE(deviceOf(pad), nullptr);

        // The splash menu: down moves the selection, the south button chooses. The game of the
        // pad before is saved once it ends; without its "Continue" the menu is the same for
        // every pad.
        show(InstructionsState::create(session.get()), {"back"});
        for (const std::string& save : RunArchive::forThisUser().savesToContinue()) {
            std::filesystem::remove(save);
        }
        auto* splash = show(SplashScreenState::create(session.get()), {"instructions"});
        pushDown(device, pad, true);
        EXPECT_TRUE(pollGamepadsUntil([&] { return splash->selectedIndex == 1; }));
        pushDown(device, pad, false);
        EXPECT_TRUE(pollGamepadsUntil([&] { return !triggered("down"); }));
        press(device, pad.southButton, true);
        EXPECT_TRUE(pollGamepadsUntil([&] { return transitionTaken() == "instructions"; }));

        // A game: down moves the player, south swings the sword, start pauses.
        auto* gameplay = show(GameplayState::create(session.get()), {"game_over", "win"});
        GameplaySimulation* game = gameplay->simulation();
        ASSERT_NE(game, nullptr);
        press(device, pad.southButton, false);
        EXPECT_TRUE(pollGamepadsUntil([&] { return !triggered("attack"); }));
        PlayerModel* player = game->gameStateModel()->player;
        pushDown(device, pad, true);
        EXPECT_TRUE(pollGamepadsUntil([&] { return player->moveY == -1; }));
        for (int step = 0; step < 10; step++) {
            game->step();
        }
        EXPECT_LT(player->velocity.y, 0.0f);
        pushDown(device, pad, false);
        EXPECT_TRUE(pollGamepadsUntil([&] { return player->moveY == 0; }));

        press(device, pad.southButton, true);
        EXPECT_TRUE(pollGamepadsUntil([&] { return triggered("attack"); }));
        game->step();
        const DungeonRoomStateModel& room = *game->gameStateModel()->currentRoomState;
        size_t swings = 0;
        for (size_t object = 0; object < room.objectCount(); object++) {
            swings += room.objectAtIndex(object)->type == GAME_OBJECT_TYPE_SWORD_SWING ? 1 : 0;
        }
        EXPECT_EQ(swings, 1u);
        press(device, pad.southButton, false);

        press(device, pad.startButton, true);
        EXPECT_TRUE(pollGamepadsUntil([&] { return game->paused(); }));
        press(device, pad.startButton, false);
        EXPECT_TRUE(pollGamepadsUntil([&] { return !triggered("pause"); }));
    }

    // Nothing was bound by the player, and nothing was written.
    EXPECT_EQ(readPreferencesFile(), preferencesBefore);
    // Leaving the controls alone and saving keeps the defaults out of the file.
    session->saveControlBindings();
    EXPECT_EQ(GameSession::create()->inputMap->gamepadMaps.size(), 0u);
}

}  // namespace
