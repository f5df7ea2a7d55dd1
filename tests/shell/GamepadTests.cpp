// The gamepad driver over fake input devices.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeGamepadDevices.h"
#include "shell/Gamepad.h"

namespace {

// One driver callback as the test saw it. The callbacks below append these in the order they run,
// so a test can check order as well as content. For a button or an axis, id is its index on the
// device; attach and remove leave it at 0, which is why a removal reads as "remove 0" in the
// expected lists.
struct Delivery {
    std::string kind;
    unsigned deviceID;
    unsigned id = 0;
    float value = 0.0f;
    float lastValue = 0.0f;
    double timestamp = 0.0;
    bool stateAtDelivery = false;  // the device's button state as the callback saw it
};

// Shared by the callbacks and the tests without a lock, so it relies on callbacks running inside
// the test's own calls into the driver. It outlives a single test and has to be emptied between
// them.
std::vector<Delivery> deliveries;

void attached(GamepadDevice* device, void*) {
    deliveries.push_back({"attach", device->deviceID});
}
void removed(GamepadDevice* device, void*) {
    deliveries.push_back({"remove", device->deviceID});
}
void buttonDown(GamepadDevice* device, unsigned button, double timestamp, void*) {
    // Reads the state during the callback, which shows whether the driver updates the device
    // before it reports the press.
    deliveries.push_back(
        {"down", device->deviceID, button, 0, 0, timestamp, device->buttonStates[button]});
}
void buttonUp(GamepadDevice* device, unsigned button, double timestamp, void*) {
    deliveries.push_back(
        {"up", device->deviceID, button, 0, 0, timestamp, device->buttonStates[button]});
}
void axisMoved(GamepadDevice* device, unsigned axis, float value, float lastValue, double timestamp,
               void*) {
    // The device must already hold the new value when the callback runs; the old one is available
    // only as lastValue.
    EXPECT_EQ(device->axisStates[axis], value);
    deliveries.push_back({"axis", device->deviceID, axis, value, lastValue, timestamp});
}

class GamepadTest : public testing::Test {
  protected:
    // Callbacks are registered before a test calls init, because the first scan already reports
    // the pads it finds. They are set again for each test since TearDown makes the driver forget
    // them.
    void SetUp() override {
        deliveries.clear();
        Gamepad::deviceAttachFunc(attached, nullptr);
        Gamepad::deviceRemoveFunc(removed, nullptr);
        Gamepad::buttonDownFunc(buttonDown, nullptr);
        Gamepad::buttonUpFunc(buttonUp, nullptr);
        Gamepad::axisMoveFunc(axisMoved, nullptr);
    }

    // Runs before the fixture's members are destroyed, so the driver is stopped while the folder
    // it was given still exists.
    void TearDown() override { shutDownGamepadDriver(); }

    // Processes events until `count` deliveries have arrived (or five seconds have passed).
    bool waitForDeliveries(size_t count) {
        // A reader thread takes the events from the fake device, so they may not be queued yet
        // when a test starts waiting. The deadline turns a lost event into a failed check instead
        // of a hang.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (deliveries.size() < count && std::chrono::steady_clock::now() < deadline) {
            Gamepad::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more pass picks up deliveries beyond the expected ones, and the exact comparison
        // then fails. The count covers everything since the list was last cleared, attach entries
        // included.
        Gamepad::processEvents();
        return deliveries.size() == count;
    }

