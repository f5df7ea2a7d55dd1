/*
 * Measures finished audio in three ways: how loud it is, how long a stretch of it repeats exactly,
 * and how alike two sounds are. Loudness filters each channel, sums the energy in 100 ms steps and
 * averages the overlapping blocks that pass two gates. The repeat search looks up a rolling hash
 * among the hashes of aligned windows, then confirms and extends each match frame by frame. The
 * comparison multiplies spectra from the local FFT, so one transform back gives the correlation at
 * every offset.
 */
#include "tools/music/MusicMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <unordered_map>
#include <vector>

namespace MusicMeasures {

namespace {

// One biquad section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double step(double x) {
        // The history shifts oldest first; writing x1 before x2 would lose a sample.
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting at 44100 Hz: a high shelf of about +4 dB above 1.7 kHz
// (the head), then a high-pass at 38 Hz.
std::pair<Biquad, Biquad> kWeighting() {
    constexpr double kPi = 3.14159265358979323846;
    const double rate = kSampleRate;
    Biquad shelf{};
    {
        const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / rate);
        const double vh = std::pow(10.0, gain / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    Biquad highPass{};
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
    return {shelf, highPass};
}

// Frames past the last whole 100 ms step are dropped, and audio shorter than four steps (17640
// frames) makes no block, which reads as silence: -70. `scale` brings a sample to the range where
// full scale is 1.
template <typename Sample>
double loudnessOf(std::span<const Sample> interleaved, int channels, double scale) {
    if (channels <= 0) {
        return -70.0;
    }
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    constexpr size_t kStep = kSampleRate / 10;  // 100 ms: blocks of four steps
    const size_t steps = frames / kStep;
    // The K-weighted energy of every 100 ms step, summed over the channels.
    std::vector<double> energy(steps, 0.0);
    for (int c = 0; c < channels; ++c) {
        // Fresh filters for each channel, since their history belongs to one signal; within a
        // channel it runs on across the steps.
        auto [shelf, highPass] = kWeighting();
        for (size_t i = 0; i < steps * kStep; ++i) {
            double x =
                static_cast<double>(
                    interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)]) *
                scale;
            double y = highPass.step(shelf.step(x));
            energy[i / kStep] += y * y;
        }
    }
    std::vector<double> blocks;
    // One second has 10 steps and so 7 blocks, starting at steps 0 to 6. Written as s + 4 <=
    // steps, the test also holds for fewer than 4 steps, where steps - 4 would wrap round.
    for (size_t s = 0; s + 4 <= steps; ++s) {
        blocks.push_back((energy[s] + energy[s + 1] + energy[s + 2] + energy[s + 3]) /
                         (4.0 * kStep));
    }
    auto loudness = [](double meanSquare) {
        // A block of zeros has no usable logarithm; -1000 puts it below either gate.
        return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : -1000.0;
    };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t count = 0;
        for (double block : blocks) {
            if (loudness(block) > gate) {
                sum += block;
                ++count;
            }
        }
        return count > 0 ? sum / static_cast<double>(count) : 0.0;
    };
    double absolute = gatedMean(-70.0);
    if (absolute <= 0) {
        return -70.0;
    }
    // The second gate hangs on the first mean: at -20 LUFS, blocks at -30 or below drop out. The
    // loudest block is at least as loud as that mean, so something is left to average.
    double relative = gatedMean(loudness(absolute) - 10.0);
    return std::max(-70.0, loudness(relative));
}

}  // namespace

double integratedLoudness(std::span<const float> interleaved, int channels) {
    return loudnessOf(interleaved, channels, 1.0);
}

double integratedLoudness(std::span<const int16_t> interleaved, int channels) {
    return loudnessOf(interleaved, channels, 1.0 / 32768.0);
}

