/*
 * Voices are mixed by addition into one float buffer whose length is fixed at construction, then
 * scaled together at the end. Each voice turns its start and length into sample positions, shapes
 * its signal with the shared envelope and drops whatever would run past the buffer. Noise and
 * plucks draw from one generator, so reordering those calls changes the sound even with the same
 * seed. finish comes last, because it rescales the mixed buffer in place.
 */
#include "tools/content/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

SoundSynth::SoundSynth(double seconds, uint32_t seed)
    : samples_(static_cast<size_t>(seconds * kSampleRate), 0.0f) {
    random_.sdrand(seed);
}

// With attack 0.01 and decay 0.2 the level reaches 1 at 0.01 s and about 0.37 at 0.21 s. Zero
// attack starts at full level; zero decay holds it until the release.
double SoundSynth::envelope(double t, double length, double attack, double decay) const {
    if (t < 0 || t >= length) {
        return 0;
    }
    double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double fall = decay > 0 ? std::exp(-(t - std::min(t, attack)) / decay) : 1.0;
    // A short release at the very end so nothing clicks.
    double release = std::min(1.0, (length - t) / 0.005);
    return rise * fall * release;
}

double SoundSynth::waveform(Wave wave, double phase) {
    // Phase counts cycles rather than radians, so only its fraction selects the point on the wave.
    double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Triangle:
            return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Square:
            return std::tanh(4.0 * std::sin(kTwoPi * p)) * 0.8;
        case Wave::Saw:
            return 2 * p - 1;
        case Wave::Sine:
        default:
            return std::sin(kTwoPi * p);
    }
}

void SoundSynth::tone(double start, double length, double fromHz, double toHz, Wave wave,
                      float level, double attack, double decay) {
    size_t first = static_cast<size_t>(start * kSampleRate);
    size_t count = static_cast<size_t>(length * kSampleRate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Equal times give equal pitch ratios: 200 to 800 Hz passes 400 Hz halfway. fromHz must
        // not be zero.
        double hz = fromHz * std::pow(toHz / fromHz, t / length);
        // Summing the phase keeps the wave continuous while hz changes; multiplying the current hz
        // by t would bend the pitch wrongly.
        phase += hz / kSampleRate;
        samples_[first + i] +=
            static_cast<float>(waveform(wave, phase) * level * envelope(t, length, attack, decay));
    }
}

void SoundSynth::vibratoTone(double start, double length, double hz, Wave wave, float level,
                             double attack, double decay, double vibratoDepth, double vibratoRate) {
    size_t first = static_cast<size_t>(start * kSampleRate);
    size_t count = static_cast<size_t>(length * kSampleRate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // The vibrato grows over the first 0.15 s, so the note starts on its true pitch.
        double bend = vibratoDepth * std::sin(kTwoPi * vibratoRate * t) * std::min(1.0, t / 0.15);
        phase += hz * std::pow(2.0, bend / 12.0) / kSampleRate;
        samples_[first + i] +=
            static_cast<float>(waveform(wave, phase) * level * envelope(t, length, attack, decay));
    }
}

void SoundSynth::filteredNoise(double start, double length, double fromHz, double toHz,
                               double resonance, float level, double attack, double decay) {
    size_t first = static_cast<size_t>(start * kSampleRate);
    size_t count = static_cast<size_t>(length * kSampleRate);
    double low = 0, band = 0;
    double damping = 1.0 / std::max(0.5, resonance);
    for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // The cap keeps f at about 0.93 or less, since large coefficients push this recursive
        // filter towards instability.
        double hz = std::min(fromHz * std::pow(toHz / fromHz, t / length), kSampleRate / 6.5);
        double f = 2 * std::sin(kTwoPi / 2 * hz / kSampleRate);
        double in = random_.frand(1.0f);
        // The order matters: low uses the previous band, high uses the new low, and band then uses
        // the new high.
        low += f * band;
        double high = in - low - damping * band;
        band += f * high;
        samples_[first + i] +=
            static_cast<float>(band * damping * level * envelope(t, length, attack, decay));
    }
}

void SoundSynth::bell(double start, double hz, float level, double decay) {
    const double ratios[] = {1.0, 2.76, 5.40, 8.93};
    const double levels[] = {1.0, 0.5, 0.25, 0.12};
    for (int i = 0; i < 4; ++i) {
        // Higher partials die sooner: a decay of 1 s becomes 1, 0.56, 0.38 and 0.29 s. Each tone
        // lasts five decays, by which point under 1% remains.
        double partialDecay = decay / (1.0 + i * 0.8);
        tone(start, partialDecay * 5, hz * ratios[i], hz * ratios[i], Wave::Sine,
             static_cast<float>(level * levels[i]), 0.002, partialDecay);
    }
}

void SoundSynth::pluck(double start, double length, double hz, float level, double damping) {
    // Whole samples only, so 440 Hz gives a period of 100 and really sounds at 441 Hz.
    size_t period = std::max<size_t>(2, static_cast<size_t>(kSampleRate / hz));
    std::vector<double> line(period);
    for (double& v : line) {
        v = random_.frand(1.0f);
    }
    size_t first = static_cast<size_t>(start * kSampleRate);
    size_t count = static_cast<size_t>(length * kSampleRate);
    for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        size_t k = i % period;
        double next = line[(k + 1) % period];
        double out = line[k];
        // Averaging neighbours on each pass removes high frequencies first, so the string dulls
        // and fades without an envelope decay.
        line[k] = (out + next) * 0.5 * damping;
        double t = static_cast<double>(i) / kSampleRate;
        samples_[first + i] += static_cast<float>(out * level * envelope(t, length, 0.001, 0));
    }
}

std::vector<float> SoundSynth::finish(float peak) {
    float largest = 0;
    for (float v : samples_) {
        largest = std::max(largest, std::fabs(v));
    }
    // A silent buffer stays silent instead of dividing by zero.
    float scale = largest > 0 ? peak / largest : 0;
    size_t fade = std::min<size_t>(samples_.size(), kSampleRate / 200);
    for (size_t i = 0; i < samples_.size(); ++i) {
        float gain = scale;
        size_t fromEnd = samples_.size() - i;
        if (fromEnd <= fade) {
            // The last sample gets a gain of exactly 0, after a ramp of 220 samples (5 ms).
            gain *= static_cast<float>(fromEnd - 1) / static_cast<float>(fade);
        }
        samples_[i] *= gain;
    }
    return samples_;
}
