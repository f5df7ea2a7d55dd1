#pragma once

#include <set>
#include <string>

// The folder where the games played are kept: "driftmoor" in the user's data folder
// (userDataFolder), holding the save to continue from ("continue.json"), the best times
// ("records.json") and, in "runs", every run's recording ("ID.session") with its record
// ("ID.json") and, for a best run, the trace its ghost is drawn from ("ID.trace"). A run's ID
// is the date and time it started, so IDs sort in the order the runs were played.
class RunArchive {
  public:
    // Runs kept besides those that hold a best time.
    static constexpr size_t KEPT_RUNS = 20;

    explicit RunArchive(std::string folder) : folder_(std::move(folder)) {}
    static RunArchive forThisUser();

    const std::string& folder() const { return folder_; }
    std::string runsFolder() const { return folder_ + "/runs"; }
    std::string savePath() const { return folder_ + "/continue.json"; }
    std::string recordsPath() const { return folder_ + "/records.json"; }
    std::string recordingPath(const std::string& runID) const;
    std::string recordPath(const std::string& runID) const;
    std::string tracePath(const std::string& runID) const;

    // Creates the folders (mode 0700) when missing; 0 or the errno of the failure.
    int prepare() const;
    // An ID for a run starting now that no kept run has.
    std::string newRunID() const;
    // Removes the files of every run but the KEPT_RUNS latest and those in `keep`.
    void prune(const std::set<std::string>& keep) const;

  private:
    std::string folder_;
};
