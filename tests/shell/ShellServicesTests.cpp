/*
 * Checks threads, locks, the battery report, URL opening and file dialogs through the calls a game
 * would make. The battery cases write small ACPI trees to a temporary folder and hand its path to
 * the query, so the machine's real battery plays no part. The dialog cases arm a timer before the
 * blocking call, because the answer has to come from inside the main loop that the dialog runs.
 * They also need the X server up before GTK is initialised.
 */
#include <gtest/gtest.h>
// clang-format off
#include <gtk/gtk.h>
// clang-format on
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "XServer.h"
#include "shell/ShellServices.h"

namespace {

TEST(ShellThreadTest, JoinGivesTheFunctionsResultOrItsExitValue) {
    // The thread's lambda captures nothing: ran is static and needs no capture, while seven
    // arrives through the context pointer.
    static std::atomic<int> ran{0};
    static int seven = 7;
    std::optional<Shell::Thread> thread = Shell::createThread(
        [](void* context) {
            ran = *static_cast<int*>(context);
            return 42;
        },
        &seven);
    ASSERT_TRUE(thread.has_value());
    EXPECT_EQ(Shell::joinThread(*thread), 42);
    EXPECT_EQ(ran, 7);

    // The return type is spelled out because the body has no return statement, from which void
    // would be deduced.
    std::optional<Shell::Thread> exiting =
        Shell::createThread([](void*) -> int { Shell::exitThread(-3); }, nullptr);
    ASSERT_TRUE(exiting.has_value());
    EXPECT_EQ(Shell::joinThread(*exiting), -3);
    EXPECT_TRUE(pthread_equal(Shell::getCurrentThread(), pthread_self()));
}

TEST(ShellMutexTest, RecursiveForItsOwnerExclusiveForOthers) {
    Shell::Mutex* mutex = Shell::createMutex();
    ASSERT_NE(mutex, nullptr);
    Shell::lockMutex(mutex);
    EXPECT_TRUE(Shell::tryLockMutex(mutex));
    // Starts as true, so the false expected below can only have been written by the other thread.
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = Shell::tryLockMutex(mutex); }).join();
    EXPECT_FALSE(otherGotIt);
    // One unlock for each successful lock above; after the first, this thread still owns the
    // mutex.
    Shell::unlockMutex(mutex);
    Shell::unlockMutex(mutex);
    std::thread([&] {
        otherGotIt = Shell::tryLockMutex(mutex);
        Shell::unlockMutex(mutex);
    }).join();
    EXPECT_TRUE(otherGotIt);
    Shell::disposeMutex(mutex);
}

TEST(ShellSemaphoreTest, CountsAndClampsItsInitialCount) {
    Shell::Semaphore* semaphore = Shell::createSemaphore(1);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_TRUE(Shell::tryWaitSemaphore(semaphore));
    EXPECT_FALSE(Shell::tryWaitSemaphore(semaphore));
    // The count is 0 here, so the wait returns only after this post, whichever thread gets there
    // first. The wait uses the post up, which is why the last try fails.
    std::thread poster([&] { Shell::postSemaphore(semaphore); });
    Shell::waitSemaphore(semaphore);
    poster.join();
    EXPECT_FALSE(Shell::tryWaitSemaphore(semaphore));
    Shell::disposeSemaphore(semaphore);

    // The largest 32-bit unsigned count, above what a signed int holds. Creation must still
    // succeed and leave at least one unit to take.
    Shell::Semaphore* huge = Shell::createSemaphore(4294967295u);
    ASSERT_NE(huge, nullptr);
    EXPECT_TRUE(Shell::tryWaitSemaphore(huge));
    Shell::disposeSemaphore(huge);
}

