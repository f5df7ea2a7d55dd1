#pragma once

#include <linux/input.h>

#include <cstdint>
#include <span>
#include <string>

// One open input event device, as the gamepad driver sees it: capability queries and a
// blocking read of its events.
class GamepadDeviceHandle {
  public:
    enum class ReadResult {
        event,    // `event` holds the next event
        ended,    // the device is gone (unplugged) or unreadable
        stopped,  // stop() was called
    };

    virtual ~GamepadDeviceHandle() = default;

    // The capability bits of one event type (0 asks for the supported event types), as the
    // kernel packs them; false when the query fails.
    virtual bool queryBits(unsigned eventType, std::span<uint8_t> bits) = 0;
    // The device's name; empty when it reports none.
    virtual std::string queryName() = 0;
    virtual bool queryID(input_id& id) = 0;
    virtual bool queryAbsInfo(unsigned axisCode, input_absinfo& info) = 0;

    // Waits for the next event. Called by the device's reader thread only.
    virtual ReadResult readEvent(input_event& event) = 0;
    // Makes a waiting or later readEvent return `stopped`; may be called from any thread.
    virtual void stop() = 0;
};
