/*
 * This code stands in for Linux input devices, so that gamepad handling can be tested without
 * hardware. A folder object maps entry names to fake devices and hands out handles; a handle
 * answers capability queries from the device's description and passes reads on to the device's
 * event queue. A test pushes events or unplugs the device on one side while a reader blocks on the
 * other, with a mutex and a condition variable between them. The rest supplies descriptions of
 * many real pads, devices that resemble pads but are not, and helpers to poll and shut down the
 * driver.
 */
#include "FakeGamepadDevices.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include "shell/Gamepad.h"

namespace {

// Shares ownership of the device, so a reader can keep using it after the folder has dropped the
// entry. The queries read the description without a lock, so it must not change while a handle is
// in use.
class FakeHandle : public GamepadDeviceHandle {
  public:
    explicit FakeHandle(std::shared_ptr<FakeInputDevice> device) : device_(std::move(device)) {}

    // Answers like the kernel's capability query: type 0 asks which event types exist, other types
    // ask for their codes. Bits are packed lowest first, so BTN_SOUTH (0x130, 304) is bit 0 of
    // byte 38. A type not handled here gives an all-zero answer and still succeeds.
    bool queryBits(unsigned eventType, std::span<uint8_t> bits) override {
        std::fill(bits.begin(), bits.end(), 0);
        auto set = [&](unsigned bit) {
            // Codes beyond the caller's buffer are dropped, so a short buffer gets a truncated
            // answer and no overrun.
            if (bit / 8 < bits.size()) {
                bits[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
            }
        };
        if (eventType == 0) {
            for (unsigned type : device_->description.eventTypes) {
                set(type);
            }
        } else if (eventType == EV_KEY) {
            for (unsigned key : device_->description.keys) {
                set(key);
            }
        } else if (eventType == EV_ABS) {
            for (const auto& [code, info] : device_->description.axes) {
                set(code);
            }
        }
        return true;
    }
    std::string queryName() override { return device_->description.name; }
    bool queryID(input_id& id) override {
        id = device_->description.id;
        return true;
    }
    // Fails for an axis the description lacks and then leaves info untouched.
    bool queryAbsInfo(unsigned axisCode, input_absinfo& info) override {
        auto axis = device_->description.axes.find(axisCode);
        if (axis == device_->description.axes.end()) {
            return false;
        }
        info = axis->second;
        return true;
    }
    ReadResult readEvent(input_event& event) override { return device_->read(event); }
    // The stop flag belongs to the device, not to this handle, so it ends reading for every handle
    // on the same device.
    void stop() override { device_->stopReading(); }

  private:
    std::shared_ptr<FakeInputDevice> device_;
};

}  // namespace

// Splits the time into whole seconds and microseconds: 12.25 becomes 12 and 250000. Using floor
// keeps the fraction from going negative, so -0.25 becomes -1 and 750000. Rounding avoids losing a
// microsecond when the fraction is stored slightly too low.
void FakeInputDevice::send(unsigned type, unsigned code, int32_t value, double timestamp) {
    input_event event = {};
    event.input_event_sec = static_cast<time_t>(std::floor(timestamp));
    event.input_event_usec =
        static_cast<suseconds_t>(std::lround((timestamp - std::floor(timestamp)) * 1e6));
    event.type = static_cast<uint16_t>(type);
    event.code = static_cast<uint16_t>(code);
    event.value = value;
    // The event is complete before the lock is taken, so the lock covers just the queue.
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
}

// Leaves the queue alone: events sent before the unplugging are still delivered before the reader
// is told that the device has ended.
void FakeInputDevice::unplug() {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    changed_.notify_all();
}

// Blocks until there is something to report. The order of the checks matters: a stop wins over
// queued events, and queued events win over an unplug.
GamepadDeviceHandle::ReadResult FakeInputDevice::read(input_event& event) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping and after each wakeup, so an event sent before the
    // reader arrived is not missed and a spurious wakeup does no harm.
    changed_.wait(lock, [&] { return stopped_ || unplugged_ || !events_.empty(); });
    if (stopped_) {
        return GamepadDeviceHandle::ReadResult::stopped;
    }
    if (!events_.empty()) {
        event = events_.front();
        events_.pop_front();
        return GamepadDeviceHandle::ReadResult::event;
    }
    return GamepadDeviceHandle::ReadResult::ended;
}

