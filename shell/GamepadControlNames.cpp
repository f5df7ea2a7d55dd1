/*
 * Turns a control's index into the words a player reads, by looking up the kernel code the device
 * records for that index in a fixed table. When there is no device, the index is out of range or
 * the code is not listed, the name is built from the index counted from 1 instead, so each call
 * returns some text.
 */
#include "shell/GamepadControlNames.h"

#include "shell/GamepadDevice.h"

namespace {

// The kernel's codes (linux/input-event-codes.h).
struct ButtonName {
    uint16_t code;
    const char* name;
};
// Searched from the front for an equal code, so the order does not matter and gaps are allowed. A
// code missing here makes button() fall back to a number.
constexpr ButtonName BUTTONS[] = {
    {0x130, "south button"},  {0x131, "east button"},      {0x132, "C button"},
    {0x133, "north button"},  {0x134, "west button"},      {0x135, "Z button"},
    {0x136, "left shoulder"}, {0x137, "right shoulder"},   {0x138, "left trigger"},
    {0x139, "right trigger"}, {0x13a, "back button"},      {0x13b, "start button"},
    {0x13c, "logo button"},   {0x13d, "left stick click"}, {0x13e, "right stick click"},
    {0x220, "d-pad up"},      {0x221, "d-pad down"},       {0x222, "d-pad left"},
    {0x223, "d-pad right"},
};

// An axis: its name as a whole and the names of its two directions (falling, growing). The
// sticks' and the hat's y grow downwards.
struct AxisName {
    uint16_t code;
    const char* whole;
    const char* falling;
    const char* growing;
};
// The trigger rows repeat one name three times, since a trigger reads the same whichever way its
// value moves.
constexpr AxisName AXES[] = {
    {0x00, "left stick across", "left stick left", "left stick right"},
    {0x01, "left stick up and down", "left stick up", "left stick down"},
    {0x02, "left trigger", "left trigger", "left trigger"},
    {0x03, "right stick across", "right stick left", "right stick right"},
    {0x04, "right stick up and down", "right stick up", "right stick down"},
    {0x05, "right trigger", "right trigger", "right trigger"},
    {0x09, "right trigger", "right trigger", "right trigger"},
    {0x0a, "left trigger", "left trigger", "left trigger"},
    {0x10, "d-pad across", "d-pad left", "d-pad right"},
    {0x11, "d-pad up and down", "d-pad up", "d-pad down"},
};

// The one lookup behind axisDirection() and axis(). A null result covers a null device, an index
// past axisCodes and an unlisted code alike, and tells the caller to use the number.
const AxisName* axisNamed(const GamepadDevice* device, uint32_t index) {
    if (device == nullptr || index >= device->axisCodes.size()) {
        return nullptr;
    }
    for (const AxisName& axis : AXES) {
        if (axis.code == device->axisCodes[index]) {
            return &axis;
        }
    }
    return nullptr;
}

}  // namespace

namespace GamepadControlNames {

std::string button(const GamepadDevice* device, uint32_t index) {
    if (device != nullptr && index < device->buttonCodes.size()) {
        for (const ButtonName& button : BUTTONS) {
            if (button.code == device->buttonCodes[index]) {
                return button.name;
            }
        }
    }
    // Players count from 1: index 2 becomes "button 3".
    return "button " + std::to_string(index + 1);
}

std::string axisDirection(const GamepadDevice* device, uint32_t index, bool positive) {
    if (const AxisName* axis = axisNamed(device, index)) {
        // For code 0x01 a growing value gives "left stick down" and a falling one "left stick up".
        return positive ? axis->growing : axis->falling;
    }
    return "axis " + std::to_string(index + 1) + (positive ? " positive" : " negative");
}

std::string axis(const GamepadDevice* device, uint32_t index) {
    if (const AxisName* axis = axisNamed(device, index)) {
        return axis->whole;
    }
    return "axis " + std::to_string(index + 1);
}

}  // namespace GamepadControlNames
