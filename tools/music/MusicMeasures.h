#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Measures of a piece of audio (interleaved frames at 44100 Hz) that the content generator levels
// the music by, and that the content tests and the music report check the written tracks with.
namespace MusicMeasures {

constexpr int kSampleRate = 44100;

// The integrated loudness in LUFS: K-weighted, in gated 400 ms blocks that overlap by three
// quarters (blocks below -70 LUFS, then those more than 10 LU below the rest, are left out).
// -70 or lower for silence.
double integratedLoudness(std::span<const float> interleaved, int channels);
double integratedLoudness(std::span<const int16_t> interleaved, int channels);

// The largest absolute sample, 1.0 for full scale.
float samplePeak(std::span<const float> interleaved);

// The length in frames of the longest stretch of frames that occurs twice, exactly, in the
// track: the two copies may overlap, and the track is taken as a loop (a stretch may run on
// from its end into its start). Stretches shorter than `shortest` frames are not looked for and
// give 0.
size_t longestRepeat(std::span<const int16_t> interleaved, int channels, size_t shortest = 1024);

// How alike two mono sounds are: the largest normalised cross-correlation of their samples over
// every offset of one against the other, from 0 (nothing in common) to 1 (the same sound, or one a
// louder copy of the other, wherever it starts). Measured at a quarter of the rate (each four
// samples averaged), which keeps what is heard of a near-copy at a quarter of the work.
double largestCorrelation(std::span<const int16_t> a, std::span<const int16_t> b);
// The same for every pair of `sounds`: element [i][j] for i < j.
std::vector<std::vector<double>> largestCorrelations(
    const std::vector<std::span<const int16_t>>& sounds);

}  // namespace MusicMeasures