float samplePeak(std::span<const float> interleaved) {
    float peak = 0;
    for (float v : interleaved) {
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

size_t longestRepeat(std::span<const int16_t> interleaved, int channels, size_t shortest) {
    const size_t width = static_cast<size_t>(std::max(1, channels));
    const size_t frames = interleaved.size() / width;
    // Windows of `window` frames: every stretch of at least 2 windows holds one that starts at a
    // multiple of `window`.
    const size_t window = std::max<size_t>(1, shortest / 2);
    if (frames < 2 * window) {
        return 0;
    }
    auto frameAt = [&](size_t i) { return &interleaved[(i % frames) * width]; };
    auto sameFrame = [&](size_t i, size_t j) {
        return std::equal(frameAt(i), frameAt(i) + width, frameAt(j));
    };
    auto frameHash = [&](size_t i) {
        uint64_t h = 0;
        for (size_t c = 0; c < width; ++c) {
            h = h * 65537u + static_cast<uint16_t>(frameAt(i)[c]);
        }
        return h;
    };

    // A constant run (silence above all) of r frames repeats itself shifted by one frame.
    size_t longest = 0;
    size_t run = 1;
    for (size_t i = 1; i < frames; ++i) {
        run = sameFrame(i, i - 1) ? run + 1 : 1;
        // 3000 equal frames in a row count as a repeat of 2999.
        longest = std::max(longest, run - 1);
    }

    // Rolling hashes of every window, over the loop.
    constexpr uint64_t kBase = 1000003u;
    uint64_t power = 1;
    for (size_t k = 1; k < window; ++k) {
        // kBase to the power window - 1, modulo 2^64: the weight of the oldest frame in a hash,
        // needed to take it out again.
        power *= kBase;
    }
    auto isConstant = [&](size_t start) {
        for (size_t k = 1; k < window; ++k) {
            if (!sameFrame(start + k, start)) {
                return false;
            }
        }
        return true;
    };
    // The aligned windows by their hashes (constant windows are covered by the runs above).
    std::unordered_multimap<uint64_t, size_t> aligned;
    {
        for (size_t start = 0; start + window <= frames; start += window) {
            // A long silence would otherwise store many windows under one hash, and each silent
            // position would be compared with all of them.
            if (isConstant(start)) {
                continue;
            }
            uint64_t h = 0;
            for (size_t k = 0; k < window; ++k) {
                h = h * kBase + frameHash(start + k);
            }
            aligned.emplace(h, start);
        }
    }
    // The stretch found last on each diagonal (the distance between its two copies) and where
    // it ends, so a long repeat is followed once.
    std::unordered_map<size_t, size_t> coveredUntil;
    uint64_t h = 0;
    for (size_t k = 0; k < window; ++k) {
        h = h * kBase + frameHash(k);
    }
    // At the top of each pass h is the hash of the window at p. For a window of 2, frames f0 f1
    // hash to f0 * kBase + f1; taking off f0 * kBase, multiplying by kBase and adding f2 gives the
    // hash of f1 f2.
    for (size_t p = 0; p < frames; ++p) {
        auto [first, last] = aligned.equal_range(h);
        for (auto it = first; it != last; ++it) {
            const size_t a = it->second;
            if (a == p) {
                continue;
            }
            // Adding frames first keeps the unsigned difference from wrapping below 0: with 1000
            // frames, a = 900 and p = 100 give 200.
            const size_t diagonal = (p + frames - a) % frames;
            auto covered = coveredUntil.find(diagonal);
            if (covered != coveredUntil.end() && a < covered->second) {
                continue;
            }
            size_t length = 0;
            // Equal hashes only suggest a match; the frames decide. The cap ends the walk on a
            // track that matches itself all the way round.
            while (length < frames && sameFrame(a + length, p + length)) {
                ++length;
            }
            if (length < window) {
                continue;  // a hash collision
            }
            size_t back = 0;
            while (back + length < frames &&
                   sameFrame(a + frames - back - 1, p + frames - back - 1)) {
                ++back;
            }
            coveredUntil[diagonal] = a + length;
            // Two equal halves of 1000 frames match over all 2000 at a shift of 1000; the limit
            // makes that 1999.
            longest = std::max(longest, std::min(frames - 1, back + length));
        }
        // Roll the window on by one frame.
        h = (h - frameHash(p) * power) * kBase + frameHash(p + window);
    }
    return longest >= shortest ? longest : 0;
}

namespace {

// An in-place radix-2 FFT; `inverse` conjugates the twiddles (the result is then n times the
// inverse transform).
void fft(std::vector<std::complex<double>>& a, bool inverse) {
    // n has to be a power of two. The first loop counts j up with its bits mirrored: for n = 8, i
    // = 1 pairs with j = 4 and i = 3 with j = 6. Swapping only when i < j exchanges each pair
    // once.
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle =
            (inverse ? 2 : -2) * 3.14159265358979323846 / static_cast<double>(length);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w(1);
            for (size_t j = 0; j < length / 2; ++j) {
                const std::complex<double> u = a[i + j], v = a[i + j + length / 2] * w;
                a[i + j] = u + v;
                a[i + j + length / 2] = u - v;
                w *= unit;
            }
        }
    }
}

}  // namespace

std::vector<std::vector<double>> largestCorrelations(
    const std::vector<std::span<const int16_t>>& sounds) {
    constexpr size_t kStep = 4;
    std::vector<std::vector<double>> reduced;
    size_t longest = 1;
    for (std::span<const int16_t> sound : sounds) {
        std::vector<double> r(sound.size() / kStep);
        for (size_t i = 0; i < r.size(); ++i) {
            for (size_t k = 0; k < kStep; ++k) {
                // A sum in place of a mean changes nothing, since the result is divided by the
                // energies. Up to 3 samples at the end are dropped.
                r[i] += sound[i * kStep + k];
            }
        }
        longest = std::max(longest, r.size());
        reduced.push_back(std::move(r));
    }
    size_t n = 1;
    // The zero padding keeps a shifted sound from wrapping round onto the other's start: with the
    // longest at 3000, n is 8192.
    while (n < 2 * longest) {
        n <<= 1;
    }
    std::vector<std::vector<std::complex<double>>> spectra;
    std::vector<double> energies;
    for (const std::vector<double>& r : reduced) {
        std::vector<std::complex<double>> x(n);
        double energy = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            x[i] = r[i];
            energy += r[i] * r[i];
        }
        fft(x, false);
        spectra.push_back(std::move(x));
        energies.push_back(energy);
    }
    std::vector<std::vector<double>> result(sounds.size(), std::vector<double>(sounds.size(), 0.0));
    std::vector<std::complex<double>> product(n);
    for (size_t i = 0; i < sounds.size(); ++i) {
        for (size_t j = i + 1; j < sounds.size(); ++j) {
            // An empty or silent sound keeps its 0 instead of dividing by 0.
            if (energies[i] <= 0 || energies[j] <= 0) {
                continue;
            }
            for (size_t k = 0; k < n; ++k) {
                product[k] = spectra[i][k] * std::conj(spectra[j][k]);
            }
            fft(product, true);
            double largest = 0;
            for (const std::complex<double>& v : product) {
                // fft() leaves the inverse n times too large. The absolute value makes an
                // upside-down copy count as alike.
                largest = std::max(largest, std::fabs(v.real()) / static_cast<double>(n));
            }
            result[i][j] = largest / std::sqrt(energies[i] * energies[j]);
        }
    }
    return result;
}

double largestCorrelation(std::span<const int16_t> a, std::span<const int16_t> b) {
    return largestCorrelations({a, b})[0][1];
}

}  // namespace MusicMeasures
