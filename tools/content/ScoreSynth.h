#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The score's instruments: notes and drum hits rendered into a stereo buffer of floats at
// 44100 Hz, a reverb and an echo, and the finish that levels a track. Everything is
// deterministic: noise comes from a generator seeded by the caller. A looping track wraps what
// rings past its end round to its start, so the loop joins without a seam.
class ScoreSynth {
  public:
    static constexpr int kRate = 44100;

    enum class Voice {
        Lead,     // a reedy saw and square blend with vibrato: marches and fanfares
        Flute,    // a breathy sine
        Pluck,    // a plucked string (lute, harp)
        Bell,     // a struck bell (two-operator FM)
        Pad,      // three detuned saws through a low-pass, slow to swell
        Strings,  // a bowed section: saws with vibrato and a slow attack
        Choir,    // a sung "ah": a saw through two vowel resonances
        Organ,    // drawbar sines
        Brass,    // a saw whose filter opens with the attack
        Bass,     // a round sine and triangle
    };
    enum class Drum { Kick, Snare, Hat, Tom, Anvil, Timpani, Gong, Shaker };

    ScoreSynth(double seconds, bool loop, uint32_t seed);

    size_t frames() const { return left_.size(); }
    double seconds() const { return static_cast<double>(frames()) / kRate; }

    // A note of `beats`-independent length in seconds; `pan` from -1 (left) to 1 (right);
    // `send` is how much of it goes to the reverb.
    void note(Voice voice, double start, double length, int midi, float level, float pan,
              float send);
    void drum(Drum drum, double start, float level, float pan, float send, double tune = 1.0);
    // Noise through a resonant band-pass whose centre and level follow slow curves: wind, water,
    // bellows. `sway` seconds is the period of the drift.
    void breath(double start, double length, double lowHz, double highHz, float level, float pan,
                double sway, float send);

    // Adds the reverb of everything sent so far (`size` 0 to 1: a room to a cathedral) and an
    // echo of `delay` seconds with `feedback`, at their levels.
    void addReverb(float size, float damping, float level);
    void addEcho(double delay, float feedback, float level);

    // The track levelled to `loudness` LUFS with no sample beyond `ceiling`, interleaved.
    std::vector<float> finish(double loudness, float ceiling);

  private:
    void add(size_t first, const std::vector<float>& mono, float pan, float send);
    float noise();

    bool loop_;
    uint32_t state_;
    std::vector<float> left_, right_, send_;
    std::vector<float> scratch_;
};
