#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Sequential reading and writing over memory blocks, and whole-file input and output. Nothing
// here keeps global state; every function may be used from any thread on the caller's data.

// A reader over a block the caller owns. Handled by value: keep it in a local and pass its
// address to memread.
struct memreadContext {
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t position = 0;
};

memreadContext memreadContextInit(const void* data, size_t length);

// Copies the next `length` bytes to `outBytes` (or skips them when it is null) and advances.
// False, with nothing changed, when fewer than `length` bytes remain.
bool memread(memreadContext* context, size_t length, void* outBytes);

// A writer into a block. A growable writer (`realloc` true) owns its block and doubles its
// capacity as writes need; a fixed writer writes into the caller's buffer and refuses writes
// that do not fit. `position` may be moved by the caller (for example back, to patch a header);
// `length` is the highest position reached so far.
//
// A growable writer can be moved but not copied; `takeData` hands its first `length` bytes
// over to the caller.
struct memwriteContext {
    uint8_t* data = nullptr;
    size_t length = 0;
    size_t allocatedSize = 0;
    size_t position = 0;
    bool realloc = false;

    memwriteContext() = default;
    memwriteContext(memwriteContext&&) = default;
    memwriteContext& operator=(memwriteContext&&) = default;
    memwriteContext(const memwriteContext&) = delete;
    memwriteContext& operator=(const memwriteContext&) = delete;

    // The written bytes (data[0..length)); the writer is left empty.
    std::vector<uint8_t> takeData();

  private:
    friend memwriteContext memwriteContextInit(void*, size_t, size_t, bool);
    friend bool memwrite(memwriteContext*, size_t, const void*);
    std::vector<uint8_t> ownedBlock_;
};

// A writer with position 0. For a growable writer, the first `allocatedSize` bytes of `data`
// (when given) are copied into the writer's own block; the usual growable writer is
// memwriteContextInit(nullptr, 0, 0, true). For a fixed writer `data` is the caller's buffer of
// `allocatedSize` bytes, of which the first `length` count as written.
memwriteContext memwriteContextInit(void* data, size_t length, size_t allocatedSize, bool realloc);

// Writes `length` bytes at the position (zeros when `bytes` is null) and advances. False, with
// nothing changed, when a fixed writer has no room.
bool memwrite(memwriteContext* context, size_t length, const void* bytes);

// The whole file, or nothing (with *outLength 0) when it cannot be opened or fully read; errno
// then says why (EISDIR for a folder, EINVAL for another kind of file that is not a regular one).
std::optional<std::vector<uint8_t>> readFileSimple(const std::string& path,
                                                   size_t* outLength = nullptr);

// As readFileSimple for a file that may hold at most `limit` bytes: every file of outside data
// that is parsed is read this way, so that no file can make its reader take memory without
// bound. A larger file is not read: errno is then EFBIG.
std::optional<std::vector<uint8_t>> readFileLimited(const std::string& path, size_t limit);

// Why a read of a file of at most `limit` bytes failed, in words, from errno: "the file is
// missing", "the file is larger than 1 MiB, the most it may hold", or the system's words.
std::string readFailure(size_t limit);

// A size in bytes as a person reads it: "1 MiB", "64 KiB", "300 bytes".
std::string byteSizeText(size_t bytes);

// Creates or truncates the file and writes the bytes. False when it cannot be opened or not
// every byte reached it (a full disk, an I/O error); errno then tells why.
bool writeFileSimple(const std::string& path, const void* bytes, size_t length);

// All of standard input up to its end (or a read error).
std::vector<uint8_t> readStdinSimple(size_t* outLength = nullptr);

// The value of XDG_CONFIG_HOME when it is set to an absolute path; nothing otherwise (unset,
// empty or relative, which the desktop's base-folder convention says to ignore).
std::optional<std::string> xdgConfigHome();
// The folder of the user's settings: xdgConfigHome(), else $HOME/.config; nothing when HOME is
// unset or empty too (there is then no such folder: never "/.config"). Nothing is created.
std::optional<std::string> userConfigFolder();
// The folder of the user's data (games kept, records): $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share; nothing when HOME is unset or empty too (never
// "/.local/share"). Nothing is created.
std::optional<std::string> userDataFolder();
// Writes `bytes` to `path` through a temporary file in the same folder, flushed to the disk and
// renamed over it, so that the file holds either its old or its new contents at any moment,
// whatever happens meanwhile. 0, or the errno of the failure (the temporary file is removed).
int replaceFileContents(const std::string& path, std::string_view bytes);
// Creates `folder` with mode 0700 (it holds what is the user's own: settings, screenshots) and any
// missing folder above it, as a first start finds no configuration folder. Folders that exist are
// left as they are. 0, or the errno of the first failure.
int createPrivateFolder(const std::string& folder);

// Holds an exclusive lock (flock) on a folder while it lives, for the copies of the game that share
// the folder's files; none when the folder cannot be opened.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int descriptor_;
};

// Keeps `bytes`, the contents of a damaged `file`, beside it as "FILE.bad" (then "FILE.bad.2",
// "FILE.bad.3", ... when those hold something else), unless a copy holds those bytes already.
// The copy's path, or "" when none could be written.
std::string keepBadCopy(const std::string& file, const std::string& bytes);
// Whether `name` is `base` followed by a dot and the six letters or digits that
// replaceFileContents's temporary file adds.
bool isTemporaryOf(const std::string& name, const std::string& base);

// Creates a new, unique file in the temporary folder (TMPDIR, TEMPDIR, TEMP, TMP, else /tmp)
// from `fileNameTemplate`, whose last six characters must be "XXXXXX". Returns its path and
// stores its open descriptor, which the caller closes, in *outFD; nothing when it cannot be
// created.
std::optional<std::string> temporaryFilePath(const char* fileNameTemplate, int* outFD = nullptr);
