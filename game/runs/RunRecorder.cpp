/*
 * Records a live run to disk and picks a saved one up again. prepareContinue checks a save against
 * its recording and returns what the constructor needs to go on; the constructor, roomEntered,
 * afterStep and finish then call writeOut. On the game's thread writeOut packs the new recording
 * bytes, the record and perhaps a save into a Job, which writerLoop takes from a queue and
 * writeJob puts on the disk. The queue, its counters and the failure state are shared under
 * mutex_, while unwritten_, recordingOnDisk_ and recordingCreated_ belong to the writer thread and
 * need no lock. finish must wait for the queue to drain before it judges the run.
 */
#include "game/runs/RunRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
#include "game/runs/RunArchive.h"
#include "input/InputRecorder.h"
#include "input/InputSession.h"

namespace {

// Unlike failed(), this leaves diskProblem_ alone: finish uses it for the best times and the
// trace, whose loss does not touch the run's own files.
void warn(const std::string& path, int error) {
    std::fprintf(stderr, "Warning: Couldn't keep the game in %s: %s\n", path.c_str(),
                 std::strerror(error));
}

}  // namespace

// The checks run from cheap to costly: the save's text, its version and dungeon, then the
// recording's length, its decoding and its last event. Only the first save that the archive lists
// is tried; when it is refused there is no fall back to the next one within the same call.
std::optional<RunRecorder::Continuation> RunRecorder::prepareContinue(
    const RunArchive& archive, std::string* error, const std::string& dungeonDigest,
    const std::string& gameVersion, bool keep) {
    const std::vector<std::string> saves = archive.savesToContinue();
    if (saves.empty()) {
        if (error != nullptr) {
            *error = "there is no saved game";
        }
        return std::nullopt;
    }
    const std::string& path = saves.front();
    std::optional<std::vector<uint8_t>> text = readFileLimited(path, GameSave::MAX_SIZE);
    // A save that is refused is kept, under another name: never offered again, never lost.
    auto refuse = [&](std::string reason) {
        // With `keep` the refused file stays in place, so a later call meets the same save again.
        // Without it the file is renamed, and the reason tells the new name if the rename worked.
        if (!keep) {
            if (const std::string kept = keepAside(archive, path); !kept.empty()) {
                reason += "; it is kept in " + kept;
            }
        }
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return std::nullopt;
    };
    if (!text) {
        return refuse("the save cannot be read: " + readFailure(GameSave::MAX_SIZE));
    }
    std::string reason;
    std::optional<GameSave> save =
        GameSave::fromJSON(std::string(text->begin(), text->end()), &reason);
    if (!save) {
        return refuse("the save cannot be read: " + reason);
    }
    // An empty version accepts a save of any version, and the same holds for the dungeon digest
    // below.
    if (!gameVersion.empty() && save->gameVersion != gameVersion) {
        return refuse("the save was made by version " + save->gameVersion +
                      " of the game, which plays differently from this one (" + gameVersion + ")");
    }
    if (!dungeonDigest.empty() && save->dungeonDigest != dungeonDigest) {
        return refuse("the save was made in another dungeon than this one");
    }
    std::optional<std::vector<uint8_t>> recording =
        readFileSimple(archive.recordingPath(save->runID));
    // A file longer than the save says is normal, because write-outs between rooms append to the
    // recording without a new save. A shorter one cannot be replayed up to the save.
    if (!recording || recording->size() < save->recordingLength) {
        return refuse("the recording of its run is missing or cut short");
    }
    // Drops what was recorded after the save: with recordingLength 500 and a file of 620 bytes,
    // the last 120 go. The session below is decoded from the cut bytes, so its events can be
    // compared with the save.
    recording->resize(save->recordingLength);
    int32_t sessionError = 0;
    std::unique_ptr<InputSession> session =
        InputSession::loadData(recording->data(), recording->size(), &sessionError);
    if (session == nullptr ||
        GameplaySimulation::checkSession(*session).playerClass != save->record.playerClass) {
        return refuse("the recording of its run cannot be read");
    }
    // The records must end where the save says, and toggle each action from released.
    uint64_t step = 0;
    // An event carries no pressed or released state, it just flips its action. An action with
    // three events up to the save is therefore held there, and one with two is released.
    std::vector<bool> held(session->actions.size(), false);
    for (const InputSession::Event& event : session->events) {
        step += event.stepDelta;
        held[event.actionIndex] = !held[event.actionIndex];
    }
    // Deltas add up to an absolute step: 10, 5 and 20 put the last event at step 35, which must
    // equal lastEventStep. It is compared with that and not with the save's own step, since steps
    // without any input may follow the last event.
    if (step != save->lastEventStep) {
        return refuse("the recording of its run does not end at the save");
    }
    Continuation continuation{path, std::move(*save), std::move(*recording), {}};
    for (size_t index = 0; index < held.size(); index++) {
        if (held[index]) {
            continuation.heldActions.push_back(session->actions[index]);
        }
    }
    return continuation;
}

