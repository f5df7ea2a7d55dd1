/*
 * Finds gamepads, reads each on its own thread and hands their input to registered callbacks on
 * the thread that calls processEvents. detectDevices attaches a new pad, builds its code-to-number
 * maps and starts readDevice, which queues events; processEvents empties that queue, updates the
 * public button and axis states and calls back. They share one Driver, whose deviceLock guards the
 * device list and whose eventLock guards the queue. init must come first, since detection and
 * event processing do nothing before it, and shutdown joins the readers.
 */
#include "shell/Gamepad.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/EvdevDeviceAccess.h"
#include "shell/GamepadDeviceAccess.h"

namespace {

// Button codes 256 to 767 are mapped; keyboard keys below 256 are left out. A button map slot is
// the code minus 256, so BTN_GAMEPAD (304) uses slot 48.
constexpr unsigned FIRST_BUTTON_CODE = 256;
constexpr unsigned BUTTON_CODE_COUNT = 512;
constexpr unsigned AXIS_CODE_COUNT = 64;

}  // namespace

// What the reader thread works with. The maps turn a kernel code into a button or axis number, or
// -1 for a code not in use; they are filled before the thread starts and not changed after, so the
// reader uses them without a lock.
struct GamepadDevicePrivate {
    std::unique_ptr<GamepadDeviceHandle> handle;
    std::string path;
    std::array<int32_t, BUTTON_CODE_COUNT> buttonMap;
    std::array<int32_t, AXIS_CODE_COUNT> axisMap;
    std::array<input_absinfo, AXIS_CODE_COUNT> axisInfo;
    // The reader's own copy of the axis values, for the "last value" of each move.
    std::vector<float> lastAxisValues;
    std::thread thread;

    // The thread uses the handle and maps until it returns, so it is joined before the members go.
    // A reader must not release its own record, since it would then join itself.
    ~GamepadDevicePrivate() {
        if (thread.joinable()) {
            handle->stop();
            thread.join();
        }
    }
};

GamepadDevice::GamepadDevice() = default;
GamepadDevice::~GamepadDevice() = default;

