/*
 * Writes a sound file whose length is unknown until the end. create() opens a partial file and
 * skips the header's space, append() adds blocks and counts their bytes in dataSize_, and finish()
 * cuts the file to length, fills in the header and renames it. A non-null file_ means the file is
 * still open and unfinished; finish() clears it, after which append() and finish() do nothing and
 * return 0.
 */
#include "game/capture/WAVWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "audio/AudioManager.h"

namespace {

// Lowest byte first, whatever the machine's own order: 44100 is 0xAC44 and becomes 44 AC 00 00 in
// four bytes.
void putLittleEndian(uint8_t* bytes, uint32_t value, int size) {
    for (int i = 0; i < size; i++) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

void makeWAVHeader(uint32_t dataSize, uint8_t header[44]) {
    constexpr uint32_t CHANNELS = 2;
    constexpr uint32_t BYTES_PER_SAMPLE = 2;
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36 plus the samples, so 2940 bytes of
    // sound give 2976.
    putLittleEndian(header + 4, dataSize + 36, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    // The length of the format fields from byte 20 to byte 35.
    putLittleEndian(header + 16, 16, 4);
    putLittleEndian(header + 20, 1, 2);  // PCM
    putLittleEndian(header + 22, CHANNELS, 2);
    putLittleEndian(header + 24, AudioManager::OUTPUT_SAMPLE_RATE, 4);
    putLittleEndian(header + 28, AudioManager::OUTPUT_SAMPLE_RATE * CHANNELS * BYTES_PER_SAMPLE, 4);
    putLittleEndian(header + 32, CHANNELS * BYTES_PER_SAMPLE, 2);
    putLittleEndian(header + 34, 8 * BYTES_PER_SAMPLE, 2);
    std::memcpy(header + 36, "data", 4);
    putLittleEndian(header + 40, dataSize, 4);
}

std::unique_ptr<WAVWriter> WAVWriter::create(const std::string& path, int* error) {
    std::string partialPath = path + ".part";
    struct stat existing;
    // Checked before any sound is written, because the rename that would meet the obstacle comes
    // at the very end. Nothing at `path`, or a regular file there, is fine.
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        *error = S_ISDIR(existing.st_mode) ? EISDIR : EEXIST;
        return nullptr;
    }
    FILE* file = std::fopen(partialPath.c_str(), "wb");
    if (file == nullptr || std::fseek(file, HEADER_SIZE, SEEK_SET) != 0) {
        *error = errno;
        if (file != nullptr) {
            std::fclose(file);
            std::remove(partialPath.c_str());
        }
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<WAVWriter>(new WAVWriter(path, std::move(partialPath), file));
}

WAVWriter::WAVWriter(std::string path, std::string partialPath, FILE* file)
    : path_(std::move(path)), partialPath_(std::move(partialPath)), file_(file) {}

// file_ is still set here if finish() was not called; the unfinished file is then dropped.
WAVWriter::~WAVWriter() {
    if (file_ != nullptr) {
        std::fclose(file_);
        std::remove(partialPath_.c_str());
    }
}

int WAVWriter::append(const int16_t* samples, uint32_t frameCount) {
    const uint32_t bytes = frameCount * BYTES_PER_SAMPLE_FRAME;
    // The header counts the whole file less 8 bytes in 32 bits.
    if (file_ == nullptr || dataSize_ > UINT32_MAX - 36 - bytes) {
        // Compared by subtraction because the sum could wrap round 32 bits. A block that does not
        // fit is no error, so the caller carries on; at 176400 bytes a second that takes over six
        // hours of sound.
        return 0;
    }
    if (std::fwrite(samples, bytes, 1, file_) != 1) {
        return errno;
    }
    // Counted after the whole block is written, so a block that failed halfway stays outside the
    // size.
    dataSize_ += bytes;
    return 0;
}

int WAVWriter::finish(uint32_t dataSize) {
    if (file_ == nullptr) {
        return 0;
    }
    dataSize = std::min(dataSize, dataSize_);
    // Buffered samples that find the disk full fail only here. The file ends where the header
    // says its data end, also when a failed write left part of a block behind.
    int error = std::fflush(file_) == 0 ? 0 : errno;
    uint8_t header[HEADER_SIZE];
    makeWAVHeader(dataSize, header);
    // ftruncate works on the descriptor and knows nothing of stdio's buffer, so the flush above
    // has to come first. The last flush brings a failed header write to light before the rename.
    const bool headed = ftruncate(fileno(file_), static_cast<off_t>(HEADER_SIZE + dataSize)) == 0 &&
                        std::fseek(file_, 0, SEEK_SET) == 0 &&
                        std::fwrite(header, sizeof header, 1, file_) == 1 &&
                        std::fflush(file_) == 0;
    if (!headed && error == 0) {
        error = errno;
    }
    const bool closed = std::fclose(file_) == 0;
    // fclose gives up the stream even when it fails, so the destructor must not close it again.
    file_ = nullptr;
    if (!closed && error == 0) {
        error = errno;
    }
    // Reached without an error so far, the rename replaces an older file at `path` in one step;
    // after an error that older file stays as it was.
    if (error == 0 && std::rename(partialPath_.c_str(), path_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        std::remove(partialPath_.c_str());
    }
    return error;
}
