#include "game/settings/PreferencesFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/DataValue.h"
#include "framework/IOUtilities.h"
#include "serialization/DataValueSerialization.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONParser.h"
#include "serialization/JSONSerializationContext.h"

namespace {

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The table stored in `text`, when it holds one.
std::unique_ptr<HashTable> tableIn(std::string_view text) {
    std::unique_ptr<JSONDeserializationContext> context =
        JSONDeserializationContext::createWithString(text);
    if (context->status != SERIALIZATION_ERROR_OK) {
        return nullptr;
    }
    DataValue value = DataValueSerialization::deserialize(*context);
    if (context->status != SERIALIZATION_ERROR_OK || value.type() != DATA_TYPE_HASH_TABLE) {
        return nullptr;
    }
    HashTable* table = valueGetHashTable(&value);
    return table != nullptr ? hashCopy(table) : nullptr;
}

// `prefix` closed as a JSON text would be had it not been cut there: an open string ends the
// attempt, a trailing comma or key goes, and every open array and object is closed.
std::optional<std::string> closed(std::string_view prefix) {
    std::vector<char> open;
    bool inString = false;
    bool escaped = false;
    for (char c : prefix) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            open.push_back(c == '[' ? ']' : '}');
        } else if (c == ']' || c == '}') {
            if (open.empty() || open.back() != c) {
                return std::nullopt;
            }
            open.pop_back();
        }
    }
    if (inString) {
        return std::nullopt;
    }
    std::string text(prefix);
    while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) ||
                             text.back() == ',' || text.back() == ':')) {
        text.pop_back();
    }
    for (auto closer = open.rbegin(); closer != open.rend(); ++closer) {
        text += *closer;
    }
    return text;
}

// The values of a file cut short: the longest prefix ending at a line end that, closed, holds a
// table. The file is written one value per line, so that is every value before the cut. Only
// the last lines are tried: a cut lies within a few lines of the end, and a large file of
// another kind must not take a parse per line.
std::unique_ptr<HashTable> salvage(const std::string& text) {
    constexpr int ATTEMPTS = 256;
    int attempts = 0;
    for (size_t end = text.size(); end > 0 && attempts++ < ATTEMPTS;) {
        const size_t cut = text.rfind('\n', end - 1);
        end = cut == std::string::npos ? 0 : cut;
        if (end == 0) {
            break;
        }
        if (std::optional<std::string> attempt = closed(std::string_view(text).substr(0, end))) {
            if (std::unique_ptr<HashTable> table = tableIn(*attempt)) {
                return table;
            }
        }
    }
    return nullptr;
}

// Why the JSON `text` holds no table of settings, in words.
std::string valueFailure(std::string_view text) {
    std::unique_ptr<JSONDeserializationContext> context =
        JSONDeserializationContext::createWithString(text);
    DataValue value = DataValueSerialization::deserialize(*context);
    if (context->status == SERIALIZATION_ERROR_OK) {
        return "it holds no table of settings";
    }
    return context->failureReason.empty() ? context->statusText() : context->failureReason;
}

std::optional<std::string> fileText(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = readFileLimited(path, PreferencesFile::MAX_SIZE);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

PreferencesFile::PreferencesFile(std::string path) : path_(std::move(path)) {}

std::string PreferencesFile::target() const {
    std::error_code error;
    std::filesystem::path current = path_;
    // A chain of links, followed a bounded number of times.
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(current, error); hop++) {
        std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error) {
            break;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

PreferencesFile::Contents PreferencesFile::read() {
    FolderLock lock(folderOf(target()));
    return readUnlocked(true);
}

PreferencesFile::Contents PreferencesFile::readUnlocked(bool keepBackup) {
    Contents contents;
    const std::string file = target();
    std::optional<std::string> text = fileText(file);
    if (!text) {
        if (errno != ENOENT) {
            contents.damaged = true;
            contents.reason = readFailure(MAX_SIZE);
        }
        return contents;
    }
    contents.values = tableIn(*text);
    if (contents.values) {
        return contents;
    }
    contents.damaged = true;
    contents.values = salvage(*text);
    if (text->empty()) {
        contents.reason = "the file is empty";
    } else if (contents.values && JSONParser::loadString(*text) != nullptr) {
        // Whole, but a value in it is of a type or size no setting has (a text where a number
        // belongs, 1e300).
        contents.reason = "a value in it cannot be read (" + valueFailure(*text) +
                          "); the values before it are kept";
    } else if (contents.values) {
        contents.reason = "the file is cut short; the values before the cut are kept";
    } else {
        std::unique_ptr<JSONDeserializationContext> context =
            JSONDeserializationContext::createWithString(*text);
        contents.reason = context->status != SERIALIZATION_ERROR_OK
                              ? "it is not JSON (" + context->failureReason + ")"
                              : "it holds no table of settings";
    }
    if (keepBackup) {
        contents.backupPath = keepCopy(*text);
    }
    return contents;
}

std::string PreferencesFile::keepCopy(const std::string& bytes) const {
    // Beside the file, unless the same bytes are kept there already.
    return keepBadCopy(target(), bytes);
}

std::string PreferencesFile::keepCopy() {
    FolderLock lock(folderOf(target()));
    std::optional<std::string> text = fileText(target());
    return text ? keepCopy(*text) : "";
}

int PreferencesFile::save(const HashTable& values, const std::set<std::string>& changed) {
    const std::string file = target();
    const std::string folder = folderOf(file);
    int failure = createPrivateFolder(folder);
    if (failure != 0) {
        return failure;
    }
    FolderLock lock(folder);
    // What the file holds now, another copy's changes included, with this copy's changes on top.
    // A file damaged since it was read is kept beside first.
    Contents current = readUnlocked(true);
    std::unique_ptr<HashTable> merged = current.values ? std::move(current.values) : hashCreate();
    for (const char* key : hashGetKeys(&values)) {
        const DataValue* stored = hashGet(merged.get(), key);
        if (changed.count(key) != 0 || stored == nullptr ||
            stored->type() != hashGet(&values, key)->type()) {
            hashSet(merged.get(), key, valueCopy(*hashGet(&values, key)));
        }
    }
    JSONSerializationContext writer;
    DataValue table = valueCreateHashTable(std::move(merged));
    DataValueSerialization::serialize(table, writer);
    JSONEmissionError error;
    std::optional<std::string> text = writer.writeToString(JSON_EMITTER_FORMAT_MULTI_LINE, &error);
    if (!text) {
        return EINVAL;
    }
    return replaceFileContents(file, *text);
}

int PreferencesFile::removeStaleTemporaries() {
    const std::string file = target();
    const std::filesystem::path folder = folderOf(file);
    const std::string base = std::filesystem::path(file).filename().string();
    FolderLock lock(folder.string());
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (isTemporaryOf(name, base) && entry.is_regular_file(error) &&
            std::filesystem::remove(entry.path(), error)) {
            removed++;
        }
    }
    return removed;
}
