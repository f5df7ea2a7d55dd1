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
    // Opens the device read-only; nullptr when it cannot be opened.
    virtual std::unique_ptr<GamepadDeviceHandle> open(const std::string& path) = 0;
};