// Wakes a reader blocked in read(), which lets another thread end it. No method here clears the
// flag, so later reads return stopped at once, even with events queued.
void FakeInputDevice::stopReading() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

// Creates a new device each time, so an entry that is plugged in again starts with an empty queue.
// The caller keeps the returned pointer to send events.
std::shared_ptr<FakeInputDevice> FakeDeviceFolder::plug(const std::string& entry,
                                                        const FakeDeviceDescription& description) {
    auto device = std::make_shared<FakeInputDevice>(description);
    std::lock_guard lock(mutex_);
    // Both maps change under one lock, so no other call sees a device without its modification
    // time.
    devices_[entry] = device;
    modified_[entry] = time(nullptr);
    return device;
}

void FakeDeviceFolder::unplug(const std::string& entry) {
    std::shared_ptr<FakeInputDevice> device;
    {
        std::lock_guard lock(mutex_);
        // For an unknown entry the subscript inserts a null pointer, which the erase removes
        // again; hence the null check below.
        device = devices_[entry];
        devices_.erase(entry);
        modified_.erase(entry);
    }
    // Done after the folder's lock is released, so the two mutexes are not held together.
    if (device) {
        device->unplug();
    }
}

// A minimal pad with three buttons and one stick. Its axes run from 0 to 255 and report a current
// value of 0, the low end and not the middle.
FakeDeviceDescription FakeDeviceFolder::gamepad(const std::string& name, uint16_t vendor,
                                                uint16_t product) {
    FakeDeviceDescription pad;
    pad.name = name;
    pad.id = {BUS_USB, vendor, product, 1};
    pad.eventTypes = {EV_SYN, EV_KEY, EV_ABS};
    pad.keys = {BTN_SOUTH, BTN_EAST, BTN_START};
    pad.axes[ABS_X] = {0, 0, 255, 0, 0, 0};
    pad.axes[ABS_Y] = {0, 0, 255, 0, 0, 0};
    return pad;
}

std::optional<std::vector<std::string>> FakeDeviceFolder::listEntries() {
    std::lock_guard lock(mutex_);
    // Names that are no plugged device come first, so a caller has to filter the listing. They are
    // in neither map, so asking for their time or opening them fails.
    std::vector<std::string> names = {".", "..", "by-id", "mice"};
    for (const auto& [entry, device] : devices_) {
        names.push_back(entry);
    }
    return names;
}

std::optional<time_t> FakeDeviceFolder::modificationTime(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Only the last path component is looked up: /dev/input/event3 becomes event3. Without a
    // slash, rfind returns npos, and adding 1 wraps to 0, which keeps the whole string.
    auto entry = modified_.find(path.substr(path.rfind('/') + 1));
    if (entry == modified_.end()) {
        return std::nullopt;
    }
    return entry->second;
}

// Sets errno as the system call would, so a caller can tell a vanished device (ENOENT) from one it
// has no permission to read (EACCES).
std::unique_ptr<GamepadDeviceHandle> FakeDeviceFolder::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto entry = devices_.find(path.substr(path.rfind('/') + 1));
    if (entry == devices_.end()) {
        errno = ENOENT;
        return nullptr;
    }
    if (entry->second->description.unreadable) {
        errno = EACCES;
        return nullptr;
    }
    return std::make_unique<FakeHandle>(entry->second);
}

// Does not look at the unreadable flag, so a device that open() refuses can still be described.
std::optional<GamepadDeviceAccess::Description> FakeDeviceFolder::describeUnopened(
    const std::string& path) {
    std::lock_guard lock(mutex_);
    auto entry = devices_.find(path.substr(path.rfind('/') + 1));
    if (entry == devices_.end()) {
        return std::nullopt;
    }
    const FakeDeviceDescription& device = entry->second->description;
    Description description;
    description.name = device.name;
    for (unsigned key : device.keys) {
        // One key in the joystick and gamepad range, 0x120 up to but not including 0x140, is
        // enough. BTN_SOUTH (0x130) counts; BTN_LEFT (0x110) and BTN_TOUCH (0x14a) do not.
        description.gamepad = description.gamepad || (key >= BTN_JOYSTICK && key < BTN_DIGI);
    }
    description.group = device.group;
    return description;
}

