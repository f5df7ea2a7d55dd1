#pragma once

#include <cstdint>
#include <vector>

#include "framework/Ranrot.h"

// Building blocks for the generated sounds: mono 44100 Hz buffers of floats that voices are
// added into. Times are in seconds, frequencies in hertz; everything is deterministic (noise
// comes from a generator seeded by the caller).
class SoundSynth {
  public:
    static constexpr int kSampleRate = 44100;

    enum class Wave { Sine, Triangle, Square, Saw };

    SoundSynth(double seconds, uint32_t seed);

    // A tone whose pitch glides exponentially from `fromHz` to `toHz`, with a linear attack and
    // an exponential decay (`decay` is the time for the level to fall to about a third).
    void tone(double start, double length, double fromHz, double toHz, Wave wave, float level,
              double attack, double decay);
    // A tone with vibrato (depth in semitones, rate in hertz).
    void vibratoTone(double start, double length, double hz, Wave wave, float level, double attack,
                     double decay, double vibratoDepth, double vibratoRate);
    // Noise through a resonant band-pass whose centre glides from `fromHz` to `toHz`.
    void filteredNoise(double start, double length, double fromHz, double toHz, double resonance,
                       float level, double attack, double decay);
    // A bell: inharmonic partials with their own decays.
    void bell(double start, double hz, float level, double decay);
    // A plucked string (delay-line synthesis).
    void pluck(double start, double length, double hz, float level, double damping);

    // Scales the buffer so its largest sample is `peak`, and fades out the last few milliseconds.
    std::vector<float> finish(float peak);

  private:
    double envelope(double t, double length, double attack, double decay) const;
    static double waveform(Wave wave, double phase);

    std::vector<float> samples_;
    Ranrot random_;
};
