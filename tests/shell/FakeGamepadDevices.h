#pragma once

#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "shell/GamepadDeviceAccess.h"

// What a fake device reports about itself.
struct FakeDeviceDescription {
    std::string name;
    input_id id = {};
    std::set<unsigned> eventTypes;
    std::set<unsigned> keys;
    std::map<unsigned, input_absinfo> axes;
};

// A plugged-in fake device: its description and the events a test sends through it.
class FakeInputDevice {
  public:
    explicit FakeInputDevice(FakeDeviceDescription description)
        : description(std::move(description)) {}

    const FakeDeviceDescription description;

    // Feeding and unplugging, from the test's thread.
    void send(unsigned type, unsigned code, int32_t value, double timestamp = 0.0);
    void unplug();

    // Reading, from the driver's reader thread.
    GamepadDeviceHandle::ReadResult read(input_event& event);
    void stopReading();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<input_event> events_;
    bool unplugged_ = false;
    bool stopped_ = false;
};

// A device folder of fake devices, named "event<n>" like the kernel's.
class FakeDeviceFolder : public GamepadDeviceAccess {
  public:
    // Plugs a device in under `entry`; it can be found from the next scan on.
    std::shared_ptr<FakeInputDevice> plug(const std::string& entry,
                                          const FakeDeviceDescription& description);
    // Unplugs it: its reader sees the end of the device and its entry disappears.
    void unplug(const std::string& entry);

    static FakeDeviceDescription gamepad(const std::string& name, uint16_t vendor,
                                         uint16_t product);

    std::string folder() const override { return "/dev/input"; }
    std::optional<std::vector<std::string>> listEntries() override;
    std::optional<time_t> modificationTime(const std::string& path) override;
    std::unique_ptr<GamepadDeviceHandle> open(const std::string& path) override;

  private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<FakeInputDevice>> devices_;
    std::map<std::string, time_t> modified_;
};