namespace {

// The current value is the middle by integer division: 0 to 255 gives 127, and both -32768 to
// 32767 and -1 to 1 give 0. The fields are value, minimum, maximum, fuzz, flat and resolution.
input_absinfo range(int32_t minimum, int32_t maximum, int32_t flat = 0) {
    return {(minimum + maximum) / 2, minimum, maximum, 0, flat, 0};
}

FakeDeviceDescription describe(const std::string& name, uint16_t vendor, uint16_t product,
                               std::set<unsigned> keys, std::map<unsigned, input_absinfo> axes) {
    FakeDeviceDescription pad;
    pad.name = name;
    pad.id = {BUS_USB, vendor, product, 0x111};
    pad.eventTypes = {EV_SYN, EV_KEY, EV_ABS};
    pad.keys = std::move(keys);
    pad.axes = std::move(axes);
    return pad;
}

// What the console pads below have in common. Digital triggers and d-pad buttons are left out,
// because they vary by pad and are added where needed.
const std::set<unsigned> CONSOLE_BUTTONS = {BTN_SOUTH, BTN_EAST,   BTN_NORTH,  BTN_WEST,
                                            BTN_TL,    BTN_TR,     BTN_SELECT, BTN_START,
                                            BTN_MODE,  BTN_THUMBL, BTN_THUMBR};

// The triggers are ABS_Z and ABS_RZ, which leaves ABS_RX and ABS_RY for the right stick. Without a
// hat the d-pad has to be reported as buttons.
std::map<unsigned, input_absinfo> consoleAxes(input_absinfo stick, input_absinfo trigger,
                                              bool hat) {
    std::map<unsigned, input_absinfo> axes = {{ABS_X, stick},  {ABS_Y, stick},   {ABS_RX, stick},
                                              {ABS_RY, stick}, {ABS_Z, trigger}, {ABS_RZ, trigger}};
    if (hat) {
        axes[ABS_HAT0X] = range(-1, 1);
        axes[ABS_HAT0Y] = range(-1, 1);
    }
    return axes;
}

// Presses down through the hat: 1 on ABS_HAT0Y, and 0 when released. Pads that move in another way
// overwrite these fields afterwards.
RealPad hatPad(FakeDeviceDescription description) {
    RealPad pad;
    pad.description = std::move(description);
    pad.moveAxis = ABS_HAT0Y;
    pad.moveDownValue = 1;
    pad.moveRestValue = 0;
    pad.southButton = BTN_SOUTH;
    pad.startButton = BTN_START;
    return pad;
}

// A pad with joystick buttons: the first is taken for the south one, the tenth is start.
RealPad joystickPad(FakeDeviceDescription description, int moveAxis, int32_t moveDownValue,
                    int32_t moveRestValue) {
    RealPad pad;
    pad.description = std::move(description);
    pad.moveAxis = moveAxis;
    pad.moveDownValue = moveDownValue;
    pad.moveRestValue = moveRestValue;
    // BTN_TRIGGER is 0x120 and BTN_BASE4 is 0x129, nine codes further on and therefore the tenth
    // button.
    pad.southButton = BTN_TRIGGER;
    pad.startButton = BTN_BASE4;
    return pad;
}

}  // namespace

