#pragma once

#include <memory>
#include <set>
#include <string>

#include "framework/HashTable.h"

// The preferences file on disk, kept so that the user's settings are never lost:
// - a file that cannot be read whole is read as far as it can be (a file cut short keeps the
//   values before the cut), and its bytes are kept beside it as "<file>.bad" ("<file>.bad.2",
//   ... when one exists with other bytes) before anything replaces it;
// - a save writes a temporary file in the folder of the file itself (of the file a symbolic link
//   points to, so the link stays a link) and renames it over the file in one step;
// - a save first reads the file again and changes only the values this copy of the game changed,
//   so two copies running at once do not undo each other's changes;
// - saves, and the removal of temporary files that a killed copy left behind, happen under a
//   lock on the folder, so a temporary file is only removed when no save is writing it.
class PreferencesFile {
  public:
    // The most the preferences file may hold; a larger one is damaged, kept aside unread.
    static constexpr size_t MAX_SIZE = size_t{1} << 20;

    explicit PreferencesFile(std::string path);

    struct Contents {
        // The values read; null when the file is missing or nothing in it could be read.
        std::unique_ptr<HashTable> values;
        // The file exists but could not be read whole.
        bool damaged = false;
        // Why, in words.
        std::string reason;
        // Where its bytes were kept; empty when they could not be kept.
        std::string backupPath;
    };
    // Reads the file; a damaged one is backed up at once.
    Contents read();

    // Writes `values`, of which only the names in `changed` replace what the file holds now.
    // 0, or the errno of the failure.
    int save(const HashTable& values, const std::set<std::string>& changed);

    // Keeps the file's bytes beside it as a damaged file's are kept (for a file whose values are
    // not all usable); where, or empty when they could not be kept.
    std::string keepCopy();

    // Removes the temporary files of saves that never finished. Their number.
    int removeStaleTemporaries();

    // The file a save replaces: the path, or the file a symbolic link there points to.
    std::string target() const;
    const std::string& path() const { return path_; }

  private:
    Contents readUnlocked(bool keepBackup);
    std::string keepCopy(const std::string& bytes) const;

    std::string path_;
};
