/*
 * Drives a fixed-step loop with a clock set by hand and checks how many steps each run makes and
 * how much time it leaves as slop. The clock is a global shared by the tests, so each loop is
 * created after resetting it to zero, and the clock is moved before a run. The step callback gets
 * either a plain counter or the object that owns the loop, which lets a step destroy or change the
 * loop while run() is still active.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/AutoFreePool.h"
#include "framework/FixedIntervalRunLoop.h"

namespace {

// Times are given in step intervals; 1/8 s keeps the arithmetic exact.
constexpr double INTERVAL = 0.125;
double fakeNow = 0.0;

double fakeClock() {
    return fakeNow;
}

void countStep(void* context) {
    ++*static_cast<unsigned int*>(context);
}

// The time is an absolute clock reading, not a delay since the previous run, while the step count
// belongs to that one run. A negative slop means a step was taken before it was due.
struct TimedRun {
    double at;
    unsigned int steps;
    double slop;
};

}  // namespace

TEST(FixedIntervalRunLoop, StepCountsAndSlopFollowTheClock) {
    struct Timeline {
        const char* name;
        double tolerance;
        // The runs of a timeline share one loop, so slop carries over. In the first, 2.5 gives 2
        // steps and leaves 0.5; at 3.5 the loop holds 0.5 + 1 = 1.5, which gives 1 step and leaves
        // 0.5 again. With a tolerance of 0.2, 0.85 is enough for an early step and leaves 0.85 - 1
        // = -0.15.
        std::vector<TimedRun> runs;
    } timelines[] = {
        {"carry half an interval", 0.0, {{2.5, 2, 0.5}, {3.5, 1, 0.5}}},
        {"less than one interval", 0.0, {{0.9, 0, 0.9}, {1.0, 1, 0.0}}},
        {"early step", 0.2, {{0.85, 1, -0.15}, {1.85, 1, -0.15}}},
        {"second step held back", 0.2, {{2.1, 1, 1.1}, {2.3, 1, 0.3}}},
        {"no tolerance, no holding back", 0.0, {{2.1, 2, 0.1}}},
        {"remainder of exactly one interval", 0.0, {{2.0, 1, 1.0}, {2.0, 1, 0.0}}},
        {"long stall catches up", 0.0, {{1000.5, 1000, 0.5}}},
        {"clock going backwards", 0.0, {{1.5, 1, 0.5}, {0.5, 0, -0.5}, {2.0, 1, 0.0}}},
    };
    for (const Timeline& timeline : timelines) {
        SCOPED_TRACE(timeline.name);
        fakeNow = 0.0;
        unsigned int calls = 0;
        auto loop = FixedIntervalRunLoop::create(fakeClock, countStep, &calls, INTERVAL);
        loop->setTolerance(timeline.tolerance * INTERVAL);
        unsigned int totalSteps = 0;
        for (const TimedRun& run : timeline.runs) {
            fakeNow = run.at * INTERVAL;
            unsigned int steps = loop->run();
            totalSteps += steps;
            EXPECT_EQ(steps, run.steps) << "at " << run.at;
            // Values such as 0.85 have no exact binary form, so the slop is compared with a
            // margin; the last time is the clock reading itself and must match exactly.
            EXPECT_NEAR(loop->slop(), run.slop * INTERVAL, 1e-12) << "at " << run.at;
            EXPECT_EQ(loop->lastTime(), fakeNow);
        }
        EXPECT_EQ(calls, totalSteps);
    }
}

TEST(FixedIntervalRunLoop, PausedTimeIsNotCountedAndPausedRunsDoNothing) {
    fakeNow = 0.0;
    unsigned int calls = 0;
    auto loop = FixedIntervalRunLoop::create(fakeClock, countStep, &calls, INTERVAL);
    fakeNow = 99.5 * INTERVAL;
    EXPECT_EQ(loop->run(), 99u);

    fakeNow = 100 * INTERVAL;
    loop->pause();
    fakeNow = 200 * INTERVAL;
    loop->pause();  // redundant: the pause still began at 100
    unsigned int poolCalls = 0;
    // Reuses the step callback as a pool callback, so this counter shows whether a run emptied the
    // pool.
    AutoFreePool::addCallback(countStep, &poolCalls);
    fakeNow = 300 * INTERVAL;
    EXPECT_EQ(loop->run(), 0u);
    EXPECT_EQ(poolCalls, 0u);
    EXPECT_TRUE(loop->paused());

    fakeNow = 500 * INTERVAL;
    loop->resume();
    loop->resume();
    fakeNow = 502 * INTERVAL;
    // Half an interval before the pause, two after it, and half an interval of slop.
    EXPECT_EQ(loop->run(), 3u);
    EXPECT_EQ(poolCalls, 1u);  // an active run empties the pool
    EXPECT_EQ(calls, 102u);
    AutoFreePool::pop();
}

namespace {

// Owns the loop and is also the context of its steps. It outlives the loop, so its counter can
// still be read after a step has reset the pointer.
struct SelfDisposing {
    std::unique_ptr<FixedIntervalRunLoop> loop;
    unsigned int steps = 0;
    unsigned int disposeAtStep = 0;
};

void disposingStep(void* context) {
    auto* owner = static_cast<SelfDisposing*>(context);
    if (++owner->steps == owner->disposeAtStep) {
        // Destroys the loop whose run() is the caller of this function; nothing here may touch the
        // loop afterwards.
        owner->loop.reset();
    }
}

void stepDoublingInterval(void* context) {
    auto* owner = static_cast<SelfDisposing*>(context);
    owner->steps++;
    // Sets a fixed value rather than doubling the current one, so only the first step changes the
    // interval.
    owner->loop->setStepInterval(2 * INTERVAL);
}

}  // namespace

TEST(FixedIntervalRunLoop, DisposalFromInsideAStepEndsTheRun) {
    struct Case {
        double tolerance, at;
        unsigned int disposeAtStep;
    } cases[] = {
        {0.0, 5.0, 2},  // in the middle of a catch-up
        {0.0, 1.0, 1},  // on the only step
        {0.5, 0.6, 1},  // on an early step
    };
    for (const Case& test : cases) {
        fakeNow = 0.0;
        SelfDisposing owner;
        owner.disposeAtStep = test.disposeAtStep;
        owner.loop = FixedIntervalRunLoop::create(fakeClock, disposingStep, &owner, INTERVAL);
        owner.loop->setTolerance(test.tolerance * INTERVAL);
        fakeNow = test.at * INTERVAL;
        // The sanitizer reports any use of the loop after the step destroyed it.
        EXPECT_EQ(owner.loop->run(), test.disposeAtStep);
        // The returned count includes the step that destroyed the loop: with 5 intervals to catch
        // up and disposal at step 2, the run ends at 2.
        EXPECT_EQ(owner.loop, nullptr);
    }
}

TEST(FixedIntervalRunLoop, EachStepReadsTheIntervalAgain) {
    fakeNow = 0.0;
    SelfDisposing owner;
    owner.loop = FixedIntervalRunLoop::create(fakeClock, stepDoublingInterval, &owner, INTERVAL);
    fakeNow = 5 * INTERVAL;
    // 5 - 2 leaves 3, 3 - 2 leaves 1: two steps instead of five.
    EXPECT_EQ(owner.loop->run(), 2u);
    // The first step already costs 2 intervals, so the length is read after the callback has
    // changed it. What remains is half of the new interval, too little for another step.
    EXPECT_DOUBLE_EQ(owner.loop->slop(), INTERVAL);
}
