/*
 * Turns uneven frame times into fixed steps: run() reads the clock, adds the slop of the run
 * before, spends the sum one interval per step callback and stores the rest. Because a step may
 * destroy the loop, run() and the destructor share a flag that lives on run()'s stack.
 */
#include "framework/FixedIntervalRunLoop.h"

#include "framework/AutoFreePool.h"

std::unique_ptr<FixedIntervalRunLoop> FixedIntervalRunLoop::create(TimeFunction timeFunction,
                                                                   StepCallback stepCallback,
                                                                   void* stepContext,
                                                                   double stepInterval) {
    return std::make_unique<FixedIntervalRunLoop>(timeFunction, stepCallback, stepContext,
                                                  stepInterval);
}

FixedIntervalRunLoop::FixedIntervalRunLoop(TimeFunction timeFunction, StepCallback stepCallback,
                                           void* stepContext, double stepInterval)
    : timeFunction_(timeFunction),
      stepInterval_(stepInterval),
      stepCallback_(stepCallback),
      stepContext_(stepContext),
      lastTime_(timeFunction()) {}

FixedIntervalRunLoop::~FixedIntervalRunLoop() {
    if (stopFlag_ != nullptr) {
        *stopFlag_ = true;
    }
}

unsigned int FixedIntervalRunLoop::run() {
    if (paused_) {
        return 0;
    }
    double now = timeFunction_();
    bool disposed = false;
    stopFlag_ = &disposed;

    unsigned int steps = 0;
    double elapsed = now - lastTime_ + slop_;
    double interval = stepInterval_;
    if (elapsed >= interval) {
        while (true) {
            steps++;
            stepCallback_(stepContext_);
            if (disposed) {
                return steps;  // the loop is gone: touch nothing
            }
            interval = stepInterval_;
            elapsed -= interval;
            if (elapsed < interval) {
                break;
            }
            // With interval 10, tolerance 2 and 21 elapsed, the first step leaves 11, which is
            // within 12, so the run ends and 11 becomes the slop.
            if (steps == 1 && elapsed <= interval + tolerance_) {
                break;
            }
        }
    } else if (elapsed >= interval - tolerance_) {
        stepCallback_(stepContext_);
        if (disposed) {
            return 1;
        }
        steps = 1;
        elapsed -= interval;
    }

    // The flag is a local of this call; a pointer kept beyond it would make the destructor write
    // to a dead stack frame.
    stopFlag_ = nullptr;
    slop_ = elapsed;
    lastTime_ = now;
    AutoFreePool::empty();
    return steps;
}

void FixedIntervalRunLoop::pause() {
    if (!paused_) {
        paused_ = true;
        pauseTime_ = timeFunction_();
    }
}

void FixedIntervalRunLoop::resume() {
    if (paused_) {
        paused_ = false;
        // Last run at 10, pause at 12, resume at 20: lastTime_ becomes 18, so the 2 seconds before
        // the pause still count.
        lastTime_ += timeFunction_() - pauseTime_;
    }
}
