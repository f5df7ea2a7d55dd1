/*
 * Carries one live game from setup to result. A caller goes through prepare, builds the simulation
 * from the setup, then calls start, afterStep for each step, and finish; refuseContinue takes the
 * place of start when a restored save yields no simulation. Between prepare and start the loaded
 * save lives in continuation_, into which the setup points; from start to finish the run lives in
 * recorder_. Each method tolerates the absence of its object, so a game that is not kept can go
 * through the same calls.
 */
#include "game/runs/LiveRun.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "framework/IOUtilities.h"
#include "game/runs/RunArchive.h"
#include "game/runs/RunRecords.h"

LiveRun::LiveRun() = default;
LiveRun::~LiveRun() = default;

void LiveRun::prepare(GameplaySimulation::Setup& setup, bool continuing,
                      const std::string& dungeonDigest, std::string* refusal) {
    // Cleared before any early return, so that continuing() never answers for an earlier game.
    continuation_.reset();
    // Playbacks replay a run; only games played live are kept.
    if (setup.playbackSession != nullptr) {
        return;
    }
    // Set for new and continued games alike, and before the save is tried, so a game that falls
    // back to a new start is still recorded.
    setup.keepRunRecording = true;
    if (!continuing) {
        return;
    }
    std::string error;
    // A save of another dungeon or version is refused, and kept aside.
    std::optional<RunRecorder::Continuation> continuation = RunRecorder::prepareContinue(
        RunArchive::forThisUser(), &error, dungeonDigest, DRIFTMOOR_VERSION, false);
    if (!continuation) {
        std::fprintf(stderr,
                     "Warning: Couldn't continue the saved game (%s); starting a new game\n",
                     error.c_str());
        if (refusal != nullptr) {
            *refusal = error;
        }
        return;
    }
    // Moved to its final place before its addresses are taken. The setup receives pointers to the
    // snapshot and the recording inside it, valid until start, refuseContinue or another prepare
    // resets continuation_; the simulation has to be built from the setup before then.
    continuation_ = std::make_unique<RunRecorder::Continuation>(std::move(*continuation));
    setup.playerClass = continuation_->save.record.playerClass;
    setup.restoredSnapshot = &continuation_->save.game;
    setup.restoredStep = continuation_->save.step;
    setup.runRecording = &continuation_->recording;
    setup.runRecordingLastEventStep = continuation_->save.lastEventStep;
    setup.restoredDeaths = continuation_->save.deaths;
}

std::string LiveRun::refuseContinue(const std::string& error) {
    const std::string kept =
        continuation_ != nullptr
            ? RunRecorder::keepAside(RunArchive::forThisUser(), continuation_->path)
            : "";
    std::fprintf(stderr, "Error: Couldn't continue the saved game: %s%s\n", error.c_str(),
                 kept.empty() ? "" : ("; it is kept in " + kept).c_str());
    // When keepAside returned no new place, the save's original path is the answer; without a
    // continuation the result is empty. The path must be read before the reset below destroys it.
    const std::string where = kept.empty() && continuation_ != nullptr ? continuation_->path : kept;
    continuation_.reset();
    return where;
}

void LiveRun::start(GameplaySimulation& simulation, int32_t playerClass,
                    const std::string& dungeonDigest, float speed) {
    recorder_.reset();
    if (simulation.runRecorder() == nullptr) {
        return;
    }
    RunRecord start;
    start.playerClass = playerClass;
    start.gameVersion = DRIFTMOOR_VERSION;
    start.dungeonDigest = dungeonDigest;
    start.date = RunRecord::currentDate();
    start.speed = static_cast<double>(speed);
    if (continuation_ != nullptr) {
        // The player holds nothing now, whatever the recording held at the save.
        for (Atom action : continuation_->heldActions) {
            simulation.releaseHeldAction(action);
        }
    }
    // A new run passes null as its continuation. A continued one passes a pointer that dies at the
    // reset below, so the recorder must take what it needs while it is constructed. After that
    // reset continuing() is false.
    recorder_ = std::make_unique<RunRecorder>(simulation, RunArchive::forThisUser(),
                                              std::move(start), continuation_.get());
    continuation_.reset();
}

void LiveRun::afterStep() {
    if (recorder_ != nullptr) {
        recorder_->afterStep();
    }
}

std::optional<LiveRun::Summary> LiveRun::finish(std::vector<std::string>* notices) {
    if (recorder_ == nullptr) {
        return std::nullopt;
    }
    // The run is ended before its notices, record and best times are read. Notices are appended,
    // leaving what the caller already collected.
    recorder_->finish();
    if (notices != nullptr) {
        notices->insert(notices->end(), recorder_->notices().begin(), recorder_->notices().end());
    }
    Summary summary;
    summary.steps = recorder_->record().steps;
    summary.complete = recorder_->record().outcome == "complete";
    summary.newBest = recorder_->bestsOutcome().newBestRun;
    // The summary holds copies, so the recorder can go now; a second finish then returns nothing.
    recorder_.reset();
    return summary;
}

// Looks up the ID of the best run for this class and dungeon in the best times, then reads the
// trace filed under that ID. No best run, an unreadable file or bytes that do not form a trace
// each give nothing.
std::optional<RunTrace> LiveRun::bestRunTrace(int32_t playerClass,
                                              const std::string& dungeonDigest) {
    const RunArchive archive = RunArchive::forThisUser();
    const RunRecords records = RunRecords::load(archive.recordsPath());
    const RunRecords::ClassBests* bests = records.find(playerClass, dungeonDigest);
    if (bests == nullptr || !bests->bestRun) {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes =
        readFileLimited(archive.tracePath(bests->bestRun->runID), RunTrace::MAX_SIZE);
    if (!bytes) {
        return std::nullopt;
    }
    return RunTrace::fromBytes(*bytes);
}
