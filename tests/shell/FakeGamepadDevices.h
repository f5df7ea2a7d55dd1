#pragma once

#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "shell/GamepadDeviceAccess.h"

// What a fake device reports about itself.
struct FakeDeviceDescription {
    std::string name;
    input_id id = {};
    std::set<unsigned> eventTypes;
    std::set<unsigned> keys;
    std::map<unsigned, input_absinfo> axes;
    // A node this user may not read, which only members of `group` may.
    bool unreadable = false;
    std::string group = "input";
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
    std::optional<Description> describeUnopened(const std::string& path) override;

  private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<FakeInputDevice>> devices_;
    std::map<std::string, time_t> modified_;
};

// Stops the gamepad driver and forgets every callback, for the end of a test.
void shutDownGamepadDriver();
// Polls the driver (new devices, then the queued changes) until `condition` holds or five seconds
// have passed; whether it holds.
bool pollGamepadsUntil(const std::function<bool()>& condition);

// A real pad as its kernel driver presents it, and how a player works it: which events push the
// stick or d-pad down and back, and which button codes are its south face button and start.
struct RealPad {
    FakeDeviceDescription description;
    // Pushes "down" on the pad the way its d-pad or stick does (an axis and its value at the
    // extreme, or a d-pad button when axis is -1), and the code of the axis or button.
    int moveAxis = -1;
    int32_t moveDownValue = 0;
    int32_t moveRestValue = 0;
    unsigned moveDownButton = 0;
    unsigned southButton = 0;
    unsigned startButton = 0;
};

// The capability sets of common pads: the console pads of the last three generations (xpad,
// hid-sony, hid-playstation), Switch Pro-style pads (hid-nintendo, with a hat and with d-pad
// buttons) and generic USB pads (hid-generic) with joystick buttons.
std::vector<RealPad> realPads();
// Devices that come with some pads but are not pads: a motion sensor and a touchpad.
std::vector<FakeDeviceDescription> padCompanionDevices();
