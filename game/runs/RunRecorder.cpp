#include "game/runs/RunRecorder.h"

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
#include "game/model/GameplaySimulation.h"
#include "game/model/PlayerModel.h"
#include "input/InputRecorder.h"
#include "input/InputSession.h"

namespace {

void warn(const std::string& path, int error) {
    std::fprintf(stderr, "Warning: Couldn't keep the game in %s: %s\n", path.c_str(),
                 std::strerror(error));
}

}  // namespace

std::optional<RunRecorder::Continuation> RunRecorder::prepareContinue(const RunArchive& archive,
                                                                      std::string* error) {
    auto refuse = [error](std::string reason) {
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return std::nullopt;
    };
    std::optional<std::vector<uint8_t>> text =
        readFileLimited(archive.savePath(), GameSave::MAX_SIZE);
    if (!text) {
        return refuse(errno == ENOENT
                          ? "there is no saved game"
                          : "the save cannot be read: " + readFailure(GameSave::MAX_SIZE));
    }
    std::string reason;
    std::optional<GameSave> save =
        GameSave::fromJSON(std::string(text->begin(), text->end()), &reason);
    if (!save) {
        return refuse("the save cannot be read: " + reason);
    }
    std::optional<std::vector<uint8_t>> recording =
        readFileSimple(archive.recordingPath(save->runID));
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
    uint64_t step = 0;
    std::vector<bool> held(session->actions.size(), false);
    for (const InputSession::Event& event : session->events) {
        step += event.stepDelta;
        held[event.actionIndex] = !held[event.actionIndex];
    }
    if (step != save->lastEventStep) {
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

bool RunRecorder::canContinue(const RunArchive& archive) {
    std::error_code error;
    return std::filesystem::is_regular_file(archive.savePath(), error);
}

RunRecorder::RunRecorder(GameplaySimulation& simulation, RunArchive archive, RunRecord start,
                         const Continuation* continued)
    : simulation_(simulation),
      archive_(std::move(archive)),
      record_(std::move(start)),
      records_(RunRecords::load(archive_.recordsPath())) {
    if (int failure = archive_.prepare(); failure != 0) {
        warn(archive_.runsFolder(), failure);
        writable_ = false;
    }
    if (continued != nullptr) {
        runID_ = continued->save.runID;
        record_ = continued->save.record;
    } else {
        runID_ = archive_.newRunID();
        const DungeonRoomStateModel* room = simulation_.gameStateModel()->currentRoomState;
        record_.rooms.push_back(
            {room != nullptr ? std::string(room->name.view()) : "", simulation_.stepCount()});
    }
    record_.recording = runID_ + ".session";

    simulation_.eventDispatcher.registerForEvent<&RunRecorder::roomEntered>(
        GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, this);
    // A continued run's file is cut back to the save at once: what was recorded after it is
    // played again now.
    // A new run is saved at once, at the start of its first room: a game ended or killed there
    // continues itself, not an older run.
    writeOut(continued == nullptr);
}

RunRecorder::~RunRecorder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) {
        writer_.join();
    }
    simulation_.eventDispatcher.unregisterForEvent<&RunRecorder::roomEntered>(
        GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, this);
}

bool RunRecorder::roomEntered(Atom, void*) {
    const std::string room(simulation_.gameStateModel()->currentRoomState->name.view());
    const std::string left = record_.rooms.back().room;
    record_.rooms.push_back({room, simulation_.stepCount()});
    for (const RunRecord::RoomEntry& split : record_.splits()) {
        if (split.room == left) {
            lastSplit_ = Split{left, split.step,
                               records_.bestSplit(record_.playerClass, record_.dungeonDigest, left),
                               simulation_.stepCount()};
        }
    }
    writeOut(true);
    return false;
}

