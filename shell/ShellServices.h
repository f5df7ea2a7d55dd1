#pragma once

#include <pthread.h>

#include <cstdint>
#include <optional>
#include <string>

// Operating-system services of the shell: threads, recursive mutexes, counting semaphores, the
// battery state, file dialogs, opening a URL in the browser and the beep. Threads, locks,
// semaphores, the battery query and openURL may be used from any thread; the dialogs and the
// beep belong to the main thread.
namespace Shell {

using ThreadFunc = int (*)(void* context);
using Thread = pthread_t;
struct Mutex;
struct Semaphore;

// Starts `function(context)` on a new thread; nothing when the system refuses one.
std::optional<Thread> createThread(ThreadFunc function, void* context);
void detachThread(Thread thread);
// The thread function's result, or the error number when the wait fails.
int joinThread(Thread thread);
[[noreturn]] void exitThread(int result);
Thread getCurrentThread();

// A recursive mutex; nullptr when it cannot be created.
Mutex* createMutex();
void disposeMutex(Mutex* mutex);
void lockMutex(Mutex* mutex);
void unlockMutex(Mutex* mutex);
bool tryLockMutex(Mutex* mutex);

// A counting semaphore private to the process (counts above 2147483647 are taken as that);
// nullptr when it cannot be created.
Semaphore* createSemaphore(uint32_t initialCount);
void disposeSemaphore(Semaphore* semaphore);
void postSemaphore(Semaphore* semaphore);
void waitSemaphore(Semaphore* semaphore);
bool tryWaitSemaphore(Semaphore* semaphore);

enum BatteryState {
    BATTERY_STATE_UNKNOWN = 0,
    BATTERY_STATE_CHARGED = 1,
    BATTERY_STATE_CHARGING = 2,
    BATTERY_STATE_DISCHARGING = 3,
    BATTERY_STATE_NOT_PRESENT = 4,
    BATTERY_STATE_NO_BATTERY = 5,
};

struct BatteryReport {
    int state;
    // Fraction of the last full capacity left, 0 to 1; -1 when it cannot be told.
    float level;
};

// Reads the battery files under `acpiRoot` (the system's is "/proc/acpi").
BatteryReport queryBattery(const std::string& acpiRoot);
int getBatteryState();
float getBatteryLevel();

// Starts the desktop's web browser on `url` and returns at once. Texts that a browser would take
// for an option (a leading '-') are not passed on.
void openURL(const char* url);

// Modal file choosers. On acceptance the chosen path is copied into `path` (cut to `size` bytes
// and always terminated) and the result is true; otherwise `path` is left alone.
bool openFileDialog(const char* initialFolder, char* path, uint32_t size);
bool saveFileDialog(const char* initialFolder, const char* initialFileName, char* path,
                    uint32_t size);

void systemBeep();

}  // namespace Shell
