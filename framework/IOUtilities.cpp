/*
 * Reads and writes byte streams in memory and whole files on disk, finds the user's folders, and
 * replaces files so that a failure part way leaves the old contents standing. The memory functions
 * share a context whose position advances with each successful read or write. The file readers
 * return nothing on failure and leave the cause in errno, which readFailure turns into text, so no
 * other library call should come between the two. Replacing goes through a temporary file beside
 * the target; isTemporaryOf recognises the names of such files, and keepBadCopy stores its backups
 * the same way.
 */
#include "framework/IOUtilities.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

memreadContext memreadContextInit(const void* data, size_t length) {
    memreadContext context;
    context.data = static_cast<const uint8_t*>(data);
    context.length = length;
    return context;
}

// A refused read leaves both the position and outBytes untouched. With a null outBytes the bytes
// are skipped.
bool memread(memreadContext* context, size_t length, void* outBytes) {
    // Comparing with what is left after subtracting avoids the overflow that position + length
    // could have. The first test must come first, since it keeps the subtraction from wrapping.
    if (length > context->length || context->position > context->length - length) {
        return false;
    }
    if (outBytes != nullptr && length > 0) {
        std::memcpy(outBytes, context->data + context->position, length);
    }
    context->position += length;
    return true;
}

std::vector<uint8_t> memwriteContext::takeData() {
    std::vector<uint8_t> result;
    if (realloc) {
        // The block may be larger than what was written because it grows by doubling; only the
        // written length is handed out.
        ownedBlock_.resize(length);
        result = std::move(ownedBlock_);
    } else if (length > 0) {
        // Without realloc the memory is the caller's, so the result is a copy.
        result.assign(data, data + length);
    }
    ownedBlock_.clear();
    data = nullptr;
    length = allocatedSize = position = 0;
    return result;
}

memwriteContext memwriteContextInit(void* data, size_t length, size_t allocatedSize, bool realloc) {
    memwriteContext context;
    context.length = length;
    context.allocatedSize = allocatedSize;
    context.realloc = realloc;
    if (realloc) {
        // With realloc the context works on its own copy. All allocatedSize bytes are copied, not
        // just length, so the data must be readable that far.
        context.ownedBlock_.resize(allocatedSize);
        if (data != nullptr && allocatedSize > 0) {
            std::memcpy(context.ownedBlock_.data(), data, allocatedSize);
        }
        context.data = context.ownedBlock_.data();
    } else {
        context.data = static_cast<uint8_t*>(data);
    }
    return context;
}

bool memwrite(memwriteContext* context, size_t length, const void* bytes) {
    // Keeps the end computed below from wrapping to a small number that would pass the capacity
    // test.
    if (length > SIZE_MAX - context->position) {
        return false;
    }
    size_t end = context->position + length;
    if (end > context->allocatedSize) {
        if (!context->realloc) {
            return false;
        }
        size_t capacity = context->allocatedSize;
        if (capacity == 0) {
            capacity = end;
        } else {
            // Doubling keeps many small writes cheap: from 16 bytes, a write ending at 50 gives
            // 32, then 64. Where doubling would overflow, the exact end is taken.
            while (capacity < end) {
                capacity = capacity > SIZE_MAX / 2 ? end : capacity * 2;
            }
        }
        context->ownedBlock_.resize(capacity);
        // Resizing may move the block, so the pointer has to be taken again.
        context->data = context->ownedBlock_.data();
        context->allocatedSize = capacity;
    }
    if (length > 0) {
        if (bytes != nullptr) {
            std::memcpy(context->data + context->position, bytes, length);
        } else {
            // Null bytes stand for a run of zeros.
            std::memset(context->data + context->position, 0, length);
        }
    }
    context->position = end;
    // Overwriting earlier bytes after the position was moved back does not shorten the length.
    if (context->position > context->length) {
        context->length = context->position;
    }
    return true;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::vector<uint8_t>> readFileSimple(const std::string& path, size_t* outLength) {
    if (outLength != nullptr) {
        *outLength = 0;
    }
    File file(std::fopen(path.c_str(), "rb"));
    struct stat status;
    if (!file || fstat(fileno(file.get()), &status) != 0) {
        return std::nullopt;
    }
    // Only regular files have a size to read: a folder opens, but seeking its end gives nonsense.
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    long size;
    if (std::fseek(file.get(), 0, SEEK_END) != 0 || (size = std::ftell(file.get())) < 0 ||
        std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) < bytes.size()) {
        // Without a read error the file was cut short while it was read.
        if (!std::ferror(file.get())) {
            errno = EIO;
        }
        return std::nullopt;
    }
    if (outLength != nullptr) {
        *outLength = bytes.size();
    }
    return bytes;
}

// A file of exactly limit bytes is accepted. The first look keeps an oversized file from being
// loaded at all; if stat fails, readFileSimple is left to report the cause.
std::optional<std::vector<uint8_t>> readFileLimited(const std::string& path, size_t limit) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<uintmax_t>(status.st_size) > limit) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = readFileSimple(path);
    // It may have grown between the two looks.
    if (bytes && bytes->size() > limit) {
        errno = EFBIG;
        return std::nullopt;
    }
    return bytes;
}

// Uses a larger unit only when it divides evenly, so the text is exact: 2048 gives "2 KiB", 1536
// gives "1536 bytes".
std::string byteSizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) {
        return std::to_string(bytes >> 10) + " KiB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string readFailure(size_t limit) {
    // Saved first, because building the text may change errno.
    const int cause = errno;
    switch (cause) {
        case ENOENT:
            return "the file is missing";
        case EFBIG:
            return "the file is larger than " + byteSizeText(limit) + ", the most it may hold";
        case EISDIR:
            return "it is a folder, not a file";
        case 0:
            return "the file cannot be read";
        default:
            return std::strerror(cause);
    }
}

