#pragma once

#include <set>
#include <string>
#include <vector>

// The folder where the games played are kept: "driftmoor" in the user's data folder
// (userDataFolder), holding the best times ("records.json") and, in "runs", every run's
// recording ("ID.session") with its record ("ID.json"), the save it is continued from while it
// has one ("ID.save"), and, for a best run, the trace its ghost is drawn from ("ID.trace"). A
// run's ID is the date and time it started, so IDs sort in the order the runs were played.
//
// Several copies of the game may share the folder: the best times are changed and the saves
// written and removed under a lock of the folder (FolderLock), and a copy playing a run holds a
// lock of its own on the run ("ID.lock", see RunLock), so that no other copy removes its save.
// Games of older versions kept one save, "continue.json" beside "runs"; it is continued too.
//
// Without a data folder (HOME unset) the archive is in memory only: nothing is read or written.
class RunArchive {
  public:
    // Runs kept besides those that hold a best time.
    static constexpr size_t KEPT_RUNS = 20;

    explicit RunArchive(std::string folder) : folder_(std::move(folder)) {}
    static RunArchive forThisUser();

    // False for an archive in memory only.
    bool onDisk() const { return !folder_.empty(); }
    const std::string& folder() const { return folder_; }
    std::string runsFolder() const { return folder_ + "/runs"; }
    std::string recordsPath() const { return folder_ + "/records.json"; }
    // The one save of older versions.
    std::string legacySavePath() const { return folder_ + "/continue.json"; }
    std::string savePath(const std::string& runID) const;
    std::string recordingPath(const std::string& runID) const;
    std::string recordPath(const std::string& runID) const;
    std::string tracePath(const std::string& runID) const;
    std::string lockPath(const std::string& runID) const;

    // Creates the folders (mode 0700) when missing; 0 or the errno of the failure.
    int prepare() const;
    // An ID for a run starting now that no kept run has and no other copy has taken: its lock
    // file is made here.
    std::string newRunID() const;
    // Removes the files of every run but the KEPT_RUNS latest and those in `keep`, and never
    // those of a run another copy is playing.
    void prune(const std::set<std::string>& keep) const;

    // The saves no copy of the game is playing on from, newest first (the legacy save last).
    std::vector<std::string> savesToContinue() const;
    // Whether a copy of the game is playing the run now.
    bool isBeingPlayed(const std::string& runID) const;
    // Removes every save but that of `runID` that no copy is playing on from: a new game replaces
    // the saved one. Under the folder's lock.
    void removeOtherSaves(const std::string& runID) const;
    // Removes the temporary files a copy killed while writing left beside the saves and the best
    // times. Under the folder's lock, which every writer of those files holds.
    void removeStaleTemporaries() const;

  private:
    std::string folder_;
};

// Held by the copy of the game that plays a run, from its start to its end (a killed copy's lock
// goes with it): the run's "ID.lock" file, locked with flock.
class RunLock {
  public:
    RunLock(const RunArchive& archive, const std::string& runID);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

  private:
    std::string path_;
    int descriptor_ = -1;
};
