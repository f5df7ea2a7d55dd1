#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/BurlObject.h"

// A whole sound decoded into memory: signed 16-bit little-endian samples (for everything the game
// decodes), channels interleaved within a frame.
class PCMAudio : public BurlObject {
  public:
    // Takes over `samples`, which must hold frameCount × channelCount × bytesPerSample bytes.
    PCMAudio(uint32_t bytesPerSample, uint32_t channelCount, uint32_t sampleRate, size_t frameCount,
             std::vector<uint8_t> samples);

    // Copies frameCount × channelCount × bytesPerSample bytes from `samples`.
    static std::unique_ptr<PCMAudio> create(uint32_t bytesPerSample, uint32_t channelCount,
                                            uint32_t sampleRate, size_t frameCount,
                                            const void* samples);

    const int16_t* samples16() const { return reinterpret_cast<const int16_t*>(samples.data()); }

    uint32_t bytesPerSample;
    uint32_t channelCount;
    uint32_t sampleRate;
    size_t frameCount;
    std::vector<uint8_t> samples;
};