// An ACPI folder with one battery whose info and state files hold the given texts (a null text
// leaves the file out).
class AcpiFolder {
  public:
    AcpiFolder() {
        // Process id and counter keep folders apart, both between test processes and between
        // instances: process 812 gets acpi_812_0, then acpi_812_1.
        root_ = std::filesystem::temp_directory_path() /
                ("acpi_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(root_);
    }
    ~AcpiFolder() { std::filesystem::remove_all(root_); }

    // An empty text still creates its file; only null leaves it out. The streams are temporaries,
    // closed at the end of their statements, so the text is written before a query reads it.
    void addBattery(const char* entry, const char* info, const char* state) {
        std::filesystem::path battery = root_ / "battery" / entry;
        std::filesystem::create_directories(battery);
        if (info != nullptr) {
            std::ofstream(battery / "info") << info;
        }
        if (state != nullptr) {
            std::ofstream(battery / "state") << state;
        }
    }
    void addBatteryFolder() { std::filesystem::create_directories(root_ / "battery"); }
    std::string path() const { return root_.string(); }

  private:
    static inline int counter_ = 0;
    std::filesystem::path root_;
};

TEST(ShellBatteryTest, ReadsStateAndLevelFromTheBatteryFiles) {
    const char* fullInfo = "present:                 yes\nlast full capacity:      4000 mWh\n";
    struct Case {
        const char* info;
        const char* state;
        int expectedState;
        float expectedLevel;
    };
    // The level is remaining over last full capacity: 3000 / 4000 gives 0.75, and 5000 / 4000 =
    // 1.25 is capped at 1. It is -1 when it can't be worked out, even if the state is known. A
    // "present: no" in either file outweighs the charging state.
    const Case cases[] = {
        {fullInfo, "present: yes\nremaining capacity: 3000 mWh\ncharging state: charging\n",
         Shell::BATTERY_STATE_CHARGING, 0.75f},
        {fullInfo, "remaining capacity: 5000 mWh\ncharging state: discharging\n",
         Shell::BATTERY_STATE_DISCHARGING, 1.0f},
        {fullInfo, "charging state:\tcharged\nremaining capacity: 4000 mWh\n",
         Shell::BATTERY_STATE_CHARGED, 1.0f},
        {fullInfo, "remaining capacity: 1000 mWh\ncharging state: charging/idle\n",
         Shell::BATTERY_STATE_UNKNOWN, 0.25f},
        // A last line without a line break is not read.
        {fullInfo, "remaining capacity: 1000 mWh\ncharging state: charging",
         Shell::BATTERY_STATE_UNKNOWN, 0.25f},
        {"present: no\n", "charging state: charging\n", Shell::BATTERY_STATE_NOT_PRESENT, -1.0f},
        {fullInfo, "present: no\n", Shell::BATTERY_STATE_NOT_PRESENT, -1.0f},
        {"present: yes\n", "remaining capacity: 1000 mWh\ncharging state: charging\n",
         Shell::BATTERY_STATE_CHARGING, -1.0f},
        {fullInfo, nullptr, Shell::BATTERY_STATE_UNKNOWN, -1.0f},
        {nullptr, "charging state: charging\n", Shell::BATTERY_STATE_UNKNOWN, -1.0f},
        {"", "", Shell::BATTERY_STATE_UNKNOWN, -1.0f},
    };
    for (const Case& testCase : cases) {
        // A fresh folder for each case, removed at the end of the pass, so a file left out here
        // can't be supplied by an earlier case.
        AcpiFolder acpi;
        acpi.addBattery("BAT0", testCase.info, testCase.state);
        Shell::BatteryReport report = Shell::queryBattery(acpi.path());
        EXPECT_EQ(report.state, testCase.expectedState) << testCase.state;
        EXPECT_FLOAT_EQ(report.level, testCase.expectedLevel) << testCase.state;
    }
}

TEST(ShellBatteryTest, MissingFoldersAndForeignEntries) {
    AcpiFolder noBatteryFolder;
    Shell::BatteryReport report = Shell::queryBattery(noBatteryFolder.path());
    EXPECT_EQ(report.state, Shell::BATTERY_STATE_NO_BATTERY);
    EXPECT_EQ(report.level, -1.0f);

    report = Shell::queryBattery(noBatteryFolder.path() + "/missing");
    EXPECT_EQ(report.state, Shell::BATTERY_STATE_UNKNOWN);
    EXPECT_EQ(report.level, -1.0f);

    // Read as a battery, these files would give charging at 5 / 10 = 0.5. The unknown result shows
    // that the entry was passed over because of its name.
    AcpiFolder foreign;
    foreign.addBattery("AC", "present: yes\nlast full capacity: 10 mWh\n",
                       "remaining capacity: 5 mWh\ncharging state: charging\n");
    report = Shell::queryBattery(foreign.path());
    EXPECT_EQ(report.state, Shell::BATTERY_STATE_UNKNOWN);
    EXPECT_EQ(report.level, -1.0f);
}

// Children of this process that have ended but were never waited for.
int zombieChildren() {
    int zombies = 0;
    // Linux lists children under the thread that created them, so the folders of all threads are
    // read.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        int pid;
        while (children >> pid) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(status, line);
            // The name in parentheses may itself contain spaces or parentheses, so the search runs
            // from the end. In "812 (sh) Z 800" the last parenthesis is at 7 and the state letter
            // at 9. A process that is already gone gives an empty line and is skipped.
            size_t end = line.rfind(')');
            if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'Z') {
                zombies++;
            }
        }
    }
    return zombies;
}

