/*
 * Fills an InputMap from constant tables: one pairs keys with actions, the others pair kernel
 * codes with actions. Pad bindings hold positions instead of kernel codes, so a code is looked up
 * in the list the caller passes and its index there becomes the button or axis ID. Marking a pad's
 * map as unchanged defaults has to follow the last bind, because the map's bind methods clear that
 * mark.
 */
#include "input/DefaultBindings.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstring>

#include "input/InputMap.h"

namespace {

// In the order they are made.
const struct {
    const char* action;
    // Compared for equality with the code given to InputController::keyDown, so both must use one
    // numbering.
    uint32_t keyCode;
} DEFAULT_KEY_BINDINGS[] = {
    {"left", 80},   {"right", 79},   {"down", 81},   {"up", 82},      {"left", 4},
    {"right", 7},   {"down", 22},    {"up", 26},     {"attack", 44},  {"special", 25},
    {"attack", 29}, {"special", 27}, {"attack", 56}, {"special", 55}, {"pause", 19},
};

struct CodeAction {
    uint16_t code;
    const char* action;
};

// The kernel's gamepad layout.
constexpr CodeAction GAMEPAD_BUTTONS[] = {
    {BTN_SOUTH, "attack"},   {BTN_EAST, "special"},   {BTN_NORTH, "special"},
    {BTN_WEST, "special"},   {BTN_START, "pause"},    {BTN_DPAD_UP, "up"},
    {BTN_DPAD_DOWN, "down"}, {BTN_DPAD_LEFT, "left"}, {BTN_DPAD_RIGHT, "right"},
};

// Axes that move: the action on the negative side, then the positive one (y grows downwards).
struct MovementAxis {
    uint16_t code;
    const char* negative;
    const char* positive;
};
constexpr MovementAxis STICK_AXES[] = {{ABS_X, "left", "right"}, {ABS_Y, "up", "down"}};
constexpr MovementAxis HAT_AXES[] = {{ABS_HAT0X, "left", "right"}, {ABS_HAT0Y, "up", "down"}};

// Start in the common button order of USB pads (1-4 face, 5-8 shoulders, 9 select, 10 start).
constexpr uint16_t JOYSTICK_START = BTN_BASE4;
constexpr size_t FACE_BUTTON_COUNT = 4;

// Gives the position of the first `code` in the list, or -1 when it is absent; callers must test
// the sign before casting to an unsigned ID.
int32_t indexOf(std::span<const uint16_t> codes, uint16_t code) {
    auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? -1 : static_cast<int32_t>(found - codes.begin());
}

void bindMovementAxis(InputMap& map, int32_t vendorID, int32_t productID, uint32_t axisID,
                      const MovementAxis& axis) {
    // The sign of the thresholds picks the side: the negative action triggers at -0.5 and releases
    // once the axis is back above -0.375.
    map.bindAxis(Atom::fromString(axis.negative), vendorID, productID, axisID,
                 -DefaultBindings::AXIS_TRIGGER, -DefaultBindings::AXIS_RELEASE);
    map.bindAxis(Atom::fromString(axis.positive), vendorID, productID, axisID,
                 DefaultBindings::AXIS_TRIGGER, DefaultBindings::AXIS_RELEASE);
}

void bindAxesByCode(InputMap& map, int32_t vendorID, int32_t productID,
                    std::span<const uint16_t> axisCodes, std::span<const MovementAxis> axes) {
    for (const MovementAxis& axis : axes) {
        int32_t index = indexOf(axisCodes, axis.code);
        if (index >= 0) {
            bindMovementAxis(map, vendorID, productID, static_cast<uint32_t>(index), axis);
        }
    }
}

}  // namespace

namespace DefaultBindings {

void bindKeys(InputMap& map) {
    for (const auto& binding : DEFAULT_KEY_BINDINGS) {
        map.bindKey(Atom::fromString(binding.action), binding.keyCode);
    }
}

void bindFreeKeysOf(InputMap& map, const char* action) {
    for (const auto& binding : DEFAULT_KEY_BINDINGS) {
        // A key held by any action counts as taken, `action` included. The test runs anew for each
        // key because the bind below may have extended the list.
        const bool taken = std::any_of(map.keyboardBindings.begin(), map.keyboardBindings.end(),
                                       [&binding](const InputMap::KeyboardBinding& key) {
                                           return key.keyCode == binding.keyCode;
                                       });
        if (std::strcmp(binding.action, action) == 0 && !taken) {
            map.bindKey(Atom::fromString(action), binding.keyCode);
        }
    }
}

bool bindGamepad(InputMap& map, int32_t vendorID, int32_t productID,
                 std::span<const uint16_t> buttonCodes, std::span<const uint16_t> axisCodes) {
    if (const InputMap::GamepadMap* stored = map.gamepadMap(vendorID, productID)) {
        // A map emptied by unbinding still exists, so the lists decide: with both empty the
        // defaults are given again.
        if (!stored->buttonBindings.empty() || !stored->axisBindings.empty()) {
            return false;
        }
    }
    const bool gamepadLayout = indexOf(buttonCodes, BTN_SOUTH) >= 0;
    if (gamepadLayout) {
        bindAxesByCode(map, vendorID, productID, axisCodes, STICK_AXES);
        for (const CodeAction& button : GAMEPAD_BUTTONS) {
            int32_t index = indexOf(buttonCodes, button.code);
            if (index >= 0) {
                map.bindButton(Atom::fromString(button.action), vendorID, productID,
                               static_cast<uint32_t>(index));
            }
        }
    } else {
        // Axis codes are ignored here: index 0 moves left and right, index 1 up and down. The
        // limit of 2 is also the length of STICK_AXES.
        for (uint32_t axis = 0; axis < std::min<size_t>(axisCodes.size(), 2); axis++) {
            bindMovementAxis(map, vendorID, productID, axis, STICK_AXES[axis]);
        }
        if (!buttonCodes.empty()) {
            map.bindButton(Atom::fromString("attack"), vendorID, productID, 0);
        }
        if (buttonCodes.size() > 1) {
            map.bindButton(Atom::fromString("special"), vendorID, productID, 1);
        }
        int32_t start = indexOf(buttonCodes, JOYSTICK_START);
        // Six buttons without BTN_BASE4 pause with index 5; with four or fewer, none is given up
        // for pausing.
        if (start < 0 && buttonCodes.size() > FACE_BUTTON_COUNT) {
            start = static_cast<int32_t>(buttonCodes.size() - 1);
        }
        if (start >= 0) {
            map.bindButton(Atom::fromString("pause"), vendorID, productID,
                           static_cast<uint32_t>(start));
        }
    }
    // The hat, when the first two axes are not it already.
    for (const MovementAxis& hat : HAT_AXES) {
        int32_t index = indexOf(axisCodes, hat.code);
        // Without the gamepad layout, indexes 0 and 1 were bound above. If index 0 were ABS_HAT0Y,
        // binding it again would put up and down on the axis that already moves left and right.
        if (index >= 0 && (gamepadLayout || index >= 2)) {
            bindMovementAxis(map, vendorID, productID, static_cast<uint32_t>(index), hat);
        }
    }
    // Null when nothing above could be bound and the device had no map before; the function still
    // returns true then.
    if (InputMap::GamepadMap* made = map.gamepadMap(vendorID, productID)) {
        made->unchangedDefaults = true;
    }
    return true;
}

}  // namespace DefaultBindings
