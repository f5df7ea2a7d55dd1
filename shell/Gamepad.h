#pragma once

#include <string>
#include <vector>

#include "shell/GamepadDevice.h"

class GamepadDeviceAccess;

// Finds joysticks and gamepads among the input event devices, reads each on a thread of its own
// and delivers attach, remove, button and axis changes to callbacks on the main thread.
namespace Gamepad {

using DeviceCallback = void (*)(GamepadDevice* device, void* context);
using ButtonCallback = void (*)(GamepadDevice* device, unsigned buttonID, double timestamp,
                                void* context);
using AxisCallback = void (*)(GamepadDevice* device, unsigned axisID, float value, float lastValue,
                              double timestamp, void* context);

// Starts the driver once and scans for devices, through `access` (which must outlive the
// driver) or, when null, through the kernel's devices under "/dev/input".
void init(GamepadDeviceAccess* access = nullptr);
// Stops every reader thread and releases every device and queued event.
void shutdown();
// Looks for devices that appeared since the last scan (main thread).
void detectDevices();
// Delivers the queued changes to the callbacks, in the order they happened (main thread).
void processEvents();

// What the driver has to tell the player and has not been taken yet (a pad this user may not
// read), one line each; said on standard error already.
std::vector<std::string> takeNotices();

unsigned numDevices();
// The device at `index`, or nullptr when the index is not below the count.
GamepadDevice* deviceAtIndex(unsigned index);

void deviceAttachFunc(DeviceCallback callback, void* context);
void deviceRemoveFunc(DeviceCallback callback, void* context);
void buttonDownFunc(ButtonCallback callback, void* context);
void buttonUpFunc(ButtonCallback callback, void* context);
void axisMoveFunc(AxisCallback callback, void* context);

}  // namespace Gamepad
