#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/BurlObject.h"
#include "framework/IOUtilities.h"
#include "input/InputController.h"

// Records the action events of an input controller as an input session (see InputSession for
// the layout), into a file or into memory. The owner calls nextStep at the end of every
// simulation step; each action change is stamped with the steps since the previous one.
class InputRecorder : public BurlObject {
  public:
    // Nothing when the file cannot be created or its header cannot be written. File writes are
    // unbuffered, so every record reaches the file at once. Each of these failures, and the
    // first record that cannot be written (a full disk), is reported on standard error with the
    // file's name and its cause; recording stops there.
    static std::unique_ptr<InputRecorder> createWithFileOutput(InputController* controller,
                                                               const void* startData,
                                                               uint32_t startDataLength,
                                                               const std::string& path);
    static std::unique_ptr<InputRecorder> createWithMemwriteOutput(InputController* controller,
                                                                   const void* startData,
                                                                   uint32_t startDataLength);
    // A memory recorder that goes on with `session`, the bytes of a recording made of the same
    // controller's actions, as if it had recorded them itself and counted `stepIndex` steps;
    // `lastEventStep` is the step of the recording's last record.
    static std::unique_ptr<InputRecorder> continueInMemory(InputController* controller,
                                                           const std::vector<uint8_t>& session,
                                                           uint32_t stepIndex,
                                                           uint32_t lastEventStep);
    // A file recorder that starts its file with `session` and goes on from there, as
    // continueInMemory does; nothing when the file cannot be written.
    static std::unique_ptr<InputRecorder> continueInFile(InputController* controller,
                                                         const std::vector<uint8_t>& session,
                                                         uint32_t stepIndex, uint32_t lastEventStep,
                                                         const std::string& path);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void nextStep() { stepIndex++; }

    // What a memory recorder has written so far.
    const uint8_t* memoryData() const { return output_.data; }
    size_t memoryLength() const { return output_.length; }

    InputController* controller;
    uint32_t stepIndex = 0;
    uint32_t lastEventStep = 0;

  private:
    explicit InputRecorder(InputController* controller);
    // A recorder writing unbuffered to a new file at `path`; nothing, with a message, when the
    // file cannot be created.
    static std::unique_ptr<InputRecorder> openFile(InputController* controller,
                                                   const std::string& path);
    void writeHeader(const void* startData, uint32_t startDataLength);
    void write(const void* bytes, size_t length);
    bool record(Atom eventID, void* eventData);

    FILE* file_ = nullptr;
    std::string path_;
    bool writeFailed_ = false;
    memwriteContext output_;
};
