#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where a program finds the game's content. It looks, in this order, in
//   1. the folder named by the environment variable DRIFTMOOR_DATA, when it is set;
//   2. "Resources" in the working directory, where a checkout keeps it;
//   3. the installed data folder, <prefix>/share/driftmoor/Resources, found from the program's
//      own location (<prefix>/bin/...), so that an install moved elsewhere as a whole still works;
// and takes the first that holds a given file (the dungeon), so that an empty or unrelated folder
// of that name is passed over.
namespace ResourceFolder {

constexpr const char* ENVIRONMENT_VARIABLE = "DRIFTMOOR_DATA";

struct Lookup {
    // The file that marks a folder as the content's.
    std::string requiredFile;
    // The folder to use; empty when no place holds the file.
    std::filesystem::path folder;
    // Every place looked in, in order, as shown to the user.
    std::vector<std::string> lookedIn;
    // Set when DRIFTMOOR_DATA names a folder without the file and a later place was taken.
    std::string warning;

    bool found() const { return !folder.empty(); }
    // One line naming the file and every place looked in.
    std::string notFoundMessage() const;
};

// The search for `requiredFile` (a resource name such as "dungeons/dungeon0/dungeon0.json").
// `environmentValue` is DRIFTMOOR_DATA's value or null; `workingDirectory` is the folder
// relative names start from; `executable` is the running program's path, or empty when it is not
// known, which leaves out the installed data folder.
Lookup find(const std::string& requiredFile, const char* environmentValue,
            const std::filesystem::path& workingDirectory, const std::filesystem::path& executable);

// find for this process: its environment, its working directory and /proc/self/exe.
Lookup findForThisProcess(const std::string& requiredFile);

// The installed data folder of a program installed at `executable`.
std::filesystem::path installedFolder(const std::filesystem::path& executable);

}  // namespace ResourceFolder
