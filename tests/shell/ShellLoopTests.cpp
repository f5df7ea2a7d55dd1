// Timers, the visual attributes, the key table and the folders: no window needed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/KeyCodeTable.h"
#include "shell/Shell.h"

namespace {

std::vector<unsigned> fired;

void recordFiring(unsigned timerID, void*) {
    fired.push_back(timerID);
}

class ShellTimerTest : public testing::Test {
  protected:
    void SetUp() override { fired.clear(); }
    void TearDown() override {
        for (unsigned id : created) {
            Shell::cancelTimer(id);
        }
    }
    unsigned setTimer(double interval, bool repeat, Shell::TimerCallback callback = recordFiring,
                      void* context = nullptr) {
        unsigned id = Shell::setTimer(interval, repeat, callback, context);
        created.push_back(id);
        return id;
    }
    std::vector<unsigned> created;
};

TEST_F(ShellTimerTest, OneShotFiresOnceAndIsRemoved) {
    unsigned id = setTimer(0.0, false);
    unsigned later = setTimer(3600.0, false);
    Shell::runLoopPass(false);
    Shell::runLoopPass(false);
    EXPECT_EQ(fired, std::vector<unsigned>{id});
    Shell::cancelTimer(id);  // already gone: ignored
    Shell::cancelTimer(later);
    Shell::runLoopPass(false);
    EXPECT_EQ(fired, std::vector<unsigned>{id});
}

TEST_F(ShellTimerTest, LateRepeatingTimerFiresOncePerPassUntilCaughtUp) {
    unsigned id = setTimer(1.0 / 60.0, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Six periods were missed; each pass makes up one of them, never more.
    Shell::runLoopPass(false);
    EXPECT_EQ(fired.size(), 1u);
    Shell::runLoopPass(false);
    Shell::runLoopPass(false);
    EXPECT_EQ(fired.size(), 3u);
    for (int pass = 0; pass < 20; pass++) {
        Shell::runLoopPass(false);
    }
    EXPECT_GE(fired.size(), 6u);
    EXPECT_LE(fired.size(), 8u);
    EXPECT_EQ(fired.front(), id);
}

TEST_F(ShellTimerTest, CallbacksMayCancelAndAddTimers) {
    static unsigned victim;
    static std::vector<unsigned>* ids;
    ids = &created;
    auto cancelling = [](unsigned timerID, void*) {
        fired.push_back(timerID);
        Shell::cancelTimer(timerID);  // itself: a repeating timer stops
        Shell::cancelTimer(victim);   // and one further down the list
        ids->push_back(Shell::setTimer(0.0, false, recordFiring, nullptr));
    };
    unsigned first = setTimer(0.0, true, cancelling);
    victim = setTimer(0.0, true);
    unsigned survivor = setTimer(0.0, false);
    Shell::runLoopPass(false);
    EXPECT_EQ(fired, (std::vector<unsigned>{first, survivor}));
    // The added timer became due after this pass read the clock: it fires on the next one.
    unsigned added = created.back();
    Shell::runLoopPass(false);
    EXPECT_EQ(fired, (std::vector<unsigned>{first, survivor, added}));
}

// The loop sleeps between timers instead of spinning: each timer fires on time (never early, and
// within 2 ms of how late a plain sleep until the same moment wakes on this machine), the waits
// cost the thread next to no processor time, and a redisplay asked for by a draw is carried out
// at once, without waiting for the timer.
TEST_F(ShellTimerTest, SleepingLoopFiresTimersOnTimeAndDrawsWithoutWaiting) {
    static int draws;
    draws = 0;
    Shell::drawFunc([] {
        if (++draws < 3) {
            Shell::redisplay();
        }
        return true;
    });
    auto threadSeconds = [] {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    constexpr double INTERVAL = 0.02;
    constexpr int TIMERS = 15;
    std::vector<double> lateness;
    std::vector<double> sleepLateness;  // the baseline: how late the machine wakes a sleeper
    double wall = 0.0;
    double processor = 0.0;
    Shell::redisplay();
    for (int timer = 0; timer < TIMERS; timer++) {
        fired.clear();
        const double processorBefore = threadSeconds();
        const double started = Shell::getCurrentTime();
        const double due = started + INTERVAL;
        setTimer(INTERVAL, false);
        while (fired.empty()) {
            Shell::runLoopPass(true);
        }
        lateness.push_back(Shell::getCurrentTime() - due);
        wall += Shell::getCurrentTime() - started;
        processor += threadSeconds() - processorBefore;
        if (timer == 0) {
            EXPECT_EQ(draws, 3) << "the asked-for draws came before the first timer";
        }
        const double sleepDue = Shell::getCurrentTime() + INTERVAL;
        std::this_thread::sleep_for(std::chrono::duration<double>(INTERVAL));
        sleepLateness.push_back(Shell::getCurrentTime() - sleepDue);
    }
    Shell::drawFunc(nullptr);

    for (double late : lateness) {
        EXPECT_GE(late, 0.0) << "a timer fired early";
    }
    // The machine is shared and any wake-up may come late; the timeliest ones show what the loop
    // itself adds.
    const double loopBest = *std::min_element(lateness.begin(), lateness.end());
    const double sleepBest = *std::min_element(sleepLateness.begin(), sleepLateness.end());
    EXPECT_LT(loopBest, sleepBest + 0.002) << "least lateness; a plain sleep's " << sleepBest;
    EXPECT_LT(processor, wall * 0.25) << "the loop spent its waits on the processor";
}

TEST(GLXAttributesTest, ListsFollowTheConfiguration) {
    struct Case {
        bool doubleBuffer;
        bool depthBuffer;
        bool multisample;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {true, false, true, {4, 5, 100000, 1, 100001, 4, 0}},
        {true, false, false, {4, 5, 0}},
        {false, true, false, {4, 12, 24, 0}},
        {true, true, true, {4, 5, 12, 24, 100000, 1, 100001, 4, 0}},
    };
    for (const Case& testCase : cases) {
        GLXShellConfiguration configuration;
        configuration.doubleBuffer = testCase.doubleBuffer;
        configuration.depthBuffer = testCase.depthBuffer;
        configuration.multisample = testCase.multisample;
        int attributes[9];
        getGLXAttributes(attributes, configuration);
        std::vector<int> list(attributes, attributes + testCase.expected.size());
        EXPECT_EQ(list, testCase.expected);
    }
}

TEST(KeyCodeTableTest, TranslatesXKeyCodesToUsages) {
    const std::pair<unsigned, unsigned> cases[] = {
        {0, 0},     {8, 0},     {9, 41},    {10, 30},   {19, 39},   {24, 20},  {33, 19},
        {36, 40},   {37, 224},  {38, 4},    {50, 225},  {52, 29},   {58, 16},  {62, 229},
        {64, 226},  {65, 44},   {66, 57},   {67, 58},   {76, 67},   {87, 89},  {88, 90},
        {89, 91},   {90, 98},   {92, 0},    {95, 68},   {96, 69},   {97, 0},   {104, 88},
        {105, 228}, {108, 230}, {111, 82},  {113, 80},  {114, 79},  {116, 81}, {119, 76},
        {125, 103}, {127, 72},  {133, 227}, {134, 231}, {135, 118}, {136, 0},  {255, 0},
    };
    for (auto [xKeyCode, expected] : cases) {
        EXPECT_EQ(keyCodeForXKeyCode(xKeyCode), expected) << "X key code " << xKeyCode;
    }
}

TEST(KeyCodeTableTest, ModifierBits) {
    EXPECT_EQ(modifiersForXState(0), 0u);
    EXPECT_EQ(
        modifiersForXState(0x1 | 0x2 | 0x4 | 0x8 | 0x40),  // Shift Lock Control Mod1 Mod4
        MODIFIER_SHIFT_BIT | MODIFIER_CAPS_LOCK_BIT | MODIFIER_CONTROL_BIT | MODIFIER_ALT_BIT);
    const std::pair<unsigned, uint32_t> keys[] = {
        {57, MODIFIER_CAPS_LOCK_BIT},
        {224, MODIFIER_CONTROL_BIT},
        {228, MODIFIER_CONTROL_BIT},
        {225, MODIFIER_SHIFT_BIT},
        {229, MODIFIER_SHIFT_BIT},
        {226, MODIFIER_ALT_BIT},
        {230, MODIFIER_ALT_BIT},
        {227, 0},
        {4, 0},
    };
    for (auto [keyCode, bit] : keys) {
        EXPECT_EQ(modifierBitForKey(keyCode), bit) << keyCode;
    }
}

TEST(ShellPathsTest, SupportPathIsUnderTheUserConfigFolderAndCreated) {
    std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("shell_home_" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    std::string savedHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    // A first start: no ".config" yet. Both folders are made, the game's own private.
    EXPECT_EQ(std::string(Shell::getSupportPath("driftmoor")),
              home.string() + "/.config/driftmoor");
    EXPECT_TRUE(std::filesystem::is_directory(home / ".config" / "driftmoor"));
    EXPECT_EQ(std::filesystem::status(home / ".config" / "driftmoor").permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(std::string(Shell::getSupportPath("driftmoor")),
              home.string() + "/.config/driftmoor");
    EXPECT_EQ(std::string(Shell::getSupportPath(nullptr)), home.string() + "/.config");
    EXPECT_STREQ(Shell::getResourcePath(), "Resources");

    // XDG_CONFIG_HOME takes the place of HOME's ".config" when it is an absolute path.
    const std::filesystem::path xdg = home / "xdg";
    std::filesystem::create_directories(xdg);
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    EXPECT_EQ(std::string(Shell::getSupportPath("driftmoor")), xdg.string() + "/driftmoor");
    EXPECT_TRUE(std::filesystem::is_directory(xdg / "driftmoor"));
    setenv("XDG_CONFIG_HOME", "xdg", 1);
    EXPECT_EQ(std::string(Shell::getSupportPath("driftmoor")),
              home.string() + "/.config/driftmoor");
    unsetenv("XDG_CONFIG_HOME");

    setenv("HOME", savedHome.c_str(), 1);
    std::filesystem::remove_all(home);
}

TEST(ShellClockTest, MonotonicClockAdvances) {
    double before = Shell::getCurrentTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double elapsed = Shell::getCurrentTime() - before;
    EXPECT_GE(elapsed, 0.019);
    EXPECT_LT(elapsed, 60.0);
}

}  // namespace