namespace {

enum QueuedEventType {
    EVENT_ATTACH = 0,
    EVENT_REMOVE = 1,
    EVENT_BUTTON_DOWN = 2,
    EVENT_BUTTON_UP = 3,
    EVENT_AXIS_MOVE = 4,
};

// The plain device pointer stays valid because a reader queues its remove event last, and that
// event keeps the record alive until it is handled.
struct QueuedEvent {
    QueuedEventType type;
    GamepadDevice* device;
    // Remove events own the record they carry; it is released after the remove callback.
    std::unique_ptr<GamepadDevice> removedDevice;
    double timestamp = 0.0;
    unsigned id = 0;
    float value = 0.0f;
    float lastValue = 0.0f;
};

template <class Callback>
struct Registration {
    Callback callback = nullptr;
    void* context = nullptr;
};

// The locks are recursive because the attach callback runs while detectDevices holds deviceLock
// and may itself call numDevices or deviceAtIndex.
struct Driver {
    std::recursive_mutex deviceLock;
    std::recursive_mutex eventLock;
    std::vector<std::unique_ptr<GamepadDevice>> devices;
    std::vector<QueuedEvent> queue;
    Registration<Gamepad::DeviceCallback> attach;
    Registration<Gamepad::DeviceCallback> remove;
    Registration<Gamepad::ButtonCallback> buttonDown;
    Registration<Gamepad::ButtonCallback> buttonUp;
    Registration<Gamepad::AxisCallback> axisMove;
    time_t lastInputStatTime = 0;
    unsigned nextDeviceID = 0;
    bool initialised = false;
    bool processing = false;
    GamepadDeviceAccess* access = nullptr;
    std::unique_ptr<EvdevDeviceAccess> evdevAccess;
    // Pads that could not be opened for want of permission, said once each, and what was said
    // and not yet taken.
    std::set<std::string> refused;
    std::vector<std::string> notices;
};

Driver driver;

// Bits are counted from the lowest bit of the first byte: 304 is bit 0 of byte 38. A bit beyond
// the span counts as clear.
bool testBit(std::span<const uint8_t> bits, unsigned bit) {
    return bit / 8 < bits.size() && (bits[bit / 8] & (1u << (bit % 8))) != 0;
}

void queueEvent(QueuedEvent event) {
    std::lock_guard lock(driver.eventLock);
    driver.queue.push_back(std::move(event));
}

// Maps minimum..maximum to -1..1: on a 0 to 255 axis, 0 gives -1, 255 gives 1 and 128 about 0.004.
// The 64-bit differences cannot overflow, and attachDevice leaves out axes whose range is zero,
// which would divide by zero here. A value outside the range is not clamped.
float scaleAxis(const input_absinfo& info, int32_t value) {
    return static_cast<float>(static_cast<int64_t>(value) - info.minimum) /
               static_cast<float>(static_cast<int64_t>(info.maximum) - info.minimum) * 2.0f -
           1.0f;
}

// Runs on the device's own thread until stop is called or the device ends. It touches neither the
// public states nor the callbacks, which belong to processEvents.
void readDevice(GamepadDevice* device) {
    GamepadDevicePrivate& device_ = *device->privateData;
    input_event event;
    double lastTimestamp = 0.0;
    for (;;) {
        GamepadDeviceHandle::ReadResult result = device_.handle->readEvent(event);
        if (result == GamepadDeviceHandle::ReadResult::stopped) {
            return;
        }
        if (result == GamepadDeviceHandle::ReadResult::ended) {
            break;
        }
        double timestamp = static_cast<double>(event.input_event_sec) +
                           static_cast<double>(event.input_event_usec) * 1e-6;
        lastTimestamp = timestamp;
        if (event.type == EV_ABS && event.code < AXIS_CODE_COUNT &&
            device_.axisMap[event.code] != -1) {
            auto axis = static_cast<unsigned>(device_.axisMap[event.code]);
            float value = scaleAxis(device_.axisInfo[event.code], event.value);
            // The previous value comes from the reader's own copy, since axisStates lags behind
            // until the queue is processed.
            queueEvent({EVENT_AXIS_MOVE, device, nullptr, timestamp, axis, value,
                        device_.lastAxisValues[axis]});
            device_.lastAxisValues[axis] = value;
        } else if (event.type == EV_KEY && event.code >= FIRST_BUTTON_CODE &&
                   event.code < FIRST_BUTTON_CODE + BUTTON_CODE_COUNT &&
                   device_.buttonMap[event.code - FIRST_BUTTON_CODE] != -1) {
            auto button = static_cast<unsigned>(device_.buttonMap[event.code - FIRST_BUTTON_CODE]);
            // A value of 2 is the kernel's auto-repeat of a held button: another press.
            queueEvent({event.value != 0 ? EVENT_BUTTON_DOWN : EVENT_BUTTON_UP, device, nullptr,
                        timestamp, button, event.value != 0 ? 1.0f : 0.0f, 0.0f});
        }
    }

    // The device is gone: take it out of the list and let the main thread release it. Nothing
    // is left to do when the driver is shutting down and has taken it already.
    std::unique_ptr<GamepadDevice> removed;
    {
        // This search and shutdown both take records out under deviceLock, so just one of them
        // ends up owning this record.
        std::lock_guard lock(driver.deviceLock);
        for (auto entry = driver.devices.begin(); entry != driver.devices.end(); ++entry) {
            if (entry->get() == device) {
                removed = std::move(*entry);
                driver.devices.erase(entry);
                break;
            }
        }
    }
    if (removed) {
        queueEvent({EVENT_REMOVE, device, std::move(removed), lastTimestamp});
    }
}

// Accepts "event" followed by digits only: "event12" passes, while "event", "js0" and "event1a" do
// not.
bool isEventEntry(const std::string& name) {
    if (name.size() <= 5 || name.compare(0, 5, "event") != 0) {
        return false;
    }
    for (size_t index = 5; index < name.size(); index++) {
        if (name[index] < '0' || name[index] > '9') {
            return false;
        }
    }
    return true;
}

// Walks the list without locking; detectDevices already holds deviceLock.
bool isAttached(const std::string& path) {
    for (const auto& device : driver.devices) {
        if (device->privateData->path == path) {
            return true;
        }
    }
    return false;
}

// A joystick or gamepad has absolute X and Y axes and a trigger, gamepad or numbered button.
bool isGamepad(GamepadDeviceHandle& handle, std::span<uint8_t> keyBits,
               std::span<uint8_t> absBits) {
    std::array<uint8_t, (EV_MAX + 1 + 7) / 8> eventBits{};
    if (!handle.queryBits(0, eventBits) || !handle.queryBits(EV_KEY, keyBits) ||
        !handle.queryBits(EV_ABS, absBits)) {
        return false;
    }
    return testBit(eventBits, EV_KEY) && testBit(eventBits, EV_ABS) && testBit(absBits, ABS_X) &&
           testBit(absBits, ABS_Y) &&
           (testBit(keyBits, BTN_TRIGGER) || testBit(keyBits, BTN_GAMEPAD) ||
            testBit(keyBits, BTN_1));
}

// Called with deviceLock held. The order matters: maps and states are filled, then the record is
// listed, announced and only then read, so the application hears of the pad before input from it
// can be queued.
void attachDevice(std::unique_ptr<GamepadDeviceHandle> handle, const std::string& path,
                  std::span<const uint8_t> keyBits, std::span<const uint8_t> absBits) {
    auto device = std::make_unique<GamepadDevice>();
    device->deviceID = driver.nextDeviceID++;
    device->privateData = std::make_unique<GamepadDevicePrivate>();
    GamepadDevicePrivate& device_ = *device->privateData;
    device_.handle = std::move(handle);
    device_.path = path;
    device_.buttonMap.fill(-1);
    device_.axisMap.fill(-1);
    device_.axisInfo = {};

    std::string name = device_.handle->queryName();
    device->description = name.empty() ? path : name;
    input_id id = {};
    if (device_.handle->queryID(id)) {
        device->vendorID = id.vendor;
        device->productID = id.product;
    }
    // Numbers are handed out without gaps in code order: usable axes with codes 0, 1 and 16 become
    // 0, 1 and 2. axisCodes keeps the way back from number to code.
    for (unsigned code = 0; code < AXIS_CODE_COUNT; code++) {
        if (testBit(absBits, code) && device_.handle->queryAbsInfo(code, device_.axisInfo[code]) &&
            device_.axisInfo[code].maximum != device_.axisInfo[code].minimum) {
            device_.axisMap[code] = static_cast<int32_t>(device->numAxes++);
            device->axisCodes.push_back(static_cast<uint16_t>(code));
        }
    }
    for (unsigned code = 0; code < BUTTON_CODE_COUNT; code++) {
        if (testBit(keyBits, FIRST_BUTTON_CODE + code)) {
            device_.buttonMap[code] = static_cast<int32_t>(device->numButtons++);
            device->buttonCodes.push_back(static_cast<uint16_t>(FIRST_BUTTON_CODE + code));
        }
    }
    // Axes start at 0 and buttons as released whatever their real position, so the first move of
    // an axis reports a last value of 0.
    device->axisStates.assign(device->numAxes, 0.0f);
    device->buttonStates.assign(device->numButtons, false);
    device_.lastAxisValues.assign(device->numAxes, 0.0f);

    GamepadDevice* attached = device.get();
    driver.devices.push_back(std::move(device));
    if (driver.attach.callback != nullptr) {
        driver.attach.callback(attached, driver.attach.context);
    }
    device_.thread = std::thread(readDevice, attached);
}

// A pad whose node this user may not read is said once, naming the device and the group that
// may read it; other input devices this user may not read (keyboards, mice) are no concern.
void reportRefusedPad(const std::string& path) {
    std::optional<GamepadDeviceAccess::Description> description =
        driver.access->describeUnopened(path);
    if (!description || !description->gamepad || !driver.refused.insert(path).second) {
        return;
    }
    std::string notice =
        "The gamepad " +
        (description->name.empty() ? std::string() : "\"" + description->name + "\" ") + "(" +
        path + ") cannot be used: this user may not read it";
    if (!description->group.empty()) {
        notice += "; members of the group \"" + description->group + "\" may (sudo usermod -aG " +
                  description->group + " \"$USER\", then log in again)";
    }
    std::fprintf(stderr, "Warning: %s\n", notice.c_str());
    driver.notices.push_back(notice);
}

}  // namespace

