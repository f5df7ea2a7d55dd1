#include "game/runs/RunArchive.h"

#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "framework/IOUtilities.h"

RunArchive RunArchive::forThisUser() {
    return RunArchive(userDataFolder() + "/driftmoor");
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

int RunArchive::prepare() const {
    return createPrivateFolder(runsFolder());
}

std::string RunArchive::newRunID() const {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string id = stamp;
    std::error_code error;
    for (int suffix = 2; std::filesystem::exists(recordPath(id), error) ||
                         std::filesystem::exists(recordingPath(id), error);
         suffix++) {
        id = std::string(stamp) + "-" + std::to_string(suffix);
    }
    return id;
}

void RunArchive::prune(const std::set<std::string>& keep) const {
    std::error_code error;
    std::set<std::string> runs;
    for (const auto& entry : std::filesystem::directory_iterator(runsFolder(), error)) {
        const std::filesystem::path path = entry.path();
        const std::string extension = path.extension().string();
        if (extension == ".session" || extension == ".json" || extension == ".trace") {
            runs.insert(path.stem().string());
        }
    }
    size_t newer = 0;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // A kept run that is also one of the latest counts among them.
        const bool latest = newer++ < KEPT_RUNS;
        if (latest || keep.count(*run) != 0) {
            continue;
        }
        for (const std::string& path : {recordingPath(*run), recordPath(*run), tracePath(*run)}) {
            std::filesystem::remove(path, error);
        }
    }
}