    // The driver keeps working with this folder after init, so it must outlive the driver's run.
    FakeDeviceFolder folder;
};

TEST_F(GamepadTest, OnlyJoysticksAndGamepadsAttach) {
    FakeDeviceDescription keyboard;
    keyboard.name = "keyboard";
    keyboard.eventTypes = {EV_SYN, EV_KEY, EV_REP, EV_LED};
    keyboard.keys = {KEY_ESC, KEY_A, KEY_ENTER};

    // Has both X and Y axes, so it can be turned down only for its buttons: touch and mouse codes,
    // none of a joystick or gamepad.
    FakeDeviceDescription touchpad;
    touchpad.name = "touchpad";
    touchpad.eventTypes = {EV_SYN, EV_KEY, EV_ABS};
    touchpad.keys = {BTN_LEFT, BTN_TOUCH, BTN_TOOL_FINGER};
    touchpad.axes[ABS_X] = {0, 0, 1000, 0, 0, 0};
    touchpad.axes[ABS_Y] = {0, 0, 800, 0, 0, 0};

    // The opposite case: the buttons of a gamepad, but one of the two stick axes is missing.
    FakeDeviceDescription noYAxis = FakeDeviceFolder::gamepad("no y axis", 1, 1);
    noYAxis.axes.erase(ABS_Y);

    FakeDeviceDescription joystick = FakeDeviceFolder::gamepad("joystick", 1, 2);
    // Replaces the gamepad's buttons, so that joystick codes alone have to qualify the device. The
    // numbered buttons below do the same for the BTN_1 range.
    joystick.keys = {BTN_TRIGGER, BTN_THUMB};
    FakeDeviceDescription numbered = FakeDeviceFolder::gamepad("numbered buttons", 1, 3);
    numbered.keys = {BTN_1, BTN_2};

    folder.plug("event0", keyboard);
    folder.plug("event1", touchpad);
    folder.plug("event2", noYAxis);
    folder.plug("event3", joystick);
    folder.plug("event4", numbered);
    folder.plug("event5", FakeDeviceFolder::gamepad("gamepad", 1, 4));
    // Only "event" followed by a number is an event device.
    folder.plug("js0", FakeDeviceFolder::gamepad("joystick interface", 1, 5));
    folder.plug("event6x", FakeDeviceFolder::gamepad("odd name", 1, 6));
    folder.plug("event", FakeDeviceFolder::gamepad("no number", 1, 7));

    Gamepad::init(&folder);
    ASSERT_EQ(Gamepad::numDevices(), 3u);
    std::vector<std::string> names;
    for (unsigned index = 0; index < Gamepad::numDevices(); index++) {
        names.push_back(Gamepad::deviceAtIndex(index)->description);
    }
    // The order also shows that pads are listed by their event number here.
    EXPECT_EQ(names, (std::vector<std::string>{"joystick", "numbered buttons", "gamepad"}));
    // Three devices take indexes 0 to 2, so 3 is the first one past the end and gives null.
    EXPECT_EQ(Gamepad::deviceAtIndex(3), nullptr);
    EXPECT_EQ(deliveries.size(), 3u);  // attach callbacks run during the scan

    // A second scan finds nothing new.
    Gamepad::detectDevices();
    EXPECT_EQ(Gamepad::numDevices(), 3u);
    // An entry that is already attached must not be reported a second time.
    EXPECT_EQ(deliveries.size(), 3u);
}

// A pad this user may not read is said once, naming the device and the group that may read it;
// an unreadable keyboard is no concern of the game's.
TEST_F(GamepadTest, APadThatCannotBeReadIsSaidOnceWithTheGroupThatMay) {
    FakeDeviceDescription pad = FakeDeviceFolder::gamepad("Locked Pad", 1, 1);
    pad.unreadable = true;
    pad.group = "plugdev";
    FakeDeviceDescription keyboard;
    keyboard.name = "keyboard";
    keyboard.eventTypes = {EV_SYN, EV_KEY};
    keyboard.keys = {KEY_ESC, KEY_A};
    // Unreadable like the pad, so what keeps it out of the warnings is the kind of device, not its
    // access rights.
    keyboard.unreadable = true;
    folder.plug("event0", keyboard);
    folder.plug("event1", pad);
    // Capturing starts before init because the warning is printed during the scan.
    testing::internal::CaptureStderr();
    Gamepad::init(&folder);
    // The second scan meets the same unreadable pad again and must stay silent, or the exact
    // comparison below fails.
    Gamepad::detectDevices();
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string line =
        "The gamepad \"Locked Pad\" (/dev/input/event1) cannot be used: this user may not read "
        "it; members of the group \"plugdev\" may (sudo usermod -aG plugdev \"$USER\", then log in "
        "again)";
    EXPECT_EQ(errors, "Warning: " + line + "\n");
    EXPECT_EQ(Gamepad::numDevices(), 0u);
    EXPECT_EQ(Gamepad::takeNotices(), std::vector<std::string>{line});
    // Taking the notices empties the list, so each one is handed out once.
    EXPECT_TRUE(Gamepad::takeNotices().empty());
}

TEST_F(GamepadTest, AttachedPadNumbersAxesAndButtonsInCodeOrder) {
    FakeDeviceDescription pad = FakeDeviceFolder::gamepad("Test Pad", 0x1234, 0xABCD);
    // The fields are value, minimum, maximum, fuzz, flat and resolution.
    pad.axes[ABS_RZ] = {0, -32768, 32767, 16, 128, 0};
    pad.axes[ABS_THROTTLE] = {0, 5, 5, 0, 0, 0};  // no range: not an axis
    // KEY_A is a keyboard key and gets no button number. The rest are numbered by ascending code:
    // SOUTH 0, EAST 1, START 2, TRIGGER_HAPPY1 3.
    pad.keys = {KEY_A, BTN_TRIGGER_HAPPY1, BTN_START, BTN_SOUTH, BTN_EAST};
    FakeDeviceDescription unnamed = FakeDeviceFolder::gamepad("", 7, 8);

    std::shared_ptr<FakeInputDevice> device = folder.plug("event3", pad);
    folder.plug("event7", unnamed);
    Gamepad::init(&folder);
    ASSERT_EQ(Gamepad::numDevices(), 2u);

    GamepadDevice* first = Gamepad::deviceAtIndex(0);
    EXPECT_EQ(first->description, "Test Pad");
    EXPECT_EQ(first->vendorID, 0x1234);
    EXPECT_EQ(first->productID, 0xABCD);
    EXPECT_EQ(first->numAxes, 3u);     // X, Y, RZ
    EXPECT_EQ(first->numButtons, 4u);  // SOUTH, EAST, START, TRIGGER_HAPPY1
    EXPECT_EQ(first->axisStates, std::vector<float>(3, 0.0f));
    EXPECT_EQ(first->buttonStates, std::vector<bool>(4, false));
    // A device that reports an empty name is described by its path instead.
    EXPECT_EQ(Gamepad::deviceAtIndex(1)->description, "/dev/input/event7");
    EXPECT_NE(first->deviceID, Gamepad::deviceAtIndex(1)->deviceID);

    device->send(EV_KEY, BTN_TRIGGER_HAPPY1, 1);
    device->send(EV_KEY, BTN_START, 1);
    device->send(EV_KEY, KEY_A, 1);         // not a button
    device->send(EV_ABS, ABS_THROTTLE, 5);  // not an axis
    device->send(EV_ABS, ABS_RZ, 0);
    // Two attach entries are already in the list. Of the five events sent, KEY_A and ABS_THROTTLE
    // lead to no delivery, which leaves three.
    ASSERT_TRUE(waitForDeliveries(2 + 3));
    // Deliveries keep the order of sending, not of numbering: button 3 was pressed before button
    // 2.
    EXPECT_EQ(deliveries[2].id, 3u);
    EXPECT_EQ(deliveries[3].id, 2u);
    EXPECT_EQ(deliveries[4].kind, "axis");
    EXPECT_EQ(deliveries[4].id, 2u);
}

TEST_F(GamepadTest, AxisValuesAreScaledToTheirRange) {
    FakeDeviceDescription description = FakeDeviceFolder::gamepad("pad", 1, 1);
    description.axes[ABS_RZ] = {0, -32768, 32767, 0, 0, 0};
    std::shared_ptr<FakeInputDevice> pad = folder.plug("event0", description);
    Gamepad::init(&folder);
    // Drops the attach entry, so the indexes below start with the first axis event.
    deliveries.clear();

    pad->send(EV_ABS, ABS_X, 128, 100.25);
    pad->send(EV_ABS, ABS_X, 0, 100.5);
    pad->send(EV_ABS, ABS_X, 255, 101.0);
    pad->send(EV_ABS, ABS_Y, 255, 101.0);
    pad->send(EV_ABS, ABS_RZ, 0, 101.0);
    pad->send(EV_ABS, ABS_RZ, -32768, 101.0);
    ASSERT_TRUE(waitForDeliveries(6));

    // Scaling maps the minimum to -1 and the maximum to 1. For 128 in 0 to 255 that gives about
    // 0.0039, as the exact centre, 127.5, is not a whole number.
    const float middle = 128.0f / 255.0f * 2.0f - 1.0f;
    const float rzMiddle = 32768.0f / 65535.0f * 2.0f - 1.0f;
    // Axis index, new value and last value. Each axis keeps its own last value: axis 1 starts from
    // 0 although axis 0 has already moved to 1.
    const std::vector<std::tuple<unsigned, float, float>> expected = {
        {0, middle, 0.0f}, {0, -1.0f, middle},  {0, 1.0f, -1.0f},
        {1, 1.0f, 0.0f},   {2, rzMiddle, 0.0f}, {2, -1.0f, rzMiddle},
    };
    for (size_t index = 0; index < expected.size(); index++) {
        EXPECT_EQ(deliveries[index].id, std::get<0>(expected[index])) << index;
        EXPECT_FLOAT_EQ(deliveries[index].value, std::get<1>(expected[index])) << index;
        EXPECT_FLOAT_EQ(deliveries[index].lastValue, std::get<2>(expected[index])) << index;
    }
    // Guards the expectation itself: a middle of exactly 0 could not be told from the axis's
    // starting state.
    EXPECT_GT(middle, 0.0f);
    EXPECT_DOUBLE_EQ(deliveries[0].timestamp, 100.25);
    EXPECT_DOUBLE_EQ(deliveries[1].timestamp, 100.5);
    // After the last event each axis holds its latest value, here one of its extremes.
    EXPECT_EQ(Gamepad::deviceAtIndex(0)->axisStates, (std::vector<float>{1.0f, 1.0f, -1.0f}));
}

TEST_F(GamepadTest, HeldButtonRepeatsAsFurtherPresses) {
    std::shared_ptr<FakeInputDevice> pad =
        folder.plug("event0", FakeDeviceFolder::gamepad("pad", 1, 1));
    Gamepad::init(&folder);
    deliveries.clear();

    pad->send(EV_KEY, BTN_EAST, 1, 5.0);
    pad->send(EV_KEY, BTN_EAST, 2, 5.5);  // the kernel's auto-repeat
    pad->send(EV_KEY, BTN_EAST, 2, 5.6);
    pad->send(EV_KEY, BTN_EAST, 0, 6.0);
    pad->send(EV_SYN, SYN_REPORT, 0, 6.0);
    // Five events give four deliveries, since the SYN_REPORT only closes a group of events and is
    // not passed on.
    ASSERT_TRUE(waitForDeliveries(4));

    std::vector<std::string> kinds;
    for (const Delivery& delivery : deliveries) {
        kinds.push_back(delivery.kind);
        EXPECT_EQ(delivery.id, 1u);
        // The button counts as held during the press and both repeats, and as released by the time
        // the up callback runs.
        EXPECT_EQ(delivery.stateAtDelivery, delivery.kind == "down");
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"down", "down", "down", "up"}));
    EXPECT_DOUBLE_EQ(deliveries[3].timestamp, 6.0);
}

