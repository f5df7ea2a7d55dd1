#pragma once

// Dungeons larger than the shipped one, made of the shipped room files: copies of the whole
// dungeon chained one after the other, the exit that ends one copy leading to the start of the
// next. The copies after the first are listed last first, so that a walk through the list in
// its order meets each copy's rooms only after it has passed them.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace SyntheticDungeon {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the room files of a dungeon of about `rooms` rooms into `folder` (dungeon.txt and one
// NAME.room per room): as many whole copies of the shipped dungeon as fit in `rooms` (at least
// one), since a dungeon may hold 1000 rooms at most. The number of rooms written, or 0 when the
// shipped room files cannot be read.
inline size_t writeRoomFiles(const std::filesystem::path& folder, size_t rooms) {
    const std::filesystem::path shipped =
        std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "tools/content/rooms";
    std::vector<std::string> names;
    std::istringstream list(readText(shipped / "dungeon.txt"));
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string word, name;
        if (words >> word >> name && word == "room") {
            names.push_back(name);
        }
    }
    if (names.empty()) {
        return 0;
    }
    const size_t copies = std::max<size_t>(1, rooms / names.size());
    auto suffix = [](size_t copy) {
        return copy == 0 ? std::string() : "_" + std::to_string(copy);
    };
    std::filesystem::create_directories(folder);
    std::ofstream listed(folder / "dungeon.txt");
    for (size_t order = 0; order < copies; order++) {
        const size_t copy = order == 0 ? 0 : copies - order;
        for (const std::string& name : names) {
            listed << "room " << name << suffix(copy) << "\n";
            std::istringstream lines(readText(shipped / (name + ".room")));
            std::ofstream room(folder / (name + suffix(copy) + ".room"));
            for (std::string line; std::getline(lines, line);) {
                std::istringstream words(line);
                std::vector<std::string> parts;
                for (std::string word; words >> word;) {
                    parts.push_back(word);
                }
                // exit MARKER NAME ROOM ARRIVAL [up|down], or exit MARKER NAME end.
                if (parts.size() >= 4 && parts[0] == "exit") {
                    parts[2] += suffix(copy);
                    if (parts[3] != "end") {
                        parts[3] += suffix(copy);
                    } else if (copy + 1 < copies) {
                        parts[3] = names.front() + suffix(copy + 1);
                        parts.push_back("1");
                    }
                    line.clear();
                    for (const std::string& part : parts) {
                        line += (line.empty() ? "" : " ") + part;
                    }
                }
                room << line << "\n";
            }
        }
    }
    return copies * names.size();
}

// A folder of its own under the temporary folder, removed with the object.
struct TemporaryFolder {
    std::filesystem::path path;
    explicit TemporaryFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("driftmoor_bench_" + name + "_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
};

// A resource folder with the game's content and a dungeon of about `rooms` rooms written by
// the content generator `generator` from such room files; false when it could not be made.
inline bool writeResources(const std::filesystem::path& folder, size_t rooms,
                           const std::filesystem::path& generator) {
    const std::filesystem::path shipped = std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources";
    std::error_code error;
    std::filesystem::create_directories(folder / "dungeons", error);
    for (const auto& entry : std::filesystem::directory_iterator(shipped, error)) {
        if (entry.path().filename() != "dungeons") {
            std::filesystem::create_directory_symlink(entry.path(),
                                                      folder / entry.path().filename(), error);
        }
    }
    const std::filesystem::path roomFiles = folder / "room_files";
    if (writeRoomFiles(roomFiles, rooms) == 0) {
        return false;
    }
    const std::string command = "'" + generator.string() + "' '" + folder.string() + "' --rooms '" +
                                roomFiles.string() + "' --dungeon > /dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace SyntheticDungeon
