// A pad's controls named as a player knows them, from the kernel's codes of the pad.
#include "shell/GamepadControlNames.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "shell/GamepadDevice.h"

namespace {

TEST(GamepadControlNames, NameEachControlByWhereItIsOnThePad) {
    GamepadDevice pad;
    // An index counts into this list, and the name follows from the code found there. BTN_TRIGGER
    // at index 0 has no known place on a pad, so its expected name falls back to the index plus
    // one, "button 1".
    pad.buttonCodes = {BTN_TRIGGER, BTN_SOUTH, BTN_EAST,  BTN_NORTH,  BTN_WEST,
                       BTN_TL,      BTN_TR2,   BTN_START, BTN_THUMBL, BTN_DPAD_LEFT};
    // ABS_MISC, at index 7, is the axis without a known place and is expected as "axis 8" with its
    // direction added.
    pad.axisCodes = {ABS_X, ABS_Y, ABS_RX, ABS_RY, ABS_Z, ABS_HAT0X, ABS_HAT0Y, ABS_MISC};
    const struct {
        uint32_t index;
        // Index 10 is one past the ten codes above and must still give a numbered name.
        const char* name;
    } buttons[] = {{0, "button 1"},      {1, "south button"}, {2, "east button"},
                   {3, "north button"},  {4, "west button"},  {5, "left shoulder"},
                   {6, "right trigger"}, {7, "start button"}, {8, "left stick click"},
                   {9, "d-pad left"},    {10, "button 11"}};
    for (const auto& button : buttons) {
        EXPECT_EQ(GamepadControlNames::button(&pad, button.index), button.name) << button.index;
    }
    const struct {
        uint32_t index;
        // Y axes grow downwards, so a negative value on axis 1 means up.
        bool positive;
        const char* name;
    } directions[] = {
        {0, false, "left stick left"}, {0, true, "left stick right"},  {1, false, "left stick up"},
        {1, true, "left stick down"},  {2, false, "right stick left"}, {3, false, "right stick up"},
        {4, true, "left trigger"},     {5, true, "d-pad right"},       {6, false, "d-pad up"},
        {7, true, "axis 8 positive"},  {8, false, "axis 9 negative"},
    };
    for (const auto& direction : directions) {
        EXPECT_EQ(GamepadControlNames::axisDirection(&pad, direction.index, direction.positive),
                  direction.name)
            << direction.index;
    }
    EXPECT_EQ(GamepadControlNames::axis(&pad, 0), "left stick across");
    // The plain axis name uses the same fallback number, without a direction.
    EXPECT_EQ(GamepadControlNames::axis(&pad, 7), "axis 8");
    // A pad that is not plugged in is named by numbers.
    EXPECT_EQ(GamepadControlNames::button(nullptr, 1), "button 2");
    // ABS_Y's place can't be known without a pad, so index 1 becomes "axis 2".
    EXPECT_EQ(GamepadControlNames::axisDirection(nullptr, 1, false), "axis 2 negative");
}

}  // namespace