// Opening empties an existing file at once, so a failed write does not bring the old contents
// back; replaceFileContents does keep them.
bool writeFileSimple(const std::string& path, const void* bytes, size_t length) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // A full disk often shows only when the buffered bytes are flushed, so closing counts too.
    int error = 0;
    if (length > 0 && std::fwrite(bytes, 1, length, file) != length) {
        error = errno != 0 ? errno : EIO;
    }
    // The file is closed even after a failed write, but the first error is the one reported.
    if (std::fclose(file) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        errno = error;
        return false;
    }
    return true;
}

std::vector<uint8_t> readStdinSimple(size_t* outLength) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof(chunk), stdin)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    if (outLength != nullptr) {
        *outLength = bytes.size();
    }
    return bytes;
}

namespace {

std::optional<std::string> absoluteFolderOf(const char* variable) {
    const char* folder = std::getenv(variable);
    // An unset, empty or relative value counts as not given.
    if (folder == nullptr || folder[0] != '/') {
        return std::nullopt;
    }
    return std::string(folder);
}

std::string homeFolder(const char* below) {
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + below;
}

}  // namespace

std::optional<std::string> xdgConfigHome() {
    return absoluteFolderOf("XDG_CONFIG_HOME");
}

std::optional<std::string> userConfigFolder() {
    if (std::optional<std::string> folder = xdgConfigHome()) {
        return *folder;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return std::nullopt;
    }
    return std::string(home) + "/.config";
}

// An absolute XDG_DATA_HOME wins; otherwise a HOME of /home/u gives /home/u/.local/share. Without
// either there is no folder.
std::optional<std::string> userDataFolder() {
    if (std::optional<std::string> folder = absoluteFolderOf("XDG_DATA_HOME")) {
        return *folder;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return std::nullopt;
    }
    return homeFolder("/.local/share");
}

// Returns 0 or the errno value of the step that failed. The temporary file lies in the target's
// own folder because rename cannot cross file systems. The new file has the owner-only mode
// mkstemp gives it, not the mode of the one it replaces.
int replaceFileContents(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return errno;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked, so the loop continues from where it stopped.
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            int error = errno;
            ::close(descriptor);
            ::unlink(temporary.c_str());
            return error;
        }
        written += static_cast<size_t>(count);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (fsync(descriptor) != 0 || ::close(descriptor) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    return 0;
}

// Creates the missing parents too: for /a/b, first /a with the usual mode, then /a/b for the owner
// only. The search starts at 1 to pass over a leading slash. A folder that already exists keeps
// its mode.
int createPrivateFolder(const std::string& folder) {
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const bool last = end == std::string::npos;
        const std::string path = folder.substr(0, end);
        if (::mkdir(path.c_str(), last ? 0700 : 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        if (last) {
            return 0;
        }
    }
}

// The first variable that is set decides the directory. The template must end in XXXXXX, which
// mkstemp replaces within path. The file exists on return; with outFD the caller also receives the
// open descriptor and has to close it.
std::optional<std::string> temporaryFilePath(const char* fileNameTemplate, int* outFD) {
    const char* directory = nullptr;
    for (const char* name : {"TMPDIR", "TEMPDIR", "TEMP", "TMP"}) {
        directory = std::getenv(name);
        if (directory != nullptr) {
            break;
        }
    }
    if (directory == nullptr) {
        directory = "/tmp";
    }
    std::string path = std::string(directory) + "/" + fileNameTemplate;
    int fd = mkstemp(path.data());
    if (fd < 0) {
        return std::nullopt;
    }
    if (outFD != nullptr) {
        *outFD = fd;
    } else {
        close(fd);
    }
    return path;
}

// Waits until no one else holds the lock, retrying when a signal interrupts. O_CLOEXEC keeps a
// program started meanwhile from inheriting the descriptor and holding the lock on.
FolderLock::FolderLock(const std::string& folder)
    : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor_ >= 0) {
        while (flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

FolderLock::~FolderLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);  // releases the lock
    }
}

// Tries file.bad, file.bad.2 and so on to file.bad.999. A backup that already holds these bytes is
// reused, so meeting the same bad file again adds no copies. Returns an empty text when writing
// fails or no name is left.
std::string keepBadCopy(const std::string& file, const std::string& bytes) {
    for (int number = 1; number < 1000; number++) {
        const std::string backup =
            file + ".bad" + (number == 1 ? "" : "." + std::to_string(number));
        std::optional<std::vector<uint8_t>> kept = readFileSimple(backup);
        if (kept &&
            std::string_view(reinterpret_cast<const char*>(kept->data()), kept->size()) == bytes) {
            return backup;
        }
        std::error_code error;
        // A name that cannot be read may still be taken, by a folder for instance, so it is passed
        // over.
        if (!kept && !std::filesystem::exists(backup, error)) {
            return replaceFileContents(backup, bytes) == 0 ? backup : "";
        }
    }
    return "";
}

bool isTemporaryOf(const std::string& name, const std::string& base) {
    // The 7 is the dot plus the six characters mkstemp fills in: for base "save", "save.Ab12xZ"
    // matches and "save.bad" does not.
    if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.') {
        return false;
    }
    for (size_t index = base.size() + 1; index < name.size(); index++) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(name[index]))) {
            return false;
        }
    }
    return true;
}
