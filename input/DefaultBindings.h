#pragma once

#include <cstdint>
#include <span>

class InputMap;

// The bindings the game starts with: keys on a first start, and for a gamepad the layout its
// kernel driver describes, so a pad plugged in works at once. The game's actions are "left",
// "right", "down", "up", "attack", "special" and "pause".
namespace DefaultBindings {

// Axis bindings made here and on the controls screen trigger at half way and release below
// three eighths, on the side of their sign.
inline constexpr float AXIS_TRIGGER = 0.5f;
inline constexpr float AXIS_RELEASE = 0.375f;

// Arrows and WASD move, space, Z and slash attack, V, X and period do the special, P pauses.
void bindKeys(InputMap& map);
// Binds the default keys of `action` that no action has now.
void bindFreeKeysOf(InputMap& map, const char* action);

// When `map` holds no binding for the pad model (vendorID, productID), gives it the default
// layout of a pad whose button i has the kernel key code buttonCodes[i] and whose axis j the
// absolute axis code axisCodes[j], and returns true. The new device map is marked as unchanged
// defaults, so it is not stored until the player changes it.
//
// A pad with a south face button (BTN_SOUTH) follows the kernel's gamepad layout: the left stick,
// the hat and the d-pad buttons move; south attacks; east, west and north do the special (so a
// driver that swaps west and north makes no difference); start pauses. Any other device
// (joystick-style buttons from BTN_TRIGGER up) attacks with its first button, does the special
// with its second and moves with its first two axes and its hat; the tenth joystick button,
// start in the common order of USB pads, pauses, or else the last button of a pad with more than
// four.
bool bindGamepad(InputMap& map, int32_t vendorID, int32_t productID,
                 std::span<const uint16_t> buttonCodes, std::span<const uint16_t> axisCodes);

}  // namespace DefaultBindings