// The lock spans both the search for a free name and the rename, because rename replaces an
// existing target without asking. The names tried are PATH.bad, then PATH.bad.2 up to
// PATH.bad.999; an empty result means that the file was not moved.
std::string RunRecorder::keepAside(const RunArchive& archive, const std::string& path) {
    // Moved, not copied: a save of any size is kept whole, under the first free name.
    FolderLock lock(archive.folder());
    for (int number = 1; number < 1000; number++) {
        const std::string kept = path + ".bad" + (number == 1 ? "" : "." + std::to_string(number));
        std::error_code error;
        // A name whose existence cannot be determined counts as taken, so nothing is overwritten
        // on a guess.
        if (!std::filesystem::exists(kept, error) && !error) {
            return std::rename(path.c_str(), kept.c_str()) == 0 ? kept : "";
        }
    }
    return "";
}

// Tells only that a save is listed, without opening it; prepareContinue may still refuse it.
bool RunRecorder::canContinue(const RunArchive& archive) {
    return !archive.savesToContinue().empty();
}

// Reads the save but not its recording, and compares neither version nor dungeon, so a summary is
// no promise that prepareContinue will accept the save.
std::optional<RunRecorder::SaveSummary> RunRecorder::summarizeSave(const RunArchive& archive) {
    const std::vector<std::string> saves = archive.savesToContinue();
    if (saves.empty()) {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> text = readFileLimited(saves.front(), GameSave::MAX_SIZE);
    std::optional<GameSave> save =
        text ? GameSave::fromJSON(std::string(text->begin(), text->end())) : std::nullopt;
    if (!save) {
        return std::nullopt;
    }
    // Its time: the steps to the save and those its earlier continues gave up.
    RunRecord record = save->record;
    record.steps = save->step;
    return SaveSummary{record.playerClass, record.rooms.back().room, record.totalSteps()};
}

// records_ is loaded through archive_, the member, because the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so archive_ has to stay
// declared before records_.
RunRecorder::RunRecorder(GameplaySimulation& simulation, RunArchive archive, RunRecord start,
                         const Continuation* continued)
    : simulation_(simulation),
      archive_(std::move(archive)),
      record_(std::move(start)),
      records_(archive_.onDisk() ? RunRecords::load(archive_.recordsPath()) : RunRecords{}) {
    if (!archive_.onDisk()) {
        // Said once, where the archive was looked for.
        writable_ = false;
    } else if (int failure = archive_.prepare(); failure != 0) {
        // The game goes on without being kept: with writable_ false, writeOut returns at once and
        // the writer thread is never started.
        failed(archive_.runsFolder(), failure);
        writable_ = false;
    } else {
        archive_.removeStaleTemporaries();
    }
    if (continued != nullptr) {
        runID_ = continued->save.runID;
        record_ = continued->save.record;
        // The steps played after the save are given up, and counted: as far as the run's own
        // record on the disk says it went (its continues since the save included).
        RunRecord::Continue cut{continued->save.step, 0};
        if (std::optional<std::vector<uint8_t>> text =
                readFileLimited(archive_.recordPath(runID_), RunRecord::MAX_SIZE)) {
            std::optional<RunRecord> last =
                RunRecord::fromJSON(std::string(text->begin(), text->end()));
            // The record on the disk is used only if it continues the same history: the save's
            // continues must be the beginning of its own. The size check has to come before
            // std::equal, which reads as many entries from the second list as the first one has.
            // Requiring steps >= cut.step keeps the unsigned subtraction below from wrapping.
            if (last && last->playerClass == record_.playerClass && last->steps >= cut.step &&
                last->continues.size() >= record_.continues.size() &&
                std::equal(record_.continues.begin(), record_.continues.end(),
                           last->continues.begin(),
                           [](const RunRecord::Continue& a, const RunRecord::Continue& b) {
                               return a.step == b.step && a.abandoned == b.abandoned;
                           })) {
                // Taking over the longer list keeps earlier attempts from the same save. Say the
                // save is at step 3000 and the first attempt reached 3600: the continue gives up
                // 600. If the second attempt stops at 3200 before a new save, the list already
                // holds {3000, 600} and {3000, 200} is added, so 800 steps are counted as given
                // up.
                record_.continues = last->continues;
                cut.abandoned = last->steps - cut.step;
            }
        }
        record_.continues.push_back(cut);
    } else {
        runID_ = archive_.newRunID();
        const DungeonRoomStateModel* room = simulation_.gameStateModel()->currentRoomState;
        // roomEntered reads rooms.back(), so a new run needs its start room here before the
        // handler is registered.
        record_.rooms.push_back(
            {room != nullptr ? std::string(room->name.view()) : "", simulation_.stepCount()});
    }
    record_.recording = runID_ + ".session";
    // Held for as long as the recorder lives. Members are destroyed after the destructor's body,
    // which joins the writer, so the lock outlasts the last write.
    lock_ = std::make_unique<RunLock>(archive_, runID_);

    // Registered once record_ and runID_ are complete, since the handler changes the one and
    // writes files under the other.
    simulation_.eventDispatcher.registerForEvent<&RunRecorder::roomEntered>(
        GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, this);
    // A continued run's file is cut back to the save at once: what was recorded after it is
    // played again now.
    // A new run is saved at once, at the start of its first room: a game ended or killed there
    // continues itself, not an older run.
    writeOut(continued == nullptr);
}

// Jobs still queued are written before the thread ends, but no final state is added here; that is
// finish's work.
RunRecorder::~RunRecorder() {
    {
        // Setting the flag under the mutex keeps the writer from missing it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // The thread starts with the first job, so a run that wrote nothing has none to join.
    if (writer_.joinable()) {
        writer_.join();
    }
    simulation_.eventDispatcher.unregisterForEvent<&RunRecorder::roomEntered>(
        GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, this);
}

bool RunRecorder::roomEntered(Atom, void*) {
    const std::string room(simulation_.gameStateModel()->currentRoomState->name.view());
    // Taken before the push, after which back() is the new room.
    const std::string left = record_.rooms.back().room;
    record_.rooms.push_back({room, simulation_.stepCount()});
    // The split covers all visits. In a run without continues, a room entered at step 0 and left
    // at 300, then entered again at 500 and left at 650, gives 450 steps, with atStep 650.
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

// Appends `bytes` to the recording at `path`, which holds `whole` bytes written whole (a failed
// append before may have left part of its bytes after them: they are cut off first), flushed
// to the disk. 0 or the errno of the failure.
int appendRecording(const std::string& path, size_t whole, const std::vector<uint8_t>& bytes) {
    // Without O_CREAT a recording that has vanished is reported as a failure; creating it here
    // would yield a file whose first `whole` bytes are a hole of zeros.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    int failure = 0;
    // ftruncate does not move the file position, which is 0 after opening, so the seek is needed
    // to write behind the whole part. With `whole` 500 and a file of 530 bytes left by a failed
    // append, the 30 are cut and writing starts at 500.
    if (ftruncate(descriptor, static_cast<off_t>(whole)) != 0 ||
        lseek(descriptor, static_cast<off_t>(whole), SEEK_SET) < 0) {
        failure = errno;
    }
    size_t written = 0;
    while (failure == 0 && written < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        // A signal that interrupts the call before any byte was written is no failure, so the same
        // bytes are tried again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // A write of 0 bytes sets no errno. ENOSPC stands in for it, so that the caller sees a
            // nonzero failure and the loop cannot spin.
            failure = count < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(count);
    }
    if (failure == 0 && fdatasync(descriptor) != 0) {
        failure = errno;
    }
    // Tries to take back a partial append. Its own error is not reported: `failure` keeps the
    // first cause.
    if (failure != 0 && ftruncate(descriptor, static_cast<off_t>(whole)) != 0) {
        // Left longer than whole: the next append cuts it back.
    }
    ::close(descriptor);
    return failure;
}

}  // namespace

// Takes mutex_ itself, so it must not be called with that lock held. It runs on the writer thread
// and, from the constructor, on the game's.
void RunRecorder::failed(const std::string& path, int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (diskProblem_.empty()) {
        diskProblem_ = "Couldn't keep the game in " + path + ": " + std::strerror(error);
        std::fprintf(stderr, "Warning: %s\n", diskProblem_.c_str());
    }
}

std::string RunRecorder::diskProblem() {
    std::lock_guard<std::mutex> lock(mutex_);
    return diskProblem_;
}

bool RunRecorder::recordingWhole() {
    std::lock_guard<std::mutex> lock(mutex_);
    return recordingWhole_;
}

void RunRecorder::writeJob(const Job& job) {
    // The recording reaches the disk before the save that counts on it, and the record last:
    // whoever reads the record finds the save it tells of in place. What the recording could not
    // take waits for the next write-out; until it is on the disk no save counts on it.
    const std::string recordingPath = archive_.recordingPath(runID_);
    // Set on the first job of a recorder, which carries the recording from its first byte. The
    // file is then made anew, which also cuts a continued run's file back to its save.
    if (job.replaceRecording) {
        unwritten_ = job.recording;
        recordingOnDisk_ = 0;
        recordingCreated_ = false;
    } else {
        unwritten_.insert(unwritten_.end(), job.recording.begin(), job.recording.end());
    }
    if (!recordingCreated_) {
        // If this fails, unwritten_ keeps its bytes and recordingCreated_ stays false, so the next
        // job adds its own bytes and tries to write the entire recording again.
        if (int failure = replaceFileContents(
                recordingPath, std::string_view(reinterpret_cast<const char*>(unwritten_.data()),
                                                unwritten_.size()));
            failure != 0) {
            failed(recordingPath, failure);
        } else {
            recordingCreated_ = true;
            recordingOnDisk_ = unwritten_.size();
            unwritten_.clear();
        }
    } else if (!unwritten_.empty()) {
        // recordingOnDisk_ grows only after a successful append. After a failure it still marks
        // the end of the whole part, where the next append cuts the file and repeats the kept
        // bytes together with the new ones.
        if (int failure = appendRecording(recordingPath, recordingOnDisk_, unwritten_);
            failure != 0) {
            failed(recordingPath, failure);
        } else {
            recordingOnDisk_ += unwritten_.size();
            unwritten_.clear();
        }
    }
    const bool whole = recordingCreated_ && unwritten_.empty();
    {
        // recordingCreated_ and unwritten_ are the writer's own, so the result is copied under the
        // lock for recordingWhole(), which the game's thread calls.
        std::lock_guard<std::mutex> lock(mutex_);
        recordingWhole_ = whole;
    }
    // A save is empty when the write-out asked for none or no snapshot could be made. One whose
    // recording is not whole is passed over and not kept for later: the save file on the disk
    // stays as it is until a later job brings a newer save.
    if (!job.save.empty() && whole) {
        int failure = 0;
        {
            FolderLock lock(archive_.folder());
            failure = replaceFileContents(archive_.savePath(runID_), job.save);
        }
        if (failure != 0) {
            failed(archive_.savePath(runID_), failure);
        } else if (!saveWritten_) {
            // A new game replaces the saved one (the menu asked first); a game another copy
            // plays keeps its own.
            saveWritten_ = true;
            archive_.removeOtherSaves(runID_);
        }
    }
    const std::string recordPath = archive_.recordPath(runID_);
    if (int failure = replaceFileContents(recordPath, job.record); failure != 0) {
        failed(recordPath, failure);
    }
}

// A stop request does not discard work: the loop returns only when the queue is empty, so jobs
// posted before stopping_ was set are still written, in the order they were posted.
void RunRecorder::writerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // The disk work runs unlocked. The game can go on posting jobs meanwhile, and writeJob
        // locks mutex_ itself, which would deadlock if it were still held here.
        lock.unlock();
        writeJob(job);
        lock.lock();
        jobsDone_++;
        drained_.notify_all();
    }
}

