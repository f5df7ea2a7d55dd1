/*
 * Checks which actions a gamepad is bound to from the button and axis codes it reports. The tests
 * fill an InputMap through DefaultBindings::bindGamepad, then either read the result back as short
 * strings with bindingsOf or drive an InputController with axis movements. The last test follows
 * the map through serialization, where untouched pad defaults leave the output unchanged and
 * edited ones survive a round trip. Bindings are looked up by the vendor and product pair, so the
 * same two constants go into each call.
 */
#include "input/DefaultBindings.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>
#include <string>
#include <vector>

#include "input/InputController.h"
#include "input/InputMap.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

constexpr int32_t VENDOR = 0x045e;
constexpr int32_t PRODUCT = 0x028e;

// What each of the seven actions is bound to on the pad, as "b<button>" and "a<axis>+" or
// "a<axis>-", in the map's order.
std::map<std::string, std::vector<std::string>> bindingsOf(const InputMap& map) {
    // Buttons are collected before axes, so an action's list has its "b" entries first, as in
    // {"b3", "a1-"} for up on a pad with d-pad buttons. The outer map sorts by action, so only the
    // order within one action matters to a comparison.
    std::map<std::string, std::vector<std::string>> bindings;
    const InputMap::GamepadMap* pad = map.gamepadMap(VENDOR, PRODUCT);
    // A pad the map does not know gives an empty result, which differs from the expected bindings
    // of all the cases below.
    if (pad == nullptr) {
        return bindings;
    }
    for (const InputMap::ButtonBinding& button : pad->buttonBindings) {
        bindings[button.actionID.c_str()].push_back("b" + std::to_string(button.buttonID));
    }
    for (const InputMap::AxisBinding& axis : pad->axisBindings) {
        bindings[axis.actionID.c_str()].push_back("a" + std::to_string(axis.axisID) +
                                                  (axis.isPositive() ? "+" : "-"));
    }
    return bindings;
}

using Bindings = std::map<std::string, std::vector<std::string>>;

