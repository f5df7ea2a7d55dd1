#pragma once

#include "shell/GamepadDeviceAccess.h"

// The kernel's input event devices under "/dev/input".
class EvdevDeviceAccess : public GamepadDeviceAccess {
  public:
    std::string folder() const override;
    std::optional<std::vector<std::string>> listEntries() override;
    std::optional<time_t> modificationTime(const std::string& path) override;
    std::unique_ptr<GamepadDeviceHandle> open(const std::string& path) override;
    // From the kernel's description in /sys/class/input, which anyone may read.
    std::optional<Description> describeUnopened(const std::string& path) override;
};
