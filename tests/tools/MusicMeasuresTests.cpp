// The measures the score is levelled and checked by: loudness on the standard's reference tone,
// and the longest exactly repeating stretch of a track.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/music/MusicMeasures.h"

namespace {

std::vector<int16_t> noise(size_t frames, int channels, uint32_t seed) {
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (int16_t& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<int16_t>(seed >> 16);
    }
    return samples;
}

TEST(MusicMeasures, AFullScaleToneInOneChannelMeasuresMinusThreeLufs) {
    // The reference: a 997 Hz sine at full scale in the left channel alone reads -3.01 LUFS;
    // every 6 dB less reads 6 dB lower, and silence reads -70.
    for (double level : {1.0, 0.5, 0.1}) {
        std::vector<float> samples(2 * 44100 * 5, 0.0f);
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            samples[2 * i] = static_cast<float>(level * std::sin(2 * M_PI * 997.0 * i / 44100.0));
        }
        EXPECT_NEAR(MusicMeasures::integratedLoudness(samples, 2), -3.01 + 20 * std::log10(level),
                    0.05)
            << level;
    }
    std::vector<int16_t> silence(2 * 44100, 0);
    EXPECT_EQ(MusicMeasures::integratedLoudness(silence, 2), -70.0);
}

TEST(MusicMeasures, LongestRepeatFindsAPlantedCopyAndNothingInNoise) {
    const size_t frames = 44100 * 4;
    const auto plain = noise(frames, 2, 7);
    EXPECT_EQ(MusicMeasures::longestRepeat(plain, 2), 0u);
    // A copy of `length` frames from `from` to `to`, some overlapping, one across the loop's end.
    const struct {
        size_t from, to, length;
    } plants[] = {{1000, 90000, 30000},
                  {5000, 5500, 20000},
                  {170000, 20000, 6000},
                  {0, 100000, 2000},
                  {frames - 3000, 60000, 7000}};
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.to);
        auto samples = plain;
        for (size_t k = 0; k < plant.length * 2; ++k) {
            samples[(plant.to * 2 + k) % samples.size()] =
                samples[(plant.from * 2 + k) % samples.size()];
        }
        size_t found = MusicMeasures::longestRepeat(samples, 2);
        // Noise may lengthen a copy by a frame or two where a neighbour happens to agree.
        EXPECT_GE(found, plant.length);
        EXPECT_LE(found, plant.length + 2);
    }
    // A silent stretch repeats itself one frame on.
    auto samples = plain;
    std::fill(samples.begin() + 20000, samples.begin() + 20000 + 2 * 5000, int16_t{0});
    EXPECT_EQ(MusicMeasures::longestRepeat(samples, 2), 4999u);
}

TEST(MusicMeasures, CorrelationIsOneForACopyAnywhereAndSmallForUnrelatedSounds) {
    const auto a = noise(4000, 1, 3), b = noise(3000, 1, 4);
    EXPECT_NEAR(MusicMeasures::largestCorrelation(a, a), 1.0, 1e-9);
    // A quieter copy that starts later, inside silence.
    std::vector<int16_t> later(9000, 0);
    for (size_t i = 0; i < a.size(); ++i) {
        later[2500 + i] = static_cast<int16_t>(a[i] / 4);
    }
    EXPECT_NEAR(MusicMeasures::largestCorrelation(a, later), 1.0, 1e-3);
    EXPECT_NEAR(MusicMeasures::largestCorrelation(later, a), 1.0, 1e-3);
    EXPECT_LT(MusicMeasures::largestCorrelation(a, b), 0.2);
    EXPECT_EQ(MusicMeasures::largestCorrelation(a, std::vector<int16_t>(100, 0)), 0.0);
}

}  // namespace