TEST_F(GamepadTest, UnplugRemovesOnTheNextPassAndReplugGivesANewDevice) {
    std::shared_ptr<FakeInputDevice> pad =
        folder.plug("event4", FakeDeviceFolder::gamepad("pad", 0x45E, 0x28E));
    Gamepad::init(&folder);
    ASSERT_EQ(deliveries.size(), 1u);
    // Kept as a plain number because the device record is gone once the removal has been
    // delivered.
    unsigned firstID = deliveries[0].deviceID;

    pad->send(EV_KEY, BTN_SOUTH, 1, 7.0);
    pad->send(EV_KEY, BTN_EAST, 1, 7.5);
    pad->send(EV_KEY, BTN_EAST, 0, 8.0);
    folder.unplug("event4");
    // The presses still arrive; the button held when the pad went away is released before the
    // removal, and the record is released afterwards.
    ASSERT_TRUE(waitForDeliveries(6));
    std::vector<std::string> kinds;
    for (size_t index = 1; index < deliveries.size(); index++) {
        kinds.push_back(deliveries[index].kind + " " + std::to_string(deliveries[index].id));
    }
    // Only BTN_SOUTH was still down at the unplug. Its "up 0" has no event behind it; the driver
    // adds it so that nobody is left with a held button.
    EXPECT_EQ(kinds, (std::vector<std::string>{"down 0", "down 1", "up 1", "up 0", "remove 0"}));
    EXPECT_FALSE(deliveries[4].stateAtDelivery);
    // The added release has no time of its own and takes that of the last event read, the 8.0 of
    // BTN_EAST's release.
    EXPECT_DOUBLE_EQ(deliveries[4].timestamp, 8.0);
    EXPECT_EQ(deliveries[5].deviceID, firstID);
    EXPECT_EQ(Gamepad::numDevices(), 0u);

    folder.plug("event4", FakeDeviceFolder::gamepad("pad", 0x45E, 0x28E));
    Gamepad::detectDevices();
    ASSERT_EQ(Gamepad::numDevices(), 1u);
    GamepadDevice* replugged = Gamepad::deviceAtIndex(0);
    // Same entry, name, vendor and product, yet a new ID, so an ID remembered from before the
    // unplug can't match the new device.
    EXPECT_NE(replugged->deviceID, firstID);
    EXPECT_EQ(replugged->vendorID, 0x45E);
    EXPECT_EQ(replugged->productID, 0x28E);
    EXPECT_EQ(deliveries.back().kind, "attach");
}

