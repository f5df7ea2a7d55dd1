/*
 * Keeps a run on disk while it is played: the input recording, a save to continue from, and a
 * record describing the run. Entering a room triggers writeOut with a save, and finish writes once
 * more, then updates the bests and prunes the archive. The recording is written first, because the
 * save stores how many of its bytes it counts on. prepareContinue checks those files against each
 * other before a run is resumed, and its result is passed to the constructor.
 */
#include "game/screens/RunRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/IOUtilities.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameStateSnapshot.h"
#include "game/model/PlayerModel.h"
#include "game/screens/GameplaySimulation.h"
#include "input/InputRecorder.h"
#include "input/InputSession.h"

namespace {

void warn(const std::string& path, int error) {
    std::fprintf(stderr, "Warning: Couldn't keep the game in %s: %s\n", path.c_str(),
                 std::strerror(error));
}

}  // namespace

// Returns nothing when a check fails, with the reason in error if the caller passed one. Files on
// disk are only read here; a longer recording is cut in memory.
std::optional<RunRecorder::Continuation> RunRecorder::prepareContinue(const RunArchive& archive,
                                                                      std::string* error) {
    auto refuse = [error](std::string reason) {
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return std::nullopt;
    };
    std::optional<std::vector<uint8_t>> text = readFileSimple(archive.savePath());
    if (!text) {
        return refuse("there is no saved game");
    }
    std::string reason;
    std::optional<GameSave> save =
        GameSave::fromJSON(std::string(text->begin(), text->end()), &reason);
    if (!save) {
        return refuse("the save cannot be read: " + reason);
    }
    std::optional<std::vector<uint8_t>> recording =
        readFileSimple(archive.recordingPath(save->runID));
    // A recording longer than the save says is normal, since input may have been written after the
    // save. A shorter one cannot lead up to the saved state.
    if (!recording || recording->size() < save->recordingLength) {
        return refuse("the recording of its run is missing or cut short");
    }
    recording->resize(save->recordingLength);
    int32_t sessionError = 0;
    std::unique_ptr<InputSession> session =
        InputSession::loadData(recording->data(), recording->size(), &sessionError);
    if (session == nullptr) {
        return refuse("the recording of its run cannot be read");
    }
    // The records must end where the save says, and toggle each action from released.
    uint64_t frame = 0;
    std::vector<bool> held(session->actions.size(), false);
    for (const InputSession::Event& event : session->events) {
        // Events carry the distance from the one before, so the sum is the frame of the last
        // event: deltas 10, 5 and 0 give 15. An event flips its action between released and held,
        // so an action with three events ends up held.
        frame += event.frameDelta;
        held[event.actionIndex] = !held[event.actionIndex];
    }
    if (frame != save->lastEventFrame) {
        return refuse("the recording of its run does not end at the save");
    }
    Continuation continuation{std::move(*save), std::move(*recording), {}};
    for (size_t index = 0; index < held.size(); index++) {
        if (held[index]) {
            continuation.heldActions.push_back(session->actions[index]);
        }
    }
    return continuation;
}

// Only looks for the file, so prepareContinue can still refuse the save. The error_code overload
// reports failure as false instead of throwing.
bool RunRecorder::canContinue(const RunArchive& archive) {
    std::error_code error;
    return std::filesystem::is_regular_file(archive.savePath(), error);
}

// records_ loads through archive_, so archive_ must be declared before it in the class. The
// simulation is kept by reference and has to outlive this object, whose destructor still uses it.
RunRecorder::RunRecorder(GameplaySimulation& simulation, RunArchive archive, RunRecord start,
                         const Continuation* continued)
    : simulation_(simulation),
      archive_(std::move(archive)),
      record_(std::move(start)),
      records_(RunRecords::load(archive_.recordsPath())) {
    // If the folder cannot be prepared the game goes on, but writeOut and finish then leave the
    // disk alone.
    if (int failure = archive_.prepare(); failure != 0) {
        warn(archive_.runsFolder(), failure);
        writable_ = false;
    }
    if (continued != nullptr) {
        runID_ = continued->save.runID;
        // The saved record replaces the one passed in, so the rooms entered before the save stay
        // part of the run.
        record_ = continued->save.record;
    } else {
        runID_ = archive_.newRunID();
        const DungeonRoomStateModel* room = simulation_.gameStateModel()->currentRoomState;
        // A new run starts with the current room as its first entry, because roomEntered takes the
        // room being left from the end of this list.
        record_.rooms.push_back(
            {room != nullptr ? std::string(room->name.view()) : "", simulation_.frameCount()});
    }
    record_.recording = runID_ + ".session";

    simulation_.eventDispatcher.registerForEvent<&RunRecorder::roomEntered>(
        GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, this);
    // A continued run's file is cut back to the save at once: what was recorded after it is
    // played again now.
    if (continued != nullptr) {
        writeOut(false);
    }
}

// Nothing is written on destruction: finish has to be called before it.
RunRecorder::~RunRecorder() {
    simulation_.eventDispatcher.unregisterForEvent<&RunRecorder::roomEntered>(
        GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, this);
}

bool RunRecorder::roomEntered(Atom, void*) {
    const std::string room(simulation_.gameStateModel()->currentRoomState->name.view());
    // Copied, not referenced, because the push_back below may move the list's elements.
    const std::string left = record_.rooms.back().room;
    record_.rooms.push_back({room, simulation_.frameCount()});
    for (const RunRecord::RoomEntry& split : record_.splits()) {
        // Leaving a room visited before can match several splits; the last match stays in
        // lastSplit_. Its best comes from earlier runs, as this run enters records_ only in
        // finish.
        if (split.room == left) {
            lastSplit_ = Split{left, split.step,
                               records_.bestSplit(record_.playerClass, record_.dungeonDigest, left),
                               simulation_.frameCount()};
        }
    }
    writeOut(true);
    return false;
}

