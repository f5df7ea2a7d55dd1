/*
 * Probes a short list of folders in order and returns a Lookup naming the first one that holds the
 * required file, along with texts for the user. findForThisProcess collects the environment value,
 * working directory and executable path and passes them to find, which takes them as plain
 * arguments. find keeps the paths to probe apart from the texts in lookedIn, because an unset
 * variable adds a text but no path.
 */
#include "framework/ResourceFolder.h"

#include <cstdlib>
#include <system_error>

// The installed data folder relative to the folder of the installed programs, from the install
// layout the build was configured with.
#ifndef DRIFTMOOR_DATA_FROM_BINDIR
#define DRIFTMOOR_DATA_FROM_BINDIR "../share/driftmoor/Resources"
#endif

namespace {

// The error_code overload does not throw on a file system error, so a missing or unreadable folder
// just counts as not holding the file.
bool holds(const std::filesystem::path& folder, const std::string& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / file, error);
}

}  // namespace

namespace ResourceFolder {

std::string Lookup::notFoundMessage() const {
    std::string message = "Error: Couldn't find the game's content (" + requiredFile + ") in ";
    // Three entries join as "a, b or c", two as "a or b".
    for (size_t index = 0; index < lookedIn.size(); index++) {
        if (index > 0) {
            message += index + 1 == lookedIn.size() ? " or " : ", ";
        }
        message += lookedIn[index];
    }
    return message;
}

// With the default setting, /opt/x/bin/game gives /opt/x/share/driftmoor/Resources: the ".." is
// folded away as text, without consulting the disk.
std::filesystem::path installedFolder(const std::filesystem::path& executable) {
    return (executable.parent_path() / DRIFTMOOR_DATA_FROM_BINDIR).lexically_normal();
}

Lookup find(const std::string& requiredFile, const char* environmentValue,
            const std::filesystem::path& workingDirectory,
            const std::filesystem::path& executable) {
    Lookup lookup;
    lookup.requiredFile = requiredFile;
    const std::string variable = std::string("$") + ENVIRONMENT_VARIABLE;
    const bool environmentSet = environmentValue != nullptr && environmentValue[0] != '\0';

    std::vector<std::filesystem::path> places;
    if (environmentSet) {
        // Joining with an absolute path yields that path alone, so workingDirectory matters only
        // for a relative value.
        places.push_back((workingDirectory / environmentValue).lexically_normal());
        lookup.lookedIn.push_back(variable + " (" + places.back().string() + ")");
    } else {
        lookup.lookedIn.push_back(variable + " (not set)");
    }
    places.push_back((workingDirectory / "Resources").lexically_normal());
    lookup.lookedIn.push_back(places.back().string());
    if (!executable.empty()) {
        places.push_back(installedFolder(executable));
        lookup.lookedIn.push_back(places.back().string());
    }

    for (const std::filesystem::path& place : places) {
        if (holds(place, requiredFile)) {
            lookup.folder = place;
            break;
        }
    }
    // places.front() is the variable's folder only when environmentSet holds, so that test has to
    // stay in this condition.
    if (environmentSet && lookup.found() && lookup.folder != places.front()) {
        lookup.warning = "Warning: " + variable + " (" + places.front().string() + ") holds no " +
                         requiredFile + "; using " + lookup.folder.string();
    }
    return lookup;
}

Lookup findForThisProcess(const std::string& requiredFile) {
    std::error_code error;
    std::filesystem::path workingDirectory = std::filesystem::current_path(error);
    if (error) {
        workingDirectory = ".";
    }
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // An empty path makes find skip the installed folder.
        executable.clear();
    }
    return find(requiredFile, std::getenv(ENVIRONMENT_VARIABLE), workingDirectory, executable);
}

}  // namespace ResourceFolder