TEST_F(GamepadTest, UnplugWithAStickPushedCentresItBeforeTheRemoval) {
    std::shared_ptr<FakeInputDevice> pad =
        folder.plug("event2", FakeDeviceFolder::gamepad("pad", 1, 1));
    Gamepad::init(&folder);
    deliveries.clear();

    pad->send(EV_ABS, ABS_X, 255, 3.0);  // pushed right
    pad->send(EV_ABS, ABS_Y, 0, 3.0);    // and up
    // 127 of 255 scales to about -0.0039, so this axis is near the centre but not on it.
    pad->send(EV_ABS, ABS_Y, 127, 3.5);  // then let back, a little off the centre
    pad->send(EV_KEY, BTN_SOUTH, 1, 4.0);
    folder.unplug("event2");
    // Four events sent, then one button release, two axes centred and the removal make eight.
    ASSERT_TRUE(waitForDeliveries(8));

    std::vector<std::string> kinds;
    for (const Delivery& delivery : deliveries) {
        kinds.push_back(delivery.kind + " " + std::to_string(delivery.id));
    }
    // The held button is released first, then the axes are centred in index order, and the removal
    // comes last.
    EXPECT_EQ(kinds, (std::vector<std::string>{"axis 0", "axis 1", "axis 1", "down 0", "up 0",
                                               "axis 0", "axis 1", "remove 0"}));
    EXPECT_FLOAT_EQ(deliveries[5].value, 0.0f);
    EXPECT_FLOAT_EQ(deliveries[5].lastValue, 1.0f);
    EXPECT_FLOAT_EQ(deliveries[6].value, 0.0f);
    // Even the tiny offset of axis 1 is reported as a move back to 0, with the offset as its last
    // value.
    EXPECT_FLOAT_EQ(deliveries[6].lastValue, 127.0f / 255.0f * 2.0f - 1.0f);
    EXPECT_DOUBLE_EQ(deliveries[5].timestamp, 4.0);
}