// The first call replaces the file with all the recorder holds, later ones append only the new
// bytes: with 400 written and 520 held, 120 go out. This relies on the recorder leaving bytes
// already written unchanged. True means the bytes were handed over without an error, which
// writeOut requires before it saves.
bool RunRecorder::appendRecording() {
    const InputRecorder* recorder = simulation_.runRecorder();
    if (recorder == nullptr) {
        return false;
    }
    const std::string path = archive_.recordingPath(runID_);
    const uint8_t* data = recorder->memoryData();
    const size_t length = recorder->memoryLength();
    if (!recordingStarted_) {
        if (int failure = replaceFileContents(
                path, std::string_view(reinterpret_cast<const char*>(data), length));
            failure != 0) {
            warn(path, failure);
            return false;
        }
        recordingStarted_ = true;
        recordingWritten_ = length;
        return true;
    }
    int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0) {
        warn(path, errno);
        return false;
    }
    bool written = true;
    while (recordingWritten_ < length) {
        ssize_t count = ::write(descriptor, data + recordingWritten_, length - recordingWritten_);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            warn(path, errno);
            written = false;
            break;
        }
        // Advanced after each partial write, so after a failure the next call resumes at the first
        // byte not yet written.
        recordingWritten_ += static_cast<size_t>(count);
    }
    // Asks for the data to reach the disk before the save refers to it, since a completed write
    // may still sit in the system's cache.
    if (written && fdatasync(descriptor) != 0) {
        warn(path, errno);
        written = false;
    }
    ::close(descriptor);
    return written;
}

void RunRecorder::writeOut(bool withSave) {
    if (!writable_) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    const GameStateModel& model = *simulation_.gameStateModel();
    // Refreshed before anything is written, because the save embeds a copy of this record.
    record_.steps = simulation_.frameCount();
    record_.outcome = simulation_.outcome();
    record_.stateHash = model.stateHash();
    // The recording reaches the disk before the save that counts on it.
    const bool recorded = appendRecording();
    if (withSave && recorded) {
        std::optional<JSONNode> snapshot = GameStateSnapshot::write(model);
        // Without a snapshot the save is skipped and the older one stays, but the record below is
        // still written.
        if (snapshot) {
            GameSave save;
            save.gameVersion = record_.gameVersion;
            save.dungeonDigest = record_.dungeonDigest;
            save.runID = runID_;
            save.record = record_;
            save.step = simulation_.frameCount();
            // prepareContinue cuts the recording to this length and expects its events to end at
            // lastEventFrame, so both must describe the bytes just written. The recorder is not
            // null here, as appendRecording would have returned false.
            save.recordingLength = static_cast<uint32_t>(recordingWritten_);
            save.lastEventFrame = simulation_.runRecorder()->lastEventFrame;
            save.game = std::move(*snapshot);
            if (int failure = replaceFileContents(archive_.savePath(), save.toJSON());
                failure != 0) {
                warn(archive_.savePath(), failure);
            }
        }
    }
    // The record last: whoever reads it finds the save it tells of in place.
    const std::string recordPath = archive_.recordPath(runID_);
    if (int failure = replaceFileContents(recordPath, record_.toJSON()); failure != 0) {
        warn(recordPath, failure);
    }
    lastWriteSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void RunRecorder::afterStep() {
    const GameStateModel& model = *simulation_.gameStateModel();
    // Samples the player's position only on multiples of STEPS_PER_SAMPLE, and skips the sample
    // when there is no player or room.
    if (model.player != nullptr && model.currentRoomState != nullptr &&
        simulation_.frameCount() % RunTrace::STEPS_PER_SAMPLE == 0) {
        trace_.add(simulation_.frameCount(), std::string(model.currentRoomState->name.view()),
                   static_cast<int32_t>(model.player->facing), model.player->position.x,
                   model.player->position.y);
    }
}

// A second call does nothing, so the run cannot be added to the bests twice.
void RunRecorder::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    // Must come before the outcome is tested, since writeOut is what copies it from the
    // simulation.
    writeOut(false);
    if (!writable_) {
        return;
    }
    if (record_.outcome == "complete") {
        // Nothing is left to continue.
        std::error_code ignored;
        std::filesystem::remove(archive_.savePath(), ignored);
        bestsOutcome_ = records_.add(runID_, record_);
        // The trace is stored only for a new best run, while a best split alone is enough to save
        // the bests.
        if (bestsOutcome_.newBestRun) {
            const std::vector<uint8_t> bytes = trace_.toBytes();
            if (int failure = replaceFileContents(
                    archive_.tracePath(runID_),
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
                failure != 0) {
                warn(archive_.tracePath(runID_), failure);
            }
        }
        if (bestsOutcome_.newBestRun || bestsOutcome_.newBestSplit) {
            if (int failure = records_.save(archive_.recordsPath()); failure != 0) {
                warn(archive_.recordsPath(), failure);
            }
        }
    }
    std::set<std::string> keep = records_.bestRunIDs();
    // This run is kept even if it is no best: when it is unfinished, the save may still count on
    // its recording.
    keep.insert(runID_);
    archive_.prune(keep);
}