namespace Gamepad {

// A null access means the real input devices. An access passed in is not owned here and must stay
// alive until shutdown. A second init without a shutdown between is ignored.
void init(GamepadDeviceAccess* access) {
    if (driver.initialised) {
        return;
    }
    if (access == nullptr) {
        driver.evdevAccess = std::make_unique<EvdevDeviceAccess>();
        access = driver.evdevAccess.get();
    }
    driver.access = access;
    // Zero makes the first scan look at every event node, however old it is.
    driver.lastInputStatTime = 0;
    driver.initialised = true;
    detectDevices();
}

// Ends without calling the remove callback. Registrations and the ID counter are kept, so a later
// init continues with fresh device IDs.
void shutdown() {
    if (!driver.initialised) {
        return;
    }
    for (;;) {
        std::unique_ptr<GamepadDevice> device;
        {
            std::lock_guard lock(driver.deviceLock);
            if (driver.devices.empty()) {
                break;
            }
            device = std::move(driver.devices.front());
            driver.devices.erase(driver.devices.begin());
        }
        // Releasing the record stops and joins its reader, outside the lock the reader may be
        // waiting for.
        device.reset();
    }
    // Remove events own records whose destructors join a thread, so the queue is swapped out and
    // destroyed without holding eventLock.
    std::vector<QueuedEvent> queued;
    {
        std::lock_guard lock(driver.eventLock);
        queued.swap(driver.queue);
    }
    queued.clear();
    driver.access = nullptr;
    driver.evdevAccess.reset();
    driver.refused.clear();
    driver.notices.clear();
    driver.initialised = false;
}

void detectDevices() {
    if (!driver.initialised) {
        return;
    }
    std::lock_guard lock(driver.deviceLock);
    // Taken before the listing, so a node that changes during the scan is looked at again next
    // time. After a scan at second 1000, a node stamped 1000 still qualifies and one stamped 999
    // is skipped; isAttached keeps a pad from being attached twice.
    time_t now = time(nullptr);
    if (std::optional<std::vector<std::string>> entries = driver.access->listEntries()) {
        for (const std::string& entry : *entries) {
            if (!isEventEntry(entry)) {
                continue;
            }
            std::string path = driver.access->folder() + "/" + entry;
            std::optional<time_t> modified = driver.access->modificationTime(path);
            if (!modified || *modified < driver.lastInputStatTime || isAttached(path)) {
                continue;
            }
            // Cleared so that an access that fails without setting errno is not mistaken for a
            // permission refusal.
            errno = 0;
            std::unique_ptr<GamepadDeviceHandle> handle = driver.access->open(path);
            if (!handle) {
                if (errno == EACCES || errno == EPERM) {
                    reportRefusedPad(path);
                }
                continue;
            }
            std::array<uint8_t, (KEY_MAX + 1 + 7) / 8> keyBits{};
            std::array<uint8_t, (ABS_MAX + 1 + 7) / 8> absBits{};
            if (isGamepad(*handle, keyBits, absBits)) {
                attachDevice(std::move(handle), path, keyBits, absBits);
            }
        }
    }
    driver.lastInputStatTime = now;
}

// The flag makes a call from inside a callback return at once, so events are not delivered nested
// or out of order.
void processEvents() {
    if (!driver.initialised || driver.processing) {
        return;
    }
    driver.processing = true;
    // Readers keep queueing while the callbacks run; what they add waits for the next pass.
    std::vector<QueuedEvent> queued;
    {
        std::lock_guard lock(driver.eventLock);
        queued.swap(driver.queue);
    }
    for (QueuedEvent& event : queued) {
        GamepadDevice* device = event.device;
        switch (event.type) {
            case EVENT_ATTACH:
                if (driver.attach.callback != nullptr) {
                    driver.attach.callback(device, driver.attach.context);
                }
                break;
            case EVENT_REMOVE:
                // A pad pulled out with buttons held or a stick pushed never sends their
                // release: release the buttons and centre the axes here, so nothing stays
                // pressed on its behalf.
                for (unsigned button = 0; button < device->buttonStates.size(); button++) {
                    if (!device->buttonStates[button]) {
                        continue;
                    }
                    // The state changes before the callback, here and in the cases below, so a
                    // callback that looks at the device sees the new value.
                    device->buttonStates[button] = false;
                    if (driver.buttonUp.callback != nullptr) {
                        driver.buttonUp.callback(device, button, event.timestamp,
                                                 driver.buttonUp.context);
                    }
                }
                for (unsigned axis = 0; axis < device->axisStates.size(); axis++) {
                    const float lastValue = device->axisStates[axis];
                    if (lastValue == 0.0f) {
                        continue;
                    }
                    device->axisStates[axis] = 0.0f;
                    if (driver.axisMove.callback != nullptr) {
                        driver.axisMove.callback(device, axis, 0.0f, lastValue, event.timestamp,
                                                 driver.axisMove.context);
                    }
                }
                if (driver.remove.callback != nullptr) {
                    driver.remove.callback(device, driver.remove.context);
                }
                // Last use of the device pointer: the reader queues nothing after its remove
                // event. The destructor waits for the reader's thread to finish.
                event.removedDevice.reset();
                break;
            case EVENT_BUTTON_DOWN:
            case EVENT_BUTTON_UP: {
                bool down = event.type == EVENT_BUTTON_DOWN;
                device->buttonStates[event.id] = down;
                const auto& registration = down ? driver.buttonDown : driver.buttonUp;
                if (registration.callback != nullptr) {
                    registration.callback(device, event.id, event.timestamp, registration.context);
                }
                break;
            }
            case EVENT_AXIS_MOVE:
                device->axisStates[event.id] = event.value;
                if (driver.axisMove.callback != nullptr) {
                    driver.axisMove.callback(device, event.id, event.value, event.lastValue,
                                             event.timestamp, driver.axisMove.context);
                }
                break;
        }
    }
    driver.processing = false;
}

// Swapping empties the list, so each notice is returned once; `refused` still remembers the path
// and keeps it from being reported again before shutdown.
std::vector<std::string> takeNotices() {
    std::lock_guard lock(driver.deviceLock);
    std::vector<std::string> notices;
    notices.swap(driver.notices);
    return notices;
}

unsigned numDevices() {
    std::lock_guard lock(driver.deviceLock);
    return static_cast<unsigned>(driver.devices.size());
}

// Null when the index is out of range. The driver keeps ownership, so the pointer is good until
// the remove callback returns or shutdown releases the record. Indices shift down when an earlier
// pad leaves.
GamepadDevice* deviceAtIndex(unsigned index) {
    std::lock_guard lock(driver.deviceLock);
    return index < driver.devices.size() ? driver.devices[index].get() : nullptr;
}

// Attachment is announced only at the moment a pad is attached, so register before init to hear of
// pads already plugged in. Registrations are stored without a lock and belong on the thread that
// calls detectDevices and processEvents; a null callback turns the notification off.
void deviceAttachFunc(DeviceCallback callback, void* context) {
    driver.attach = {callback, context};
}
void deviceRemoveFunc(DeviceCallback callback, void* context) {
    driver.remove = {callback, context};
}
void buttonDownFunc(ButtonCallback callback, void* context) {
    driver.buttonDown = {callback, context};
}
void buttonUpFunc(ButtonCallback callback, void* context) {
    driver.buttonUp = {callback, context};
}
void axisMoveFunc(AxisCallback callback, void* context) {
    driver.axisMove = {callback, context};
}

}  // namespace Gamepad
