#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Atom.h"
#include "game/runs/GameSave.h"
#include "game/runs/RunArchive.h"
#include "game/runs/RunRecord.h"
#include "game/runs/RunRecords.h"
#include "game/runs/RunTrace.h"

class GameplaySimulation;

// Keeps a live game (a run) in the run archive as it is played: its recording (the input session
// the simulation keeps in memory, Setup::keepRunRecording), its record and the save to continue
// it from. At every room the player enters, the recording's new records are appended to its
// file, the save is replaced and so is the record, by a thread of its own (the game only
// serialises them); every RECORD_INTERVAL_STEPS the recording and the record are written so, so
// that a killed game's record tells how far it went. finish() writes the end, waits for the disk,
// takes a completed run's best times and prunes the archive.
//
// A write that fails (a full or read-only disk) loses nothing: what the recording could not take
// is written with the next write-out, after the file is cut back to what it held whole, and the
// save waits until the recording it counts on is whole on the disk. A run whose recording is not
// whole at its end is no best. The first failure of a game is said once, on standard error and
// through diskProblem() for the screen.
class RunRecorder {
  public:
    // What continuing the saved run needs: the save, and the run's recording as it stood at the
    // save (cut there), with the actions it held at that step.
    struct Continuation {
        // The save's file.
        std::string path;
        GameSave save;
        std::vector<uint8_t> recording;
        std::vector<Atom> heldActions;
    };
    // Nothing, with the reason in *error, when there is no save or it or its recording cannot be
    // read as one run; the files are left as they are.
    // A save of another dungeon (`dungeonDigest`) or game version (`gameVersion`) is refused
    // too; either may be empty to accept any. A save that is refused is moved aside as
    // "NAME.bad" (keepBadCopy), so that it is kept and not offered again, unless `keep`.
    static std::optional<Continuation> prepareContinue(const RunArchive& archive,
                                                       std::string* error = nullptr,
                                                       const std::string& dungeonDigest = "",
                                                       const std::string& gameVersion = "",
                                                       bool keep = true);
    // Whether there is a save to continue from.
    static bool canContinue(const RunArchive& archive);
    // Moves the save at `path` aside, kept as "PATH.bad" (keepBadCopy); the copy's path, or ""
    // when it could not be kept (the save is then left where it is).
    static std::string keepAside(const RunArchive& archive, const std::string& path);
    // The save to continue from as the menu names it, when there is one that reads.
    struct SaveSummary {
        int32_t playerClass = 0;
        std::string room;
        uint64_t steps = 0;
    };
    static std::optional<SaveSummary> summarizeSave(const RunArchive& archive);

    // Steps between the write-outs of the recording and the record while the player stays in a
    // room (10 s of game time).
    static constexpr uint32_t RECORD_INTERVAL_STEPS = 1200;

    // Starts keeping the simulation's run: a new one (`continued` null) whose record begins with
    // `start` (class, versions, date, speed), or the continued one.
    RunRecorder(GameplaySimulation& simulation, RunArchive archive, RunRecord start,
                const Continuation* continued);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Called after every step: notes where the player is for the run's trace (a best run's
    // ghost is drawn from it).
    void afterStep();
    // Writes the run's end; a completed run's bests are taken. Once.
    void finish();

    const RunRecord& record() const { return record_; }
    const std::string& runID() const { return runID_; }
    const RunRecords& records() const { return records_; }
    // What finish() found about the bests.
    const RunRecords::Outcome& bestsOutcome() const { return bestsOutcome_; }
    // The first failure to keep this game on the disk, in words ("" while there was none).
    std::string diskProblem();
    // What the player should read once this game is over: the best times damaged, a run that is
    // no best because its recording could not be kept whole.
    const std::vector<std::string>& notices() const { return notices_; }
    // Whether the recording on the disk holds everything recorded until the last write-out.
    bool recordingWhole();

    // The time spent in the room the player left last (all visits of this run), with the best
    // time for it, for the timer; nothing before the first room change.
    struct Split {
        std::string room;
        uint32_t steps = 0;
        std::optional<uint32_t> best;
        uint32_t atStep = 0;
    };
    const std::optional<Split>& lastSplit() const { return lastSplit_; }

    // Waits until everything handed to the writer is on the disk.
    void waitForWrites();
    // Writes out now what a room change writes (the recording's new records, the save when
    // `withSave`, the record). For measurements.
    void writeOutNow(bool withSave) { writeOut(withSave); }
    // Seconds the last write-out took the game (a room change; the files are written on a
    // thread of their own), for the benchmark.
    double lastWriteSeconds() const { return lastWriteSeconds_; }

  private:
    bool roomEntered(Atom eventID, void* eventData);
    // What one write-out puts on the disk, in order.
    struct Job {
        std::vector<uint8_t> recording;
        bool replaceRecording = false;
        std::string save;
        std::string record;
    };
    // Says the first failure of the game (writer thread).
    void failed(const std::string& path, int error);
    // Hands the files of this moment to the writer thread.
    void writeOut(bool withSave);
    void writeJob(const Job& job);
    void writerLoop();

    GameplaySimulation& simulation_;
    RunArchive archive_;
    RunRecord record_;
    RunRecords records_;
    RunRecords::Outcome bestsOutcome_;
    std::string runID_;
    size_t recordingHandedOver_ = 0;
    bool recordingStarted_ = false;
    // Only the writer thread reads and writes these: the recording's bytes that are not on the
    // disk yet, the length of the file when whole, and whether the file was ever made.
    std::vector<uint8_t> unwritten_;
    size_t recordingOnDisk_ = 0;
    bool recordingCreated_ = false;
    bool saveWritten_ = false;
    // Under mutex_.
    std::string diskProblem_;
    bool recordingWhole_ = true;
    std::vector<std::string> notices_;
    std::unique_ptr<RunLock> lock_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<Job> jobs_;
    uint64_t jobsPosted_ = 0;
    uint64_t jobsDone_ = 0;
    bool stopping_ = false;
    bool finished_ = false;
    bool writable_ = true;
    std::optional<Split> lastSplit_;
    RunTrace trace_;
    double lastWriteSeconds_ = 0.0;
};