// Each entry pairs a device description with the input that means down, south and start on that
// pad, so one test can run over them all. A new pad needs codes that its own description declares.
std::vector<RealPad> realPads() {
    const input_absinfo xboxStick = range(-32768, 32767, 128);
    std::vector<RealPad> pads;
    // xpad: the Xbox 360 pad, the Xbox One pad, the Series pad.
    pads.push_back(hatPad(describe("Microsoft X-Box 360 pad", 0x045e, 0x028e, CONSOLE_BUTTONS,
                                   consoleAxes(xboxStick, range(0, 255), true))));
    pads.push_back(hatPad(describe("Microsoft X-Box One pad", 0x045e, 0x02ea, CONSOLE_BUTTONS,
                                   consoleAxes(xboxStick, range(0, 1023), true))));
    {
        // Pushed down with the left stick this time, fully.
        RealPad series =
            hatPad(describe("Microsoft Xbox Series S|X Controller", 0x045e, 0x0b12, CONSOLE_BUTTONS,
                            consoleAxes(xboxStick, range(0, 1023), true)));
        // Replaces the hat movement set by hatPad. The stick's rest value of 0 agrees with the
        // middle that range() computes for it.
        series.moveAxis = ABS_Y;
        series.moveDownValue = 32767;
        series.moveRestValue = 0;
        pads.push_back(series);
    }
    // hid-sony: the PlayStation 3 pad reports its d-pad as buttons.
    {
        std::set<unsigned> keys = CONSOLE_BUTTONS;
        keys.insert({BTN_TL2, BTN_TR2, BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT});
        RealPad ps3 = hatPad(describe("Sony PLAYSTATION(R)3 Controller", 0x054c, 0x0268, keys,
                                      consoleAxes(range(0, 255), range(0, 255), false)));
        // No axis moves this pad, so -1 marks the axis as absent and the button below is used in
        // its place.
        ps3.moveAxis = -1;
        ps3.moveDownButton = BTN_DPAD_DOWN;
        pads.push_back(ps3);
    }
    // hid-sony and hid-playstation: the PlayStation 4 and 5 pads.
    {
        std::set<unsigned> keys = CONSOLE_BUTTONS;
        // These pads report each trigger twice, as a button and as an analog axis.
        keys.insert({BTN_TL2, BTN_TR2});
        pads.push_back(
            hatPad(describe("Sony Interactive Entertainment Wireless Controller", 0x054c, 0x09cc,
                            keys, consoleAxes(range(0, 255), range(0, 255), true))));
        RealPad ps5 =
            hatPad(describe("Sony Interactive Entertainment DualSense Wireless Controller", 0x054c,
                            0x0ce6, keys, consoleAxes(range(0, 255), range(0, 255), true)));
        // Down with the left stick, which rests in the middle of 0 to 255.
        ps5.moveAxis = ABS_Y;
        ps5.moveDownValue = 255;
        // The exact middle is 127.5, so 128 is as near as the 127 that range() puts in the
        // description.
        ps5.moveRestValue = 128;
        pads.push_back(ps5);
    }
    // hid-nintendo: digital triggers and a capture button; the d-pad as a hat on recent
    // kernels, as buttons on older ones.
    {
        std::set<unsigned> keys = CONSOLE_BUTTONS;
        keys.insert({BTN_TL2, BTN_TR2, BTN_Z});
        const input_absinfo stick = range(-32767, 32767, 500);
        // No ABS_Z or ABS_RZ, since the triggers are purely digital here.
        std::map<unsigned, input_absinfo> axes = {
            {ABS_X, stick}, {ABS_Y, stick}, {ABS_RX, stick}, {ABS_RY, stick}};
        std::map<unsigned, input_absinfo> withHat = axes;
        withHat[ABS_HAT0X] = range(-1, 1);
        withHat[ABS_HAT0Y] = range(-1, 1);
        pads.push_back(
            hatPad(describe("Nintendo Switch Pro Controller", 0x057e, 0x2009, keys, withHat)));
        // The first pad received its own copy of the set, so adding d-pad buttons now affects only
        // the second.
        keys.insert({BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT});
        RealPad older = hatPad(
            describe("Nintendo Switch Pro Controller (d-pad buttons)", 0x057e, 0x2019, keys, axes));
        older.moveAxis = -1;
        older.moveDownButton = BTN_DPAD_DOWN;
        pads.push_back(older);
    }
    // hid-generic: joystick buttons in the pad's own order, no south button.
    {
        std::set<unsigned> tenButtons;
        // Relies on the codes being consecutive: 0x120 to 0x129 gives ten buttons.
        for (unsigned code = BTN_TRIGGER; code <= BTN_BASE4; code++) {
            tenButtons.insert(code);
        }
        // Its d-pad swings the first two axes to their ends.
        RealPad snes = joystickPad(describe("usb gamepad", 0x0810, 0xe501, tenButtons,
                                            {{ABS_X, range(0, 255)}, {ABS_Y, range(0, 255)}}),
                                   ABS_Y, 255, 127);
        pads.push_back(snes);

        std::set<unsigned> twelveButtons = tenButtons;
        // Two more at the end make twelve; start remains the tenth.
        twelveButtons.insert({BTN_BASE5, BTN_BASE6});
        pads.push_back(joystickPad(
            describe("DragonRise Inc.   Generic   USB  Joystick  ", 0x0079, 0x0006, twelveButtons,
                     {{ABS_X, range(0, 255)},
                      {ABS_Y, range(0, 255)},
                      {ABS_Z, range(0, 255)},
                      {ABS_RX, range(0, 255)},
                      {ABS_RZ, range(0, 255)},
                      {ABS_HAT0X, range(-1, 1)},
                      {ABS_HAT0Y, range(-1, 1)}}),
            ABS_HAT0Y, 1, 0));

        // Eight buttons: start is the last.
        std::set<unsigned> eightButtons;
        // Stops at BTN_BASE2 (0x127), the eighth code.
        for (unsigned code = BTN_TRIGGER; code <= BTN_BASE2; code++) {
            eightButtons.insert(code);
        }
        // Keeps the movement and south button of the ten-button pad. Start must be replaced,
        // because BTN_BASE4 is not among the eight buttons.
        RealPad small = snes;
        small.description = describe("USB Gamepad ", 0x0583, 0x2060, eightButtons,
                                     {{ABS_X, range(0, 255)}, {ABS_Y, range(0, 255)}});
        small.startButton = BTN_BASE2;
        pads.push_back(small);
    }
    return pads;
}

