/*
 * Names, reserves, lists and removes the files of the runs kept on disk. A run's ID is the stem
 * shared by its files, so listing the folder and cutting off the extensions recovers the runs, and
 * sorting the IDs as text orders them by age. Two kinds of lock keep copies of the game apart: a
 * folder lock around the removal of saves and temporaries, and a flock on each run's lock file,
 * taken by RunLock and probed by isBeingPlayed. Removals pass an error code, so a file that is
 * already gone does not stop them.
 */
#include "game/runs/RunArchive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "framework/IOUtilities.h"

RunArchive RunArchive::forThisUser() {
    std::optional<std::string> folder = userDataFolder();
    if (!folder) {
        // Static, so the warning appears once per process however often the archive is asked for.
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr,
                         "Warning: HOME is not set: the games played are kept only until "
                         "the game ends\n");
        }
        return RunArchive("");
    }
    return RunArchive(*folder + "/driftmoor");
}

std::string RunArchive::savePath(const std::string& runID) const {
    return runsFolder() + "/" + runID + ".save";
}

std::string RunArchive::lockPath(const std::string& runID) const {
    return runsFolder() + "/" + runID + ".lock";
}

std::string RunArchive::recordingPath(const std::string& runID) const {
    return runsFolder() + "/" + runID + ".session";
}

std::string RunArchive::recordPath(const std::string& runID) const {
    return runsFolder() + "/" + runID + ".json";
}

std::string RunArchive::tracePath(const std::string& runID) const {
    return runsFolder() + "/" + runID + ".trace";
}

// An archive in memory has no folder to make and reports ENOENT, so callers see it as a failure to
// prepare.
int RunArchive::prepare() const {
    if (!onDisk()) {
        return ENOENT;
    }
    return createPrivateFolder(runsFolder());
}

// The start time in UTC is the ID, which keeps the order of IDs free of time zones and clock
// changes. If STAMP is taken, STAMP-2 is tried, then STAMP-3 and so on.
std::string RunArchive::newRunID() const {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string id = stamp;
    std::error_code error;
    for (int suffix = 2;; suffix++) {
        if (!std::filesystem::exists(recordPath(id), error) &&
            !std::filesystem::exists(recordingPath(id), error)) {
            // Taken by making its lock file: another copy starting in the same second takes the
            // next one.
            const int descriptor =
                ::open(lockPath(id).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            // Only EEXIST means that another copy was faster and the next suffix is worth trying.
            // Any other failure, such as a missing folder, would repeat for each suffix and loop
            // forever, so the ID is returned without a lock file. The descriptor is closed at
            // once: the file's existence reserves the ID, while the flock is taken later by
            // RunLock.
            if (descriptor >= 0 || errno != EEXIST) {
                if (descriptor >= 0) {
                    ::close(descriptor);
                }
                return id;
            }
        }
        id = std::string(stamp) + "-" + std::to_string(suffix);
    }
}

void RunArchive::prune(const std::set<std::string>& keep) const {
    std::error_code error;
    std::set<std::string> runs;
    for (const auto& entry : std::filesystem::directory_iterator(runsFolder(), error)) {
        const std::filesystem::path path = entry.path();
        const std::string extension = path.extension().string();
        if (extension == ".session" || extension == ".json" || extension == ".trace" ||
            extension == ".save" || extension == ".lock") {
            // The set merges the several files of a run into one ID. A lock file alone counts as a
            // run too, so an ID reserved but never used is also pruned in time.
            runs.insert(path.stem().string());
        }
    }
    size_t newer = 0;
    // Walks from the newest ID to the oldest. With 25 runs, the first 20 stay as the latest, and
    // the other 5 go unless they are in keep or being played.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // A kept run that is also one of the latest counts among them.
        const bool latest = newer++ < KEPT_RUNS;
        if (latest || keep.count(*run) != 0 || isBeingPlayed(*run)) {
            continue;
        }
        for (const std::string& path : {recordingPath(*run), recordPath(*run), tracePath(*run),
                                        savePath(*run), lockPath(*run)}) {
            std::filesystem::remove(path, error);
        }
    }
}

std::vector<std::string> RunArchive::savesToContinue() const {
    std::vector<std::string> saves;
    if (!onDisk()) {
        return saves;
    }
    std::error_code error;
    std::vector<std::string> runs;
    for (const auto& entry : std::filesystem::directory_iterator(runsFolder(), error)) {
        if (entry.path().extension() == ".save" && entry.is_regular_file(error)) {
            runs.push_back(entry.path().stem().string());
        }
    }
    // Sorting through reverse iterators leaves the vector in descending order, newest first.
    std::sort(runs.rbegin(), runs.rend());
    for (const std::string& run : runs) {
        if (!isBeingPlayed(run)) {
            saves.push_back(savePath(run));
        }
    }
    if (std::filesystem::is_regular_file(legacySavePath(), error)) {
        saves.push_back(legacySavePath());
    }
    return saves;
}

bool RunArchive::isBeingPlayed(const std::string& runID) const {
    const int descriptor = ::open(lockPath(runID).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    // A shared lock is refused with EWOULDBLOCK while a RunLock holds its exclusive one; two
    // copies probing at once do not mistake each other for a player. A flock belongs to the opened
    // file, not the process, so a run held by this same process counts as being played too.
    // Closing the descriptor drops the probe's lock.
    const bool held = flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

void RunArchive::removeOtherSaves(const std::string& runID) const {
    if (!onDisk()) {
        return;
    }
    // Held over both the listing and the removal, so no other copy that takes this lock can write
    // a save between the two.
    FolderLock lock(folder_);
    std::error_code error;
    for (const std::string& save : savesToContinue()) {
        if (save != savePath(runID)) {
            std::filesystem::remove(save, error);
        }
    }
}

void RunArchive::removeStaleTemporaries() const {
    if (!onDisk()) {
        return;
    }
    FolderLock lock(folder_);
    std::error_code error;
    for (const std::string& folder : {folder_, runsFolder()}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            // "records.json.XXXXXX", "continue.json.XXXXXX", "ID.save.XXXXXX".
            const size_t dot = name.rfind('.');
            const std::string base = dot == std::string::npos ? "" : name.substr(0, dot);
            // The text before the last dot must itself be the name of a finished file.
            // "records.json.XXXXXX" gives "records.json" and qualifies, while a real "ID.save"
            // gives "ID" and is left alone. More than 5 characters means that something precedes
            // ".save".
            const bool written = base == "records.json" || base == "continue.json" ||
                                 (base.size() > 5 && base.ends_with(".save"));
            if (written && isTemporaryOf(name, base) && entry.is_regular_file(error)) {
                std::filesystem::remove(entry.path(), error);
            }
        }
    }
}

RunLock::RunLock(const RunArchive& archive, const std::string& runID)
    : path_(archive.lockPath(runID)) {
    if (!archive.onDisk()) {
        return;
    }
    // Opens the file newRunID made, or creates it for a run continued later. Close-on-exec keeps a
    // started program from inheriting the descriptor and holding the lock after the game has
    // ended.
    descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Never waits: a run is played by one copy (its ID is its own, see newRunID).
    if (descriptor_ >= 0 && flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor_);
        // The value -1 marks a lock that was not obtained, and tells the destructor to leave the
        // file to its holder.
        descriptor_ = -1;
    }
}

// The file is removed while the lock is still held. Closed first, another copy could lock the file
// and then lose its name to this removal, after which later checks would no longer find that lock.
RunLock::~RunLock() {
    if (descriptor_ >= 0) {
        std::error_code error;
        std::filesystem::remove(path_, error);
        ::close(descriptor_);
    }
}