TEST(ShellOpenURLTest, LeavesNoChildBehind) {
    Shell::openURL("https://driftmoor.invalid/");
    Shell::openURL("--version");
    // Gives started children time to end. One that is still running is not counted as a zombie.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(zombieChildren(), 0);
}

// Answers the next file dialog with `response` once it is on screen, and again until it goes
// away (a save dialog checks the chosen name before it accepts).
void answerFileDialog(int response) {
    // Static because the GLib callback captures nothing. A new call overwrites both values, so
    // only one dialog can be awaited at a time.
    static int pending;
    static bool answered;
    pending = response;
    answered = false;
    g_timeout_add(
        50,
        [](gpointer) -> gboolean {
            GList* windows = gtk_window_list_toplevels();
            bool showing = false;
            for (GList* item = windows; item != nullptr; item = item->next) {
                if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) &&
                    gtk_widget_get_visible(GTK_WIDGET(item->data))) {
                    gtk_dialog_response(GTK_DIALOG(item->data), pending);
                    answered = showing = true;
                    break;
                }
            }
            // Frees the list links only; the windows still belong to GTK.
            g_list_free(windows);
            // Before the dialog appears, answered is false and the timer goes on. It ends at the
            // first tick that finds no visible dialog after a response was sent.
            return answered && !showing ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        },
        nullptr);
}

TEST(ShellFileDialogTest, CancelLeavesTheBufferAndAcceptCutsThePath) {
    ASSERT_TRUE(XServer::start());
    // Has to be set before GTK first reads its settings.
    setenv("GSETTINGS_BACKEND", "memory", 1);  // no session bus here
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

    char path[32] = "untouched";
    answerFileDialog(GTK_RESPONSE_CANCEL);
    EXPECT_FALSE(Shell::openFileDialog("/tmp", path, sizeof(path)));
    EXPECT_STREQ(path, "untouched");

    std::filesystem::path folder = std::filesystem::temp_directory_path();
    answerFileDialog(GTK_RESPONSE_ACCEPT);
    // Room for 11 characters and the terminator: with /tmp as the folder, the result is
    // "/tmp/a_rath". The call still reports success.
    char shortPath[12];
    EXPECT_TRUE(Shell::saveFileDialog(folder.c_str(), "a_rather_long_file_name.json", shortPath,
                                      sizeof(shortPath)));
    std::string full = (folder / "a_rather_long_file_name.json").string();
    EXPECT_EQ(std::string(shortPath), full.substr(0, sizeof(shortPath) - 1));

    answerFileDialog(GTK_RESPONSE_ACCEPT);
    char fullPath[256];
    EXPECT_TRUE(Shell::saveFileDialog(folder.c_str(), "a_rather_long_file_name.json", fullPath,
                                      sizeof(fullPath)));
    EXPECT_EQ(std::string(fullPath), full);
}

}  // namespace