// Devices that come with a PlayStation 4 pad and share its vendor and product numbers, so those
// alone cannot tell them from the pad. The sensors have stick-like axes but no keys, and the
// touchpad's keys all lie outside the gamepad range.
std::vector<FakeDeviceDescription> padCompanionDevices() {
    const input_absinfo motion = range(-32768, 32767);
    FakeDeviceDescription sensors;
    sensors.name = "Sony Interactive Entertainment Wireless Controller Motion Sensors";
    sensors.id = {BUS_USB, 0x054c, 0x09cc, 0x8111};
    sensors.eventTypes = {EV_SYN, EV_ABS, EV_MSC};
    sensors.axes = {{ABS_X, motion},  {ABS_Y, motion},  {ABS_Z, motion},
                    {ABS_RX, motion}, {ABS_RY, motion}, {ABS_RZ, motion}};
    FakeDeviceDescription touchpad;
    touchpad.name = "Sony Interactive Entertainment Wireless Controller Touchpad";
    touchpad.id = {BUS_USB, 0x054c, 0x09cc, 0x8111};
    touchpad.eventTypes = {EV_SYN, EV_KEY, EV_ABS};
    touchpad.keys = {BTN_LEFT, BTN_TOOL_FINGER, BTN_TOUCH, BTN_TOOL_DOUBLETAP};
    touchpad.axes = {{ABS_X, range(0, 1919)},
                     {ABS_Y, range(0, 941)},
                     {ABS_MT_SLOT, range(0, 1)},
                     {ABS_MT_POSITION_X, range(0, 1919)},
                     {ABS_MT_POSITION_Y, range(0, 941)},
                     {ABS_MT_TRACKING_ID, range(0, 65535)}};
    return {sensors, touchpad};
}

// Shuts the driver down first and then clears the callbacks, so that none set by one test stays
// registered for the next.
void shutDownGamepadDriver() {
    Gamepad::shutdown();
    Gamepad::deviceAttachFunc(nullptr, nullptr);
    Gamepad::deviceRemoveFunc(nullptr, nullptr);
    Gamepad::buttonDownFunc(nullptr, nullptr);
    Gamepad::buttonUpFunc(nullptr, nullptr);
    Gamepad::axisMoveFunc(nullptr, nullptr);
}

// Runs the driver until the condition holds or five seconds pass. The condition is called
// repeatedly, so it must give a meaningful answer each time. The short sleep gives other threads a
// chance to deliver events.
bool pollGamepadsUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        Gamepad::detectDevices();
        Gamepad::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Checked once more, so a change made by the last round before the deadline still counts.
    return condition();
}
