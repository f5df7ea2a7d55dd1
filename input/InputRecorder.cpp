/*
 * Turns a controller's action events into the bytes of an input session. The create functions
 * write a header listing the controller's actions, while the continue functions copy an earlier
 * recording, header included, and restore its step counters. From then on record appends one
 * 6-byte entry per event, and write sends all bytes either to the file or, when there is none, to
 * memory. Entries refer to actions by their position in the controller, so that order must stay as
 * the header lists it.
 */
#include "input/InputRecorder.h"

#include <cerrno>
#include <cstring>

namespace {

void putU16(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Low byte first, whatever the machine's own byte order: 300 becomes 44, 1, 0, 0.
void putU32(uint8_t* bytes, uint32_t value) {
    for (int index = 0; index < 4; index++) {
        bytes[index] = static_cast<uint8_t>(value >> (8 * index));
    }
}

}  // namespace

InputRecorder::InputRecorder(InputController* controller) : controller(controller) {
    // Without a controller nothing is registered, so the recording stays at its header or the
    // copied session.
    if (controller != nullptr) {
        controller->eventDispatcher.registerForEvent<&InputRecorder::record>(
            INPUT_CONTROLLER_EVENT_ACTION_DOWN, this);
        controller->eventDispatcher.registerForEvent<&InputRecorder::record>(
            INPUT_CONTROLLER_EVENT_ACTION_UP, this);
    }
}

InputRecorder::~InputRecorder() {
    // The registrations carry this object's address, so they must be gone before it is; the
    // controller therefore has to outlive the recorder.
    if (controller != nullptr) {
        controller->eventDispatcher.unregisterForEvent<&InputRecorder::record>(
            INPUT_CONTROLLER_EVENT_ACTION_DOWN, this);
        controller->eventDispatcher.unregisterForEvent<&InputRecorder::record>(
            INPUT_CONTROLLER_EVENT_ACTION_UP, this);
    }
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::unique_ptr<InputRecorder> InputRecorder::openFile(InputController* controller,
                                                       const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "Error: Couldn't create the recording %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return nullptr;
    }
    // Buffering can be changed only before the first read or write on the stream, so this comes
    // ahead of the header.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::unique_ptr<InputRecorder> recorder(new InputRecorder(controller));
    recorder->file_ = file;
    recorder->path_ = path;
    return recorder;
}

std::unique_ptr<InputRecorder> InputRecorder::createWithFileOutput(InputController* controller,
                                                                   const void* startData,
                                                                   uint32_t startDataLength,
                                                                   const std::string& path) {
    std::unique_ptr<InputRecorder> recorder = openFile(controller, path);
    if (!recorder) {
        return nullptr;
    }
    recorder->writeHeader(startData, startDataLength);
    // Dropping the recorder here unregisters it and closes the file; what was written of the file
    // stays on disk.
    if (recorder->writeFailed_) {
        return nullptr;
    }
    return recorder;
}

std::unique_ptr<InputRecorder> InputRecorder::createWithMemwriteOutput(InputController* controller,
                                                                       const void* startData,
                                                                       uint32_t startDataLength) {
    std::unique_ptr<InputRecorder> recorder(new InputRecorder(controller));
    recorder->output_ = memwriteContextInit(nullptr, 0, 0, true);
    recorder->writeHeader(startData, startDataLength);
    return recorder;
}

std::unique_ptr<InputRecorder> InputRecorder::continueInMemory(InputController* controller,
                                                               const std::vector<uint8_t>& session,
                                                               uint32_t stepIndex,
                                                               uint32_t lastEventStep) {
    std::unique_ptr<InputRecorder> recorder(new InputRecorder(controller));
    recorder->output_ = memwriteContextInit(nullptr, 0, 0, true);
    // The bytes already hold a header, so none is written. They must end with a whole record,
    // since new ones follow directly and are read back in 6-byte units from the end of the header.
    recorder->write(session.data(), session.size());
    // Both counters are needed for the next stamp: with 120 steps counted and the last record at
    // step 100, an action happening now gets a delta of 20.
    recorder->stepIndex = stepIndex;
    recorder->lastEventStep = lastEventStep;
    return recorder;
}

std::unique_ptr<InputRecorder> InputRecorder::continueInFile(InputController* controller,
                                                             const std::vector<uint8_t>& session,
                                                             uint32_t stepIndex,
                                                             uint32_t lastEventStep,
                                                             const std::string& path) {
    // Opening empties an existing file, but the session is already in memory, so the path may be
    // that of the recording being continued.
    std::unique_ptr<InputRecorder> recorder = openFile(controller, path);
    if (!recorder) {
        return nullptr;
    }
    recorder->write(session.data(), session.size());
    if (recorder->writeFailed_) {
        return nullptr;
    }
    recorder->stepIndex = stepIndex;
    recorder->lastEventStep = lastEventStep;
    return recorder;
}

void InputRecorder::write(const void* bytes, size_t length) {
    if (file_ != nullptr) {
        // After one failure later writes are dropped without another message, so no record is
        // appended behind an incomplete one.
        if (writeFailed_ || std::fwrite(bytes, 1, length, file_) == length) {
            return;
        }
        writeFailed_ = true;
        std::fprintf(stderr, "Error: Couldn't write the recording %s: %s; recording stopped\n",
                     path_.c_str(), std::strerror(errno));
    } else {
        memwrite(&output_, length, bytes);
    }
}

// For 3 bytes of start data and the single action "jump" this writes 6 + 3 + 2 + 5 = 16 bytes.
void InputRecorder::writeHeader(const void* startData, uint32_t startDataLength) {
    uint8_t header[6];
    putU16(header, 0);
    putU32(header + 2, startDataLength);
    write(header, sizeof header);
    if (startDataLength > 0) {
        write(startData, startDataLength);
    }
    uint8_t count[2];
    putU16(count, controller != nullptr ? static_cast<uint32_t>(controller->actions.size()) : 0);
    write(count, sizeof count);
    if (controller != nullptr) {
        for (const InputController::Action& action : controller->actions) {
            // The terminating zero is written too, as the loader finds the end of a name by it.
            write(action.actionID.c_str(), std::strlen(action.actionID.c_str()) + 1);
        }
    }
}

bool InputRecorder::record(Atom eventID, void* eventData) {
    // The event data must point to the Atom of the action that changed.
    Atom action = *static_cast<Atom*>(eventData);
    int index = controller->actionIndex(action);
    if (index < 0) {
        std::fprintf(stderr, "Warning: Unrecognized actionID \"%s\" %s in InputRecorder\n",
                     action.c_str(),
                     eventID == INPUT_CONTROLLER_EVENT_ACTION_DOWN ? "triggered" : "released");
        return false;
    }
    // No direction is stored, because playback toggles the action at each record. With stepIndex
    // 12, lastEventStep 5 and action 1 the bytes are 7, 0, 0, 0, 1, 0.
    uint8_t bytes[6];
    putU32(bytes, stepIndex - lastEventStep);
    putU16(bytes + 4, static_cast<uint32_t>(index));
    write(bytes, sizeof bytes);
    lastEventStep = stepIndex;
    return true;
}
