/*
 * Thin wrappers over pthreads, unnamed POSIX semaphores, ACPI text files, fork/exec and GTK.
 * Mutexes and semaphores are heap objects handed out as raw pointers, and the caller gives each
 * back to its dispose function. The battery query reads its files anew on each call and keeps
 * nothing between calls. The two file dialogs share one routine, and both they and the beep first
 * pass through a GTK set-up whose outcome is remembered for the life of the process.
 */
#include "shell/ShellServices.h"

#include <dirent.h>
#include <gtk/gtk.h>
#include <semaphore.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace Shell {

// Callers see only a forward declaration and hold a pointer. The object stays at one heap address
// because a pthread mutex must not be copied or moved once initialised.
struct Mutex {
    pthread_mutex_t mutex;
};

struct Semaphore {
    sem_t semaphore;
};

}  // namespace Shell

namespace {

// Threads

struct ThreadStart {
    Shell::ThreadFunc function;
    void* context;
};

// Entry point given to pthread_create, which passes a single pointer. It takes ownership of the
// heap record made by createThread and unpacks the function and its context from it.
void* callThreadFunc(void* argument) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    Shell::ThreadFunc function = start->function;
    void* context = start->context;
    // Freed before the call, so the record is not kept for as long as the thread runs.
    start.reset();
    // The int travels inside the pointer-sized result. Widening through intptr_t keeps the sign,
    // so -1 comes out of joinThread as -1 again.
    return reinterpret_cast<void*>(static_cast<intptr_t>(function(context)));
}

// Battery

// One "key: value" line of an ACPI battery file, read from `position`; false when no complete
// line is left.
bool readKeyValuePair(std::string_view text, size_t& position, std::string& key,
                      std::string& value) {
    // Longer texts are cut, not refused. The names compared in queryBattery fit: "remaining
    // capacity" has 18 characters and "discharging" 11.
    constexpr size_t MAX_KEY = 23;
    constexpr size_t MAX_VALUE = 15;
    while (position < text.size() && isspace(static_cast<unsigned char>(text[position]))) {
        position++;
    }
    if (position >= text.size()) {
        return false;
    }
    size_t colon = text.find(':', position);
    if (colon == std::string_view::npos) {
        return false;
    }
    key = text.substr(position, std::min(colon - position, MAX_KEY));
    size_t valueStart = colon + 1;
    while (valueStart < text.size() && isspace(static_cast<unsigned char>(text[valueStart]))) {
        valueStart++;
    }
    // A last line without its newline counts as incomplete and is dropped. `position` moves only
    // on success, so a failed call leaves it at the start of that line.
    size_t newline = text.find('\n', valueStart);
    if (newline == std::string_view::npos) {
        return false;
    }
    // "remaining capacity:   4000 mWh\n" gives the key "remaining capacity" and the value "4000
    // mWh". `position` goes past the newline even when the value was cut, so the next call starts
    // on a fresh line.
    value = text.substr(valueStart, std::min(newline - valueStart, MAX_VALUE));
    position = newline + 1;
    return true;
}

// The whole file, or nothing when it cannot be opened. Battery files are a few hundred bytes;
// anything past 64 KiB is not one and is cut off.
std::optional<std::string> readSmallFile(const std::string& path) {
    constexpr size_t LIMIT = 64 * 1024;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string contents;
    // An int, so that a 0xFF byte stays distinct from EOF. Reading runs to EOF without asking for
    // the size first, since files under /proc commonly report a size of 0.
    int byte;
    while (contents.size() < LIMIT && (byte = fgetc(file)) != EOF) {
        contents.push_back(static_cast<char>(byte));
    }
    fclose(file);
    return contents;
}

// A text that does not start with a number, such as "unknown", gives false and leaves `result` as
// it was.
bool readMilliwattHours(const std::string& value, unsigned& result) {
    return sscanf(value.c_str(), "%u mWh", &result) == 1;
}

// Accepts "BAT0" or "BAT12" and passes over "." and "..", which readdir also returns.
bool isBatteryEntry(const char* name) {
    unsigned number;
    return sscanf(name, "BAT%u", &number) == 1;
}

}  // namespace

