#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/GamepadDeviceHandle.h"

// The folder of input event devices and the means to open them. The driver uses the kernel's
// through EvdevDeviceAccess; tests give it pads of their own.
class GamepadDeviceAccess {
  public:
    virtual ~GamepadDeviceAccess() = default;

    // The device folder, "/dev/input" on a real system.
    virtual std::string folder() const = 0;
    // The folder's entry names in directory order; nothing when it cannot be read.
    virtual std::optional<std::vector<std::string>> listEntries() = 0;
    // Last modification of a device node (seconds since the epoch); nothing when it cannot be
    // examined.
    virtual std::optional<time_t> modificationTime(const std::string& path) = 0;
    // Opens the device read-only; nullptr when it cannot be opened, errno then tells why.
    virtual std::unique_ptr<GamepadDeviceHandle> open(const std::string& path) = 0;

    // What can be learnt of a device without opening it: its name, whether it has a gamepad's or
    // joystick's buttons, and the group that may read its node. Nothing when not even that can
    // be learnt.
    struct Description {
        std::string name;
        bool gamepad = false;
        std::string group;
    };
    virtual std::optional<Description> describeUnopened(const std::string&) { return std::nullopt; }
};
