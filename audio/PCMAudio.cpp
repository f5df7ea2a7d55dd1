/*
 * Holds a decoded sound as one block of bytes together with its format, either taking over the
 * caller's vector or copying from raw memory.
 */
#include "audio/PCMAudio.h"

#include <utility>

PCMAudio::PCMAudio(uint32_t bytesPerSample, uint32_t channelCount, uint32_t sampleRate,
                   size_t frameCount, std::vector<uint8_t> samples)
    : bytesPerSample(bytesPerSample),
      channelCount(channelCount),
      sampleRate(sampleRate),
      frameCount(frameCount),
      samples(std::move(samples)) {}

std::unique_ptr<PCMAudio> PCMAudio::create(uint32_t bytesPerSample, uint32_t channelCount,
                                           uint32_t sampleRate, size_t frameCount,
                                           const void* samples) {
    // frameCount comes first, so the whole product is computed in size_t. One second of 16-bit
    // mono at 44100 Hz gives 88200 bytes.
    size_t byteCount = frameCount * channelCount * bytesPerSample;
    const uint8_t* bytes = static_cast<const uint8_t*>(samples);
    return std::make_unique<PCMAudio>(bytesPerSample, channelCount, sampleRate, frameCount,
                                      std::vector<uint8_t>(bytes, bytes + byteCount));
}
