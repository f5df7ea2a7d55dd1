#pragma once

#include <cstdint>
#include <string>

struct GamepadDevice;

// A pad's buttons and axes named as a player knows them, from the kernel's code of each (see
// GamepadDevice::buttonCodes and axisCodes): "south button", "left shoulder button", "left stick
// up", "d-pad right". A control whose code names no place on a pad (the generic buttons of a
// joystick-style pad), or of a pad that is not plugged in (`device` null), is named by its
// number from 1: "button 3", "axis 2 positive".
namespace GamepadControlNames {

std::string button(const GamepadDevice* device, uint32_t index);
// One direction of an axis: the direction it moves in when its value falls (`positive` false)
// or grows.
std::string axisDirection(const GamepadDevice* device, uint32_t index, bool positive);
// An axis as a whole: "left stick across", "right trigger", "axis 2".
std::string axis(const GamepadDevice* device, uint32_t index);

}  // namespace GamepadControlNames
