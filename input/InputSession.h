#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Atom.h"

// Error codes of the input session loaders.
enum : int32_t {
    INPUT_SESSION_ERROR_FILE_NOT_FOUND = 0,
    INPUT_SESSION_ERROR_VERSION_UNSUPPORTED = 1,
    INPUT_SESSION_ERROR_INVALID_DATA = 2,
    INPUT_SESSION_ERROR_ACTION_INDEX_OUT_OF_RANGE = 3,
};

// A recorded play-through, as read from an input session file (little-endian, no padding):
//   u16 format version (0), u32 start-data length N, N bytes of start data, u16 action count M,
//   M zero-terminated action names, then 6-byte records (u32 steps since the previous record,
//   u16 action index) to the end; trailing bytes that make no whole record are ignored.
// Each record toggles its action.
struct InputSession {
    static constexpr uint16_t FORMAT_VERSION = 0;
    static constexpr size_t RECORD_SIZE = 6;

    struct Event {
        uint32_t stepDelta;
        uint32_t actionIndex;
    };

    std::vector<uint8_t> replayStartData;
    std::vector<Atom> actions;
    std::vector<Event> events;
    // Bytes after the last whole record: a recording cut short in the middle of one.
    size_t trailingBytes = 0;

    // Nothing, with *outError set, when the data are malformed; *outError is left alone on
    // success. When the file cannot be read (INPUT_SESSION_ERROR_FILE_NOT_FOUND), errno says why.
    static std::unique_ptr<InputSession> loadFile(const std::string& path,
                                                  int32_t* outError = nullptr);
    static std::unique_ptr<InputSession> loadData(const void* bytes, size_t length,
                                                  int32_t* outError = nullptr);
    // What a loader's error code means, for messages: "unsupported format version", ...
    static const char* errorString(int32_t error);
};
