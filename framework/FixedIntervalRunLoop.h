#pragma once

#include <memory>

#include "framework/BurlObject.h"

// Runs a step callback once for every whole step interval of clock time, whatever the drawing
// rate: its owner calls run() once per drawn frame, and the time left over after the last
// whole step is carried into the next run. Time spent paused produces no steps. The loop may
// be destroyed from inside its own step callback; run() then returns at once.
class FixedIntervalRunLoop : public BurlObject {
  public:
    using TimeFunction = double (*)();  // the clock, in seconds
    using StepCallback = void (*)(void* context);

    static std::unique_ptr<FixedIntervalRunLoop> create(TimeFunction timeFunction,
                                                        StepCallback stepCallback,
                                                        void* stepContext, double stepInterval);

    // Starts running, with the clock's current reading as the time of the last run.
    FixedIntervalRunLoop(TimeFunction timeFunction, StepCallback stepCallback, void* stepContext,
                         double stepInterval);
    FixedIntervalRunLoop(const FixedIntervalRunLoop&) = delete;
    FixedIntervalRunLoop& operator=(const FixedIntervalRunLoop&) = delete;
    ~FixedIntervalRunLoop() override;

    // Performs the steps that the time since the last run (plus the carried-over slop) is worth,
    // then empties the current auto-free pool. Returns the number of steps; 0 while paused,
    // when the pool is left alone too. There is no limit: after a stall it catches up fully.
    unsigned int run();

    // Redundant calls do nothing. The span between pause and resume is not counted.
    void pause();
    void resume();

    // How far a step may run early, and how far past one interval the remainder after a run's
    // first step may be without causing a second step in the same run. 0 unless set.
    void setTolerance(double tolerance) { tolerance_ = tolerance; }
    double tolerance() const { return tolerance_; }

    // The step length may change at any time, also from inside a step.
    void setStepInterval(double stepInterval) { stepInterval_ = stepInterval; }
    double stepInterval() const { return stepInterval_; }

    // Time carried over from the previous run; negative after an early step.
    double slop() const { return slop_; }
    double lastTime() const { return lastTime_; }
    bool paused() const { return paused_; }

  private:
    TimeFunction timeFunction_;
    double stepInterval_;
    StepCallback stepCallback_;
    void* stepContext_;
    double lastTime_;
    double slop_ = 0.0;
    double tolerance_ = 0.0;
    bool paused_ = false;
    double pauseTime_ = 0.0;
    // During a run, the run's own flag that tells it the loop was destroyed by a step.
    bool* stopFlag_ = nullptr;
};