void RunRecorder::waitForWrites() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts are compared because an empty queue is not enough: a job is taken off it before it is
    // written. With nothing ever posted both are 0 and the call returns at once.
    drained_.wait(lock, [this] { return jobsDone_ == jobsPosted_; });
}

// Runs on the game's thread and touches no file. It does nothing when the archive is not writable
// or the simulation keeps no recording.
void RunRecorder::writeOut(bool withSave) {
    const InputRecorder* recorder = simulation_.runRecorder();
    if (!writable_ || recorder == nullptr) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    const GameStateModel& model = *simulation_.gameStateModel();
    // The record is brought up to date first, because both the save and the job's record text
    // below are made from it.
    record_.steps = simulation_.stepCount();
    record_.outcome = simulation_.outcome();
    record_.stateHash = model.stateHash();

    Job job;
    const size_t length = recorder->memoryLength();
    job.replaceRecording = !recordingStarted_;
    // Just the bytes added since the last write-out are handed over. If the first one sees 500
    // bytes and the next 620, the jobs carry bytes 0 to 499 and 500 to 619.
    const size_t from = recordingStarted_ ? recordingHandedOver_ : 0;
    job.recording.assign(recorder->memoryData() + from, recorder->memoryData() + length);
    recordingStarted_ = true;
    // Moves on whether or not the disk takes the bytes: from here the writer is responsible for
    // them and keeps them in unwritten_ until they are written.
    recordingHandedOver_ = length;
    if (withSave) {
        if (std::optional<JSONNode> snapshot = GameStateSnapshot::write(model)) {
            GameSave save;
            save.gameVersion = record_.gameVersion;
            save.dungeonDigest = record_.dungeonDigest;
            save.runID = runID_;
            save.record = record_;
            save.step = simulation_.stepCount();
            // The full length up to now, not the size of this job's part, since prepareContinue
            // cuts the file to it.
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
        // True just for the first job; the new thread waits for mutex_ until this block ends.
        if (!writer_.joinable()) {
            writer_ = std::thread(&RunRecorder::writerLoop, this);
        }
    }
    wake_.notify_one();
    // Measures the serialising and the handing over, not the disk.
    lastWriteSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void RunRecorder::afterStep() {
    // A game killed in a room it stays long in still tells how far it went.
    if (simulation_.stepCount() % RECORD_INTERVAL_STEPS == 0 && simulation_.stepCount() != 0) {
        writeOut(false);
    }
    const GameStateModel& model = *simulation_.gameStateModel();
    if (model.player != nullptr && model.currentRoomState != nullptr &&
        simulation_.stepCount() % RunTrace::STEPS_PER_SAMPLE == 0) {
        trace_.add(simulation_.stepCount(), std::string(model.currentRoomState->name.view()),
                   static_cast<int32_t>(model.player->facing), model.player->position.x,
                   model.player->position.y);
    }
}

// The order matters: the last write-out sets record_.outcome, and waiting for it makes
// recordingWhole() speak of the entire run and leaves the writer idle while files are removed
// below.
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
        // Nothing is left to continue; another copy's save stays.
        {
            // The last write-out was made without a save, so no queued job can bring this file
            // back.
            FolderLock lock(archive_.folder());
            std::error_code ignored;
            std::filesystem::remove(archive_.savePath(runID_), ignored);
        }
        if (!recordingWhole()) {
            // Its recording has a gap: nobody could check it.
            notices_.push_back("This run is no best time: its recording could not be kept whole");
            std::fprintf(stderr, "Warning: %s\n", notices_.back().c_str());
        } else {
            std::string problem;
            const int failure = RunRecords::addToFile(archive_.recordsPath(), runID_, record_,
                                                      &bestsOutcome_, &records_, &problem);
            if (!problem.empty()) {
                notices_.push_back(problem);
            }
            if (failure != 0) {
                warn(archive_.recordsPath(), failure);
            }
            // The trace is stored only for a run that became the best; for other runs it is
            // dropped with the recorder.
            if (bestsOutcome_.newBestRun) {
                const std::vector<uint8_t> bytes = trace_.toBytes();
                if (int traceFailure = replaceFileContents(
                        archive_.tracePath(runID_),
                        std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                         bytes.size()));
                    traceFailure != 0) {
                    warn(archive_.tracePath(runID_), traceFailure);
                }
            }
        }
    }
    // Gathered after addToFile has had the chance to update records_, so that a best run just set
    // is among those kept. This run is added in any case, whether or not it is a best.
    std::set<std::string> keep = records_.bestRunIDs();
    keep.insert(runID_);
    archive_.prune(keep);
}