TEST(DefaultBindings, FollowTheKernelsLayoutOrFallBackOnJoystickButtons) {
    struct Case {
        const char* name;
        std::vector<uint16_t> buttons;
        std::vector<uint16_t> axes;
        Bindings expected;
    };
    // A button's ID is its position in this list, not its kernel code: BTN_SOUTH is b0, BTN_WEST
    // is b3 and BTN_START, the eighth entry, is b7. Axes are numbered the same way, so ABS_HAT0X
    // after six other axes becomes a6. Reordering either list changes the expected strings.
    const std::vector<uint16_t> xboxButtons = {BTN_SOUTH, BTN_EAST,   BTN_NORTH, BTN_WEST, BTN_TL,
                                               BTN_TR,    BTN_SELECT, BTN_START, BTN_MODE};
    const std::vector<Case> cases = {
        {"stick and hat; west and north, whatever the driver calls them, both do the special",
         xboxButtons,
         {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
         {{"attack", {"b0"}},
          {"special", {"b1", "b2", "b3"}},
          {"pause", {"b7"}},
          {"left", {"a0-", "a6-"}},
          {"right", {"a0+", "a6+"}},
          {"up", {"a1-", "a7-"}},
          {"down", {"a1+", "a7+"}}}},
        {"d-pad buttons",
         {BTN_SOUTH, BTN_EAST, BTN_START, BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT,
          BTN_DPAD_RIGHT},
         {ABS_X, ABS_Y},
         {{"attack", {"b0"}},
          {"special", {"b1"}},
          {"pause", {"b2"}},
          {"up", {"b3", "a1-"}},
          {"down", {"b4", "a1+"}},
          {"left", {"b5", "a0-"}},
          {"right", {"b6", "a0+"}}}},
        {"ten joystick buttons: the tenth is start",
         {0x120, 0x121, 0x122, 0x123, 0x124, 0x125, 0x126, 0x127, 0x128, 0x129},
         {ABS_X, ABS_Y},
         {{"attack", {"b0"}},
          {"special", {"b1"}},
          {"pause", {"b9"}},
          {"left", {"a0-"}},
          {"right", {"a0+"}},
          {"up", {"a1-"}},
          {"down", {"a1+"}}}},
        {"eight joystick buttons and a hat: the last pauses",
         {0x120, 0x121, 0x122, 0x123, 0x124, 0x125, 0x126, 0x127},
         {ABS_X, ABS_Y, ABS_Z, ABS_HAT0X, ABS_HAT0Y},
         {{"attack", {"b0"}},
          {"special", {"b1"}},
          {"pause", {"b7"}},
          {"left", {"a0-", "a3-"}},
          {"right", {"a0+", "a3+"}},
          {"up", {"a1-", "a4-"}},
          {"down", {"a1+", "a4+"}}}},
        {"four buttons: no pause on a face button",
         {0x120, 0x121, 0x122, 0x123},
         {ABS_X, ABS_Y},
         {{"attack", {"b0"}},
          {"special", {"b1"}},
          {"left", {"a0-"}},
          {"right", {"a0+"}},
          {"up", {"a1-"}},
          {"down", {"a1+"}}}},
    };
    for (const Case& c : cases) {
        // Names the case in failure messages, since the checks below are shared by all of them.
        SCOPED_TRACE(c.name);
        // A new map for each case is needed because bindGamepad adds nothing to a pad that already
        // has bindings, and the cases share one vendor and product.
        InputMap map;
        EXPECT_TRUE(DefaultBindings::bindGamepad(map, VENDOR, PRODUCT, c.buttons, c.axes));
        EXPECT_EQ(bindingsOf(map), c.expected);
        EXPECT_TRUE(map.gamepadMap(VENDOR, PRODUCT)->unchangedDefaults);
    }
}

// The last argument of each movement repeats the position given by the call before it, so the
// calls form one continuous path: 0, -0.3, -0.9, -0.45, -0.2. Breaking that chain would describe a
// stick that jumps.
TEST(DefaultBindings, TriggerPastHalfWayWithARestBand) {
    InputMap map;
    const std::vector<uint16_t> buttons = {BTN_SOUTH};
    const std::vector<uint16_t> axes = {ABS_X, ABS_Y};
    DefaultBindings::bindGamepad(map, VENDOR, PRODUCT, buttons, axes);
    InputController controller(&map, {"left", "right", "down", "up", "attack", "special"});
    const Atom left = Atom::fromString("left");
    // A worn stick resting off centre moves nothing.
    controller.gamepadAxisMoved(VENDOR, PRODUCT, 0, -0.3f, 0.0f);
    EXPECT_FALSE(controller.isActionTriggered(left));
    controller.gamepadAxisMoved(VENDOR, PRODUCT, 0, -0.9f, -0.3f);
    EXPECT_TRUE(controller.isActionTriggered(left));
    // The same stick position can mean pressed or released, depending on where it came from. At
    // -0.45 the action stays on after -0.9, and it goes off by -0.2, so the release point lies
    // between 0.2 and 0.45, below the one that triggers.
    controller.gamepadAxisMoved(VENDOR, PRODUCT, 0, -0.45f, -0.9f);
    EXPECT_TRUE(controller.isActionTriggered(left));
    controller.gamepadAxisMoved(VENDOR, PRODUCT, 0, -0.2f, -0.45f);
    EXPECT_FALSE(controller.isActionTriggered(left));
}

TEST(DefaultBindings, StoredBindingsWinAndDefaultsAreStoredOnlyOnceChanged) {
    const std::vector<uint16_t> buttons = {BTN_SOUTH, BTN_EAST, BTN_START};
    const std::vector<uint16_t> axes = {ABS_X, ABS_Y};
    const Atom attack = Atom::fromString("attack");

    // A pad model the map holds a binding for keeps exactly that.
    InputMap stored;
    // Button 2 is chosen because the defaults would put attack on b0, so a default that overwrote
    // or joined the stored binding would show.
    stored.bindButton(attack, VENDOR, PRODUCT, 2);
    EXPECT_FALSE(DefaultBindings::bindGamepad(stored, VENDOR, PRODUCT, buttons, axes));
    EXPECT_EQ(bindingsOf(stored), (Bindings{{"attack", {"b2"}}}));
    // A device map emptied by the player holds nothing: the pad is not left without controls.
    stored.unbindButton(attack, VENDOR, PRODUCT, 2);
    EXPECT_TRUE(DefaultBindings::bindGamepad(stored, VENDOR, PRODUCT, buttons, axes));
    EXPECT_EQ(bindingsOf(stored)["attack"], std::vector<std::string>{"b0"});

    // Defaults are not written out...
    auto serialized = [](const InputMap& map) {
        JSONSerializationContext context;
        map.serialize(context);
        return context.writeToString(JSON_EMITTER_FORMAT_COMPACT).value_or("");
    };
    InputMap map;
    DefaultBindings::bindKeys(map);
    // Taken before the pad is bound, so the comparison after bindGamepad shows that the pad's
    // defaults add nothing to the text.
    const std::string keysOnly = serialized(map);
    DefaultBindings::bindGamepad(map, VENDOR, PRODUCT, buttons, axes);
    EXPECT_EQ(serialized(map), keysOnly);
    // ... until the player changes them, after which all of them are, and read back.
    map.unbindAllButtonsForAction(Atom::fromString("pause"));
    // Removing a binding clears the flag as well, which makes the next serialization include the
    // pad.
    EXPECT_FALSE(map.gamepadMap(VENDOR, PRODUCT)->unchangedDefaults);
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::createWithString(serialized(map));
    std::unique_ptr<InputMap> read = InputMap::deserialize(*reader);
    ASSERT_NE(read, nullptr);
    // A copy that is not const, because operator[] is used on it below. The count of "pause" is
    // taken without operator[], which would insert the missing key.
    Bindings expected = bindingsOf(map);
    EXPECT_EQ(bindingsOf(*read), expected);
    EXPECT_EQ(expected.count("pause"), 0u);
    EXPECT_EQ(expected["attack"], std::vector<std::string>{"b0"});
    // Bindings that were read back do not count as untouched defaults, so the player's edit is not
    // mistaken for them later.
    EXPECT_FALSE(read->gamepadMap(VENDOR, PRODUCT)->unchangedDefaults);
}

}  // namespace
