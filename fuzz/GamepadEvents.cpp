// Presents arbitrary bytes to the gamepad driver as one input device: its capability bits, its
// axis ranges and then the events it sends before it goes away.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shell/Gamepad.h"
#include "shell/GamepadDeviceAccess.h"

namespace {

// Reads the input front to back; missing bytes read as zero.
class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Copies what is left and zeroes the rest of the target: with 3 bytes left and a count of 4,
    // three are copied and one is zeroed. The position advances by the copied bytes alone, so it
    // cannot pass size_ and the subtraction cannot wrap.
    void read(void* target, size_t count) {
        size_t available = std::min(count, size_ - position_);
        memcpy(target, data_ + position_, available);
        memset(static_cast<uint8_t*>(target) + available, 0, count - available);
        position_ += available;
    }
    bool atEnd() const { return position_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// The fixed arrays are filled from the input in this order, and the remainder becomes events. With
// the Linux limits they take 4 + 96 + 8 + 512 = 620 bytes, so a shorter input describes a device
// without events. The three bit arrays hold one bit per code.
struct DeviceBytes {
    uint8_t eventTypes[(EV_MAX + 1) / 8];
    uint8_t keys[(KEY_MAX + 1) / 8];
    uint8_t axes[(ABS_MAX + 1) / 8];
    int32_t ranges[ABS_MAX + 1][2];
    std::vector<input_event> events;
};

// Borrows the device bytes, which must outlive the handle. The event position belongs to the
// handle, so opening the device again replays its events from the first.
class FuzzHandle : public GamepadDeviceHandle {
  public:
    explicit FuzzHandle(const DeviceBytes& device) : device_(device) {}
    bool queryBits(unsigned eventType, std::span<uint8_t> bits) override {
        std::fill(bits.begin(), bits.end(), 0);
        // Type 0 asks which event types exist; a type other than key or axis gets an empty source,
        // so its bits stay zero.
        std::span<const uint8_t> source = eventType == 0        ? std::span(device_.eventTypes)
                                          : eventType == EV_KEY ? std::span(device_.keys)
                                          : eventType == EV_ABS ? std::span(device_.axes)
                                                                : std::span<const uint8_t>();
        // Bounded by the shorter side, since the caller chooses how large its bit buffer is.
        std::copy_n(source.begin(), std::min(source.size(), bits.size()), bits.begin());
        return true;
    }
    std::string queryName() override { return "fuzz"; }
    bool queryID(input_id& id) override {
        id = {};
        return true;
    }
    bool queryAbsInfo(unsigned axisCode, input_absinfo& info) override {
        // ranges has ABS_MAX + 1 entries, so ABS_MAX itself is still a valid index.
        if (axisCode > ABS_MAX) {
            return false;
        }
        info = {};
        // The limits come straight from the input, so minimum may equal or exceed maximum.
        info.minimum = device_.ranges[axisCode][0];
        info.maximum = device_.ranges[axisCode][1];
        return true;
    }
    ReadResult readEvent(input_event& event) override {
        if (next_ >= device_.events.size()) {
            return ReadResult::ended;
        }
        event = device_.events[next_++];
        return ReadResult::event;
    }
    void stop() override {}

  private:
    const DeviceBytes& device_;
    size_t next_ = 0;
};

class FuzzDeviceFolder : public GamepadDeviceAccess {
  public:
    explicit FuzzDeviceFolder(const DeviceBytes& device) : device_(device) {}
    std::string folder() const override { return "/dev/input"; }
    std::optional<std::vector<std::string>> listEntries() override {
        return std::vector<std::string>{"event0"};
    }
    std::optional<time_t> modificationTime(const std::string&) override { return time(nullptr); }
    std::unique_ptr<GamepadDeviceHandle> open(const std::string&) override {
        return std::make_unique<FuzzHandle>(device_);
    }

  private:
    const DeviceBytes& device_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader reader(data, size);
    auto device = std::make_unique<DeviceBytes>();
    reader.read(device->eventTypes, sizeof(device->eventTypes));
    reader.read(device->keys, sizeof(device->keys));
    reader.read(device->axes, sizeof(device->axes));
    reader.read(device->ranges, sizeof(device->ranges));
    // An event uses 8 bytes: 2 for type, 2 for code and 4 for value. A cut-off tail still makes an
    // event, its missing bytes zero, so 10 bytes left give two events. The timestamp stays zero.
    while (!reader.atEnd()) {
        input_event event = {};
        reader.read(&event.type, sizeof(event.type));
        reader.read(&event.code, sizeof(event.code));
        reader.read(&event.value, sizeof(event.value));
        device->events.push_back(event);
    }

    FuzzDeviceFolder folder(*device);
    // Static so that the captureless callback can reach it, and reset because an earlier run in
    // the same process may have left it true.
    static bool removed;
    removed = false;
    Gamepad::deviceRemoveFunc([](GamepadDevice*, void*) { removed = true; }, nullptr);
    Gamepad::init(&folder);
    // Without a device no removal would be reported, and the loop below would never end.
    if (Gamepad::numDevices() != 0) {
        // The device ends after its last event; everything it sent arrives before the removal.
        while (!removed) {
            Gamepad::processEvents();
        }
    }
    // Runs while folder and the device bytes it refers to are still alive.
    Gamepad::shutdown();
    return 0;
}
