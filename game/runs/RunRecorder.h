#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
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
// it from. Nothing is written while the game steps; at every room the player enters, the
// recording's new records are appended to its file, the save is replaced and so is the record,
// by a thread of its own (the game only serialises them); finish() writes the end, waits for the
// disk, takes a completed run's best times and prunes the archive.
class RunRecorder {
  public:
    // What continuing the saved run needs: the save, and the run's recording as it stood at the
    // save (cut there), with the actions it held at that step.
    struct Continuation {
        GameSave save;
        std::vector<uint8_t> recording;
        std::vector<Atom> heldActions;
    };
    // Nothing, with the reason in *error, when there is no save or it or its recording cannot be
    // read as one run; the files are left as they are.
    static std::optional<Continuation> prepareContinue(const RunArchive& archive,
                                                       std::string* error = nullptr);
    // Whether there is a save to continue from.
    static bool canContinue(const RunArchive& archive);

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
    // Only the writer thread reads and writes this.
    bool recordingFailed_ = false;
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
