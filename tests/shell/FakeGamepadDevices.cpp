/*
 * Provides in-memory gamepads and a device folder that behave like Linux input devices, so tests
 * need no hardware. A test plugs a description into FakeDeviceFolder and sends events through the
 * returned FakeInputDevice, while the code under test opens the entry by path and reads through a
 * FakeHandle. The device is shared between both sides: a reader blocks on its condition variable
 * until an event, an unplug or a stop arrives. Folder and devices each have their own mutex, so
 * the two sides may run on different threads.
 */
#include "FakeGamepadDevices.h"

#include <cmath>

namespace {

class FakeHandle : public GamepadDeviceHandle {
  public:
    // Shares ownership of the device, so the handle stays usable after the folder has dropped the
    // entry.
    explicit FakeHandle(std::shared_ptr<FakeInputDevice> device) : device_(std::move(device)) {}

    bool queryBits(unsigned eventType, std::span<uint8_t> bits) override {
        std::fill(bits.begin(), bits.end(), 0);
        auto set = [&](unsigned bit) {
            // Bits beyond the caller's buffer are dropped rather than written. BTN_SOUTH, 304,
            // lands in byte 38 at bit 0, so the buffer needs at least 39 bytes to show it.
            if (bit / 8 < bits.size()) {
                bits[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
            }
        };
        // As with the kernel's query, type 0 asks for the event types themselves. Types not
        // handled below leave the buffer zeroed and still report success.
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
    bool queryAbsInfo(unsigned axisCode, input_absinfo& info) override {
        auto axis = device_->description.axes.find(axisCode);
        if (axis == device_->description.axes.end()) {
            return false;
        }
        info = axis->second;
        return true;
    }
    ReadResult readEvent(input_event& event) override { return device_->read(event); }
    void stop() override { device_->stopReading(); }

  private:
    std::shared_ptr<FakeInputDevice> device_;
};

}  // namespace

void FakeInputDevice::send(unsigned type, unsigned code, int32_t value, double timestamp) {
    input_event event = {};
    // Splits seconds into whole seconds and microseconds, so 12.25 becomes 12 and 250000. Rounding
    // down keeps the fraction from being negative, even before time zero: -0.5 gives -1 and
    // 500000.
    event.input_event_sec = static_cast<time_t>(std::floor(timestamp));
    event.input_event_usec =
        static_cast<suseconds_t>(std::lround((timestamp - std::floor(timestamp)) * 1e6));
    event.type = static_cast<uint16_t>(type);
    event.code = static_cast<uint16_t>(code);
    event.value = value;
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
}

void FakeInputDevice::unplug() {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    changed_.notify_all();
}

// Blocks until there is something to report. A stop wins over queued events, and queued events win
// over an unplug, so everything sent before unplugging is still delivered before the reader sees
// the end.
GamepadDeviceHandle::ReadResult FakeInputDevice::read(input_event& event) {
    std::unique_lock lock(mutex_);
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

// The flag belongs to the device, not to one handle, so it wakes and ends reading for every handle
// on that device.
void FakeInputDevice::stopReading() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

std::shared_ptr<FakeInputDevice> FakeDeviceFolder::plug(const std::string& entry,
                                                        const FakeDeviceDescription& description) {
    auto device = std::make_shared<FakeInputDevice>(description);
    std::lock_guard lock(mutex_);
    // Plugging into an entry already in use replaces its device here, but the old one isn't
    // unplugged, so its readers go on waiting.
    devices_[entry] = device;
    modified_[entry] = time(nullptr);
    return device;
}

void FakeDeviceFolder::unplug(const std::string& entry) {
    std::shared_ptr<FakeInputDevice> device;
    {
        std::lock_guard lock(mutex_);
        // An unknown entry yields an empty pointer, and the slot this lookup creates is erased
        // again at once, so unplugging it does nothing.
        device = devices_[entry];
        devices_.erase(entry);
        modified_.erase(entry);
    }
    if (device) {
        // Called after the folder's lock is released, so the two mutexes aren't held together.
        device->unplug();
    }
}

FakeDeviceDescription FakeDeviceFolder::gamepad(const std::string& name, uint16_t vendor,
                                                uint16_t product) {
    FakeDeviceDescription pad;
    pad.name = name;
    pad.id = {BUS_USB, vendor, product, 1};
    pad.eventTypes = {EV_SYN, EV_KEY, EV_ABS};
    pad.keys = {BTN_SOUTH, BTN_EAST, BTN_START};
    // The fields start with value, minimum and maximum: both axes run from 0 to 255 and rest at 0,
    // the low end rather than the middle.
    pad.axes[ABS_X] = {0, 0, 255, 0, 0, 0};
    pad.axes[ABS_Y] = {0, 0, 255, 0, 0, 0};
    return pad;
}

std::optional<std::vector<std::string>> FakeDeviceFolder::listEntries() {
    std::lock_guard lock(mutex_);
    // A real input folder also holds entries that aren't event devices, so callers have to filter
    // these names out.
    std::vector<std::string> names = {".", "..", "by-id", "mice"};
    for (const auto& [entry, device] : devices_) {
        names.push_back(entry);
    }
    return names;
}

std::optional<time_t> FakeDeviceFolder::modificationTime(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Keeps what follows the last slash, so "/dev/input/event3" is looked up as "event3". Without
    // a slash, npos + 1 wraps to 0 and the whole path is used.
    auto entry = modified_.find(path.substr(path.rfind('/') + 1));
    if (entry == modified_.end()) {
        return std::nullopt;
    }
    return entry->second;
}

std::unique_ptr<GamepadDeviceHandle> FakeDeviceFolder::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto entry = devices_.find(path.substr(path.rfind('/') + 1));
    if (entry == devices_.end()) {
        return nullptr;
    }
    // Each call makes a new handle, but handles on one entry share its queue, so an event read
    // through one is gone for the others.
    return std::make_unique<FakeHandle>(entry->second);
}