namespace Shell {

std::optional<Thread> createThread(ThreadFunc function, void* context) {
    // The record stays owned here until the thread exists, so a failed pthread_create frees it on
    // return.
    auto start = std::make_unique<ThreadStart>(ThreadStart{function, context});
    pthread_t thread;
    if (pthread_create(&thread, nullptr, callThreadFunc, start.get()) != 0) {
        return std::nullopt;
    }
    // The thread may already have run and deleted the record by now. That is harmless, because
    // release() only gives up the pointer without reading what it points to.
    start.release();  // the thread owns it now
    return thread;
}

// A detached thread frees its own resources when it ends and must not be joined afterwards.
void detachThread(Thread thread) {
    pthread_detach(thread);
}

// Blocks until the thread ends and then releases its resources, so a thread may be joined only
// once.
int joinThread(Thread thread) {
    void* result = nullptr;
    int error = pthread_join(thread, &result);
    if (error != 0) {
        return error;
    }
    return static_cast<int>(reinterpret_cast<intptr_t>(result));
}

// Packs the result the way callThreadFunc does, so joinThread reads it the same whether the thread
// returned or left through here.
void exitThread(int result) {
    pthread_exit(reinterpret_cast<void*>(static_cast<intptr_t>(result)));
}

Thread getCurrentThread() {
    return pthread_self();
}

Mutex* createMutex() {
    auto mutex = std::make_unique<Mutex>();
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Lets the owning thread lock again without deadlock. It must unlock as many times as it
    // locked before another thread can get in.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    int error = pthread_mutex_init(&mutex->mutex, &attributes);
    // The mutex keeps no tie to the attributes once initialised, so they go on success and failure
    // alike.
    pthread_mutexattr_destroy(&attributes);
    return error == 0 ? mutex.release() : nullptr;
}

// The mutex must be unlocked, with no thread waiting on it or about to use it.
void disposeMutex(Mutex* mutex) {
    pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
}

void lockMutex(Mutex* mutex) {
    pthread_mutex_lock(&mutex->mutex);
}
void unlockMutex(Mutex* mutex) {
    pthread_mutex_unlock(&mutex->mutex);
}
// Also succeeds when the calling thread already holds the mutex, and then needs an unlock of its
// own.
bool tryLockMutex(Mutex* mutex) {
    return pthread_mutex_trylock(&mutex->mutex) == 0;
}

Semaphore* createSemaphore(uint32_t initialCount) {
    auto semaphore = std::make_unique<Semaphore>();
    // sem_init refuses counts above the system's maximum, so 3000000000 is lowered to 2147483647
    // instead of failing.
    unsigned count = std::min<uint32_t>(initialCount, INT_MAX);
    if (sem_init(&semaphore->semaphore, 0, count) != 0) {
        return nullptr;
    }
    return semaphore.release();
}

// No thread may still be waiting on the semaphore, as its memory is freed here.
void disposeSemaphore(Semaphore* semaphore) {
    sem_destroy(&semaphore->semaphore);
    delete semaphore;
}

void postSemaphore(Semaphore* semaphore) {
    sem_post(&semaphore->semaphore);
}

// A signal handler can interrupt sem_wait before a count was taken. Without the retry the caller
// would go on as if it had been posted.
void waitSemaphore(Semaphore* semaphore) {
    while (sem_wait(&semaphore->semaphore) != 0 && errno == EINTR) {
    }
}

bool tryWaitSemaphore(Semaphore* semaphore) {
    return sem_trywait(&semaphore->semaphore) == 0;
}

BatteryReport queryBattery(const std::string& acpiRoot) {
    // Opened only to tell two cases apart: no ACPI folder at all gives UNKNOWN, while an ACPI
    // folder without "battery" in it gives NO_BATTERY.
    DIR* acpi = opendir(acpiRoot.c_str());
    if (acpi == nullptr) {
        return {BATTERY_STATE_UNKNOWN, -1.0f};
    }
    closedir(acpi);
    std::string batteryFolder = acpiRoot + "/battery";
    DIR* folder = opendir(batteryFolder.c_str());
    if (folder == nullptr) {
        return {BATTERY_STATE_NO_BATTERY, -1.0f};
    }

    BatteryReport report = {BATTERY_STATE_UNKNOWN, -1.0f};
    unsigned lastFullCapacity = 0;
    unsigned remainingCapacity = 0;
    std::string key;
    std::string value;
    while (dirent* entry = readdir(folder)) {
        if (!isBatteryEntry(entry->d_name)) {
            continue;
        }
        std::string battery = batteryFolder + "/" + entry->d_name;
        std::optional<std::string> info = readSmallFile(battery + "/info");
        if (!info) {
            continue;
        }
        size_t position = 0;
        while (readKeyValuePair(*info, position, key, value)) {
            if (key == "present" && value == "no") {
                // The directory handle has no owner object, so each early return past this point
                // has to close it.
                closedir(folder);
                return {BATTERY_STATE_NOT_PRESENT, -1.0f};
            }
            if (key == "last full capacity") {
                readMilliwattHours(value, lastFullCapacity);
            }
        }
        std::optional<std::string> status = readSmallFile(battery + "/state");
        if (!status) {
            continue;
        }
        // Each entry with both files readable overwrites the report, so the last one readdir
        // yields decides the state.
        report.state = BATTERY_STATE_UNKNOWN;
        position = 0;
        while (readKeyValuePair(*status, position, key, value)) {
            if (key == "present" && value == "no") {
                closedir(folder);
                return {BATTERY_STATE_NOT_PRESENT, -1.0f};
            }
            if (key == "remaining capacity") {
                readMilliwattHours(value, remainingCapacity);
            } else if (key == "charging state") {
                if (value == "discharging") {
                    report.state = BATTERY_STATE_DISCHARGING;
                } else if (value == "charging") {
                    report.state = BATTERY_STATE_CHARGING;
                } else if (value == "charged") {
                    report.state = BATTERY_STATE_CHARGED;
                } else {
                    report.state = BATTERY_STATE_UNKNOWN;
                }
            }
        }
        // Zero means no full capacity was read, and dividing by it must be avoided. Otherwise 3000
        // of 4000 gives 0.75, and 4100 of 4000 is held at 1.
        if (lastFullCapacity == 0) {
            report.level = -1.0f;
        } else if (remainingCapacity >= lastFullCapacity) {
            report.level = 1.0f;
        } else {
            report.level =
                static_cast<float>(remainingCapacity) / static_cast<float>(lastFullCapacity);
        }
    }
    closedir(folder);
    return report;
}

// Runs a full query for one field, as getBatteryLevel does. For a state and level that belong
// together, call queryBattery once.
int getBatteryState() {
    return queryBattery("/proc/acpi").state;
}
float getBatteryLevel() {
    return queryBattery("/proc/acpi").level;
}

void openURL(const char* url) {
    if (url == nullptr || url[0] == '-') {
        return;
    }
    // Everything the child needs is prepared before forking: between fork and exec only
    // async-signal-safe calls are allowed, and other threads may hold locks.
    static const char BROWSER[] = "/usr/bin/x-www-browser";
    char* const arguments[] = {const_cast<char*>(BROWSER), const_cast<char*>(url), nullptr};
    pid_t child = fork();
    if (child == 0) {
        // The browser runs in a grandchild so that no zombie is left behind: the child ends at
        // once and is reaped below, and the orphaned browser is adopted by init.
        if (fork() == 0) {
            // execv returns only on failure, and the grandchild then falls through to the _exit
            // below as well.
            execv(BROWSER, arguments);
        }
        // _exit skips exit handlers and stdio flushing, which would otherwise act on state copied
        // from the parent.
        _exit(0);
    }
    if (child > 0) {
        // Waits only for the short-lived middle process, not the browser, and retries when a
        // signal interrupts the wait.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace Shell

namespace {

// GTK serves only the dialogs and the beep, and setting it up costs a good part of a start, so
// it is set up on first use. False when it cannot be (no display).
bool gtkReady() {
    // Tried once; a failure is remembered too, so later dialogs and beeps give up at once.
    static const bool ready = gtk_init_check(nullptr, nullptr);
    return ready;
}

bool runFileDialog(GtkFileChooserAction action, const char* acceptLabel, const char* initialFolder,
                   const char* initialFileName, char* path, uint32_t size) {
    if (!gtkReady()) {
        return false;
    }
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(nullptr, nullptr, action, "Cancel", GTK_RESPONSE_CANCEL,
                                    acceptLabel, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    }
    if (initialFolder != nullptr) {
        gtk_file_chooser_set_current_folder(chooser, initialFolder);
    }
    if (initialFileName != nullptr) {
        gtk_file_chooser_set_current_name(chooser, initialFileName);
    }
    // Runs its own event loop until the user answers. Closing the window yields a response other
    // than ACCEPT and so counts as cancelling.
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    printf("%d\n", response);
    bool chosen = false;
    if (response == GTK_RESPONSE_ACCEPT) {
        char* fileName = gtk_file_chooser_get_filename(chooser);
        // GTK returns null when the choice has no local path. With `size` 0 there is no room even
        // for the terminator, so nothing is written.
        if (fileName != nullptr && size > 0) {
            // With `size` 8, "/tmp/notes.txt" becomes "/tmp/no" plus the terminator.
            snprintf(path, size, "%s", fileName);
            chosen = true;
        }
        g_free(fileName);
    }
    gtk_widget_destroy(dialog);
    // No GTK loop runs once the dialog has returned, so the events that take its window off the
    // screen are handled here.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    return chosen;
}

}  // namespace

namespace Shell {

// The null file name skips the name suggestion, which GTK supports only for saving.
bool openFileDialog(const char* initialFolder, char* path, uint32_t size) {
    return runFileDialog(GTK_FILE_CHOOSER_ACTION_OPEN, "Open", initialFolder, nullptr, path, size);
}

bool saveFileDialog(const char* initialFolder, const char* initialFileName, char* path,
                    uint32_t size) {
    return runFileDialog(GTK_FILE_CHOOSER_ACTION_SAVE, "Save", initialFolder, initialFileName, path,
                         size);
}

void systemBeep() {
    if (GdkDisplay* display = gtkReady() ? gdk_display_get_default() : nullptr) {
        gdk_display_beep(display);
    }
}

}  // namespace Shell
