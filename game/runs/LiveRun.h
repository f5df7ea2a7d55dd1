#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/model/GameplaySimulation.h"
#include "game/runs/RunRecorder.h"
#include "game/runs/RunTrace.h"

// A game played live kept as a run in the user's run archive (a playback is no run): a new one,
// or the saved one when the player continues it, kept by a RunRecorder while it is played.
class LiveRun {
  public:
    // How a finished run went.
    struct Summary {
        uint32_t steps = 0;
        bool complete = false;
        bool newBest = false;
    };

    LiveRun();
    ~LiveRun();
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    // Readies `setup` to keep the run of a game played live. When `continuing`, the saved game is
    // restored into it, its player class too; a save that cannot be read, or one of another
    // dungeon (`dungeonDigest`) or version, is said on standard error and in *refusal, kept
    // aside, and a new game starts.
    void prepare(GameplaySimulation::Setup& setup, bool continuing,
                 const std::string& dungeonDigest = "", std::string* refusal = nullptr);
    // Whether prepare() restored the save into the setup.
    bool continuing() const { return continuation_ != nullptr; }
    // The simulation could not be made from the restored save (`error`): said on standard error,
    // and the save is kept aside (RunRecorder::keepAside); where it is kept.
    std::string refuseContinue(const std::string& error);

    // Starts keeping the run of `simulation` when it keeps its recording. A new run's record
    // names the class, this game's version, the dungeon and the speed it is played at.
    void start(GameplaySimulation& simulation, int32_t playerClass,
               const std::string& dungeonDigest, float speed);
    // After every step of the simulation.
    void afterStep();
    // Ends the run kept: how it went, or nothing when no run was kept. What the player should
    // read about it (damaged best times, a run that is no best) is added to *notices.
    std::optional<Summary> finish(std::vector<std::string>* notices = nullptr);

    // The recorder of the run being kept; null when none is.
    RunRecorder* recorder() const { return recorder_.get(); }

    // The trace of the best run of `playerClass` in the dungeon of `dungeonDigest` kept in the
    // user's run archive, if there is one and it can be read.
    static std::optional<RunTrace> bestRunTrace(int32_t playerClass,
                                                const std::string& dungeonDigest);

  private:
    std::unique_ptr<RunRecorder::Continuation> continuation_;
    std::unique_ptr<RunRecorder> recorder_;
};