namespace {

// Appends `bytes` to the file (or makes it of them when `replace`), flushed to the disk.
bool writeRecording(const std::string& path, const std::vector<uint8_t>& bytes, bool replace) {
    if (replace) {
        if (int failure = replaceFileContents(
                path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            failure != 0) {
            warn(path, failure);
            return false;
        }
        return true;
    }
    int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0) {
        warn(path, errno);
        return false;
    }
    size_t written = 0;
    bool complete = true;
    while (written < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            warn(path, errno);
            complete = false;
            break;
        }
        written += static_cast<size_t>(count);
    }
    if (complete && fdatasync(descriptor) != 0) {
        warn(path, errno);
        complete = false;
    }
    ::close(descriptor);
    return complete;
}

}  // namespace

void RunRecorder::writeJob(const Job& job) {
    // The recording reaches the disk before the save that counts on it, and the record last:
    // whoever reads the record finds the save it tells of in place. Once a part of the recording
    // is lost, no later save may count on it.
    if (!writeRecording(archive_.recordingPath(runID_), job.recording, job.replaceRecording)) {
        recordingFailed_ = true;
    }
    if (!job.save.empty() && !recordingFailed_) {
        if (int failure = replaceFileContents(archive_.savePath(), job.save); failure != 0) {
            warn(archive_.savePath(), failure);
        }
    }
    const std::string recordPath = archive_.recordPath(runID_);
    if (int failure = replaceFileContents(recordPath, job.record); failure != 0) {
        warn(recordPath, failure);
    }
}

void RunRecorder::writerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        writeJob(job);
        lock.lock();
        jobsDone_++;
        drained_.notify_all();
    }
}

void RunRecorder::waitForWrites() {
    std::unique_lock<std::mutex> lock(mutex_);
    drained_.wait(lock, [this] { return jobsDone_ == jobsPosted_; });
}

void RunRecorder::writeOut(bool withSave) {
    const InputRecorder* recorder = simulation_.runRecorder();
    if (!writable_ || recorder == nullptr) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    const GameStateModel& model = *simulation_.gameStateModel();
    record_.steps = simulation_.stepCount();
    record_.outcome = simulation_.outcome();
    record_.stateHash = model.stateHash();

    Job job;
    const size_t length = recorder->memoryLength();
    job.replaceRecording = !recordingStarted_;
    const size_t from = recordingStarted_ ? recordingHandedOver_ : 0;
    job.recording.assign(recorder->memoryData() + from, recorder->memoryData() + length);
    recordingStarted_ = true;
    recordingHandedOver_ = length;
    if (withSave) {
        if (std::optional<JSONNode> snapshot = GameStateSnapshot::write(model)) {
            GameSave save;
            save.gameVersion = record_.gameVersion;
            save.dungeonDigest = record_.dungeonDigest;
            save.runID = runID_;
            save.record = record_;
            save.step = simulation_.stepCount();
            save.recordingLength = static_cast<uint32_t>(length);
            save.lastEventStep = recorder->lastEventStep;
            save.deaths = simulation_.deaths();
            save.game = std::move(*snapshot);
            job.save = save.toJSON();
        }
    }
    job.record = record_.toJSON();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        jobsPosted_++;
        if (!writer_.joinable()) {
            writer_ = std::thread(&RunRecorder::writerLoop, this);
        }
    }
    wake_.notify_one();
    lastWriteSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void RunRecorder::afterStep() {
    const GameStateModel& model = *simulation_.gameStateModel();
    if (model.player != nullptr && model.currentRoomState != nullptr &&
        simulation_.stepCount() % RunTrace::STEPS_PER_SAMPLE == 0) {
        trace_.add(simulation_.stepCount(), std::string(model.currentRoomState->name.view()),
                   static_cast<int32_t>(model.player->facing), model.player->position.x,
                   model.player->position.y);
    }
}

void RunRecorder::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    writeOut(false);
    waitForWrites();
    if (!writable_) {
        return;
    }
    if (record_.outcome == "complete") {
        // Nothing is left to continue.
        std::error_code ignored;
        std::filesystem::remove(archive_.savePath(), ignored);
        bestsOutcome_ = records_.add(runID_, record_);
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
    keep.insert(runID_);
    archive_.prune(keep);
}
