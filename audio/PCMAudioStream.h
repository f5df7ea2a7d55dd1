#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/BurlObject.h"

// A source of samples decoded on demand, in the same format as PCMAudio. The base class holds the
// format and produces nothing.
class PCMAudioStream : public BurlObject {
  public:
    enum Whence { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

    PCMAudioStream() = default;

    // Writes up to `byteCount` bytes into `buffer` and returns how many were written. With `loop`
    // the source starts over at its end, so the buffer continues seamlessly with its beginning.
    virtual size_t read(size_t byteCount, void* buffer, bool loop);

    // Moves to `frame` counted from the start, the current frame or the end (frameCount);
    // 0 on success.
    virtual int seek(int64_t frame, int whence);

    uint32_t bytesPerSample = 0;
    uint32_t channelCount = 0;
    uint32_t sampleRate = 0;
    size_t frameCount = 0;
};
