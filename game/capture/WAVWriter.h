#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The 44-byte header of a WAV file of 16-bit stereo PCM at the mixer's output rate (44100 Hz)
// with `dataSize` bytes of samples, little-endian.
void makeWAVHeader(uint32_t dataSize, uint8_t header[44]);

// A WAV file of 16-bit stereo PCM at the mixer's output rate, written block by block as the sound
// is mixed. The samples go to "<path>.part" after room for the header; finish() writes the header
// for what the file holds and gives the file its real name, so that a file under that name always
// tells exactly what it holds. Dropped before it is finished, the partial file is removed.
class WAVWriter {
  public:
    static constexpr uint32_t HEADER_SIZE = 44;
    static constexpr uint32_t BYTES_PER_SAMPLE_FRAME = 4;

    // Null when the file cannot be begun, with `*error` its errno. Something at `path` that is
    // not a file (a folder, a device) is not replaced.
    static std::unique_ptr<WAVWriter> create(const std::string& path, int* error);
    ~WAVWriter();
    WAVWriter(const WAVWriter&) = delete;
    WAVWriter& operator=(const WAVWriter&) = delete;

    // Appends `frameCount` stereo sample frames: 0, or the errno of a failed write. Samples past
    // what the header can count are left out.
    int append(const int16_t* samples, uint32_t frameCount);
    // The bytes of samples appended so far.
    uint32_t dataSize() const { return dataSize_; }
    // Ends the file after its first `dataSize` bytes of samples (at most those appended), writes
    // its header and renames it: 0, or the errno of the first step that failed (the partial file
    // is removed then).
    int finish(uint32_t dataSize);

    const std::string& path() const { return path_; }

  private:
    WAVWriter(std::string path, std::string partialPath, FILE* file);

    std::string path_;
    std::string partialPath_;
    FILE* file_;
    uint32_t dataSize_ = 0;
};