TEST_F(GamepadTest, ShutdownStopsReadersAndDropsQueuedEvents) {
    std::shared_ptr<FakeInputDevice> pad =
        folder.plug("event0", FakeDeviceFolder::gamepad("pad", 1, 1));
    std::shared_ptr<FakeInputDevice> gone =
        folder.plug("event1", FakeDeviceFolder::gamepad("pad", 1, 1));
    Gamepad::init(&folder);
    pad->send(EV_KEY, BTN_SOUTH, 1);
    folder.unplug("event1");
    // The count drops once the driver has noticed the unplug, even though no events are processed
    // here. The removal is therefore still waiting to be delivered when shutdown is called.
    while (Gamepad::numDevices() != 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Clears the two attach entries, so anything found below was delivered by or after the
    // shutdown.
    deliveries.clear();
    Gamepad::shutdown();
    EXPECT_EQ(Gamepad::numDevices(), 0u);
    // Shutdown must have emptied the queue, or this pass would still deliver the press or the
    // removal.
    Gamepad::processEvents();
    EXPECT_TRUE(deliveries.empty());

    // The driver starts again from a fresh scan.
    Gamepad::init(&folder);
    // The pad at event0 is still plugged in and is found again; the entry event1 went away with
    // its unplug.
    EXPECT_EQ(Gamepad::numDevices(), 1u);
}

}  // namespace
