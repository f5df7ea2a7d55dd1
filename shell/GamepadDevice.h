#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GamepadDevicePrivate;

// One attached joystick or gamepad. The driver owns it; the record handed to the remove
// callback is released right after that callback returns.
struct GamepadDevice {
    unsigned deviceID = 0;
    std::string description;
    int32_t vendorID = 0;
    int32_t productID = 0;
    unsigned numAxes = 0;
    unsigned numButtons = 0;
    // Last delivered value of each axis (-1 to 1) and state of each button, updated on the main
    // thread as the driver delivers the changes.
    std::vector<float> axisStates;
    std::vector<bool> buttonStates;
    // The kernel's code of each button (BTN_SOUTH, BTN_TRIGGER, ...) and of each axis (ABS_X,
    // ABS_HAT0X, ...), by index: what a button or axis is for, as far as the driver of the pad
    // tells.
    std::vector<uint16_t> buttonCodes;
    std::vector<uint16_t> axisCodes;
    std::unique_ptr<GamepadDevicePrivate> privateData;

    GamepadDevice();
    ~GamepadDevice();
};
