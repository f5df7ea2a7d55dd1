/*
 * Parses a recording in a single forward pass: version, start data, action names, then fixed-size
 * records up to the end of the data. Each part is checked against the bytes that remain, and the
 * first failure discards the partly built session. A session returned from here has only action
 * indices that lie within its action list, which playback relies on when it indexes without a
 * test.
 */
#include "input/InputSession.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "framework/IOUtilities.h"

namespace {

// Little-endian integer reads over a memory reader; false when the data end first.
bool readU16(memreadContext& reader, uint32_t* value) {
    uint8_t bytes[2];
    if (!memread(&reader, 2, bytes)) {
        return false;
    }
    *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8;
    return true;
}

bool readU32(memreadContext& reader, uint32_t* value) {
    uint8_t bytes[4];
    if (!memread(&reader, 4, bytes)) {
        return false;
    }
    *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

// Lets a loader set the code and return null in one statement; callers that don't want the code
// pass null.
std::unique_ptr<InputSession> fail(int32_t* outError, int32_t code) {
    if (outError != nullptr) {
        *outError = code;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<InputSession> InputSession::loadFile(const std::string& path, int32_t* outError) {
    std::optional<std::vector<uint8_t>> bytes = readFileSimple(path);
    if (!bytes) {
        return fail(outError, INPUT_SESSION_ERROR_FILE_NOT_FOUND);
    }
    // loadData copies what it keeps, so the file's bytes can go when this returns.
    return loadData(bytes->data(), bytes->size(), outError);
}

// Code 0 is an error as well, so callers must recognise failure by the null result and not by a
// nonzero code.
const char* InputSession::errorString(int32_t error) {
    switch (error) {
        case INPUT_SESSION_ERROR_FILE_NOT_FOUND:
            return "the file could not be read";
        case INPUT_SESSION_ERROR_VERSION_UNSUPPORTED:
            return "unsupported format version";
        case INPUT_SESSION_ERROR_INVALID_DATA:
            return "the data end inside the header or an action name";
        case INPUT_SESSION_ERROR_ACTION_INDEX_OUT_OF_RANGE:
            return "a record names an action the file does not list";
        default:
            return "unknown error";
    }
}

std::unique_ptr<InputSession> InputSession::loadData(const void* bytes, size_t length,
                                                     int32_t* outError) {
    memreadContext reader = memreadContextInit(bytes, length);
    uint32_t version;
    if (!readU16(reader, &version)) {
        return fail(outError, INPUT_SESSION_ERROR_INVALID_DATA);
    }
    // Tested before anything else is read, as the layout of the rest depends on the version.
    if (version != FORMAT_VERSION) {
        return fail(outError, INPUT_SESSION_ERROR_VERSION_UNSUPPORTED);
    }
    auto session = std::make_unique<InputSession>();
    uint32_t startDataSize;
    // The length is checked against the data before anything is allocated for it.
    if (!readU32(reader, &startDataSize) || startDataSize > length - reader.position) {
        return fail(outError, INPUT_SESSION_ERROR_INVALID_DATA);
    }
    session->replayStartData.assign(reader.data + reader.position,
                                    reader.data + reader.position + startDataSize);
    // The bytes were copied above; this read without a destination moves the reader past them.
    memread(&reader, startDataSize, nullptr);

    uint32_t actionCount;
    if (!readU16(reader, &actionCount)) {
        return fail(outError, INPUT_SESSION_ERROR_INVALID_DATA);
    }
    for (uint32_t index = 0; index < actionCount; index++) {
        const uint8_t* start = reader.data + reader.position;
        size_t remaining = length - reader.position;
        // The search is limited to the remaining bytes, so a name cut off by the end of the data
        // is an error. An empty name is accepted, and duplicates keep their own positions because
        // records count by position.
        const void* terminator = std::memchr(start, 0, remaining);
        if (terminator == nullptr) {
            return fail(outError, INPUT_SESSION_ERROR_INVALID_DATA);
        }
        size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(terminator) - start);
        session->actions.push_back(
            Atom::fromString(std::string(reinterpret_cast<const char*>(start), nameLength)));
        memread(&reader, nameLength + 1, nullptr);
    }

    // With 20 bytes left this gives 3 records and 2 trailing bytes.
    size_t eventCount = (length - reader.position) / RECORD_SIZE;
    session->trailingBytes = (length - reader.position) % RECORD_SIZE;
    session->events.reserve(eventCount);
    for (size_t index = 0; index < eventCount; index++) {
        Event event;
        // The results need no test, since eventCount covers whole records only.
        readU32(reader, &event.stepDelta);
        readU16(reader, &event.actionIndex);
        // With an empty action list any record fails here.
        if (event.actionIndex >= actionCount) {
            return fail(outError, INPUT_SESSION_ERROR_ACTION_INDEX_OUT_OF_RANGE);
        }
        session->events.push_back(event);
    }
    return session;
}
