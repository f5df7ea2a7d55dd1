/*
 * Renders notes, drum hits and swaying noise into a stereo buffer of fixed length, then brings the
 * mix to a wanted loudness. Each sound is built as mono in the shared scratch_ buffer and handed
 * to add, which pans it into left_ and right_ and puts a share into send_. The reverb and echo
 * read send_ as it stands, so they must run after the sounds they should carry, and finish comes
 * last. In a loop, whatever runs past the end wraps round to the start. All noise comes from one
 * seeded state, so changing the order of the calls changes the samples.
 */
#include "tools/content/ScoreSynth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/music/MusicMeasures.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kTableSize = 4096;

// One cycle of a sine, with one more entry so that interpolation needs no wrap.
const std::array<float, kTableSize + 1>& sineTable() {
    // Built on the first call and kept, so later calls only pay for the lookup.
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i) {
            t[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kTableSize));
        }
        return t;
    }();
    return table;
}

// sin(2 pi phase) for a phase in [0, 1).
inline float sine(float phase) {
    const auto& table = sineTable();
    float position = phase * kTableSize;
    int index = static_cast<int>(position);
    // A phase that rounding has pushed to exactly 1 gives position 4096; the clamp makes that
    // index 4095 with fraction 1, which lands on the extra last entry instead of reading past it.
    index = std::clamp(index, 0, kTableSize - 1);
    float fraction = position - static_cast<float>(index);
    return table[static_cast<size_t>(index)] +
           (table[static_cast<size_t>(index) + 1] - table[static_cast<size_t>(index)]) * fraction;
}

inline float wrap(float phase) {
    // Only phases of 1 or more are brought back, which suits oscillators that only move forward;
    // floor also handles multiples, as 2.3 becomes 0.3. A negative phase passes through unchanged.
    return phase >= 1.0f ? phase - std::floor(phase) : phase;
}

double frequency(int midi) {
    // Note 69 is 440 Hz and twelve semitones double it, so 81 gives 880 Hz and 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Attack, then an exponential fall towards `sustain`, then a release over the last `release`
// seconds; computed step by step.
class Envelope {
  public:
    // Times come in seconds and are kept as counts of samples. The lower bound of one step
    // prevents a division by zero. `decay` is the time in which the excess over `sustain` shrinks
    // to about 37%: with sustain 0.6 the level is then near 0.75. A decay of 0 means no fall at
    // all, so the level holds at 1.
    Envelope(double length, double attack, double decay, float sustain, double release)
        : attackSteps_(std::max(1.0, attack * ScoreSynth::kRate)),
          releaseStart_(std::max(0.0, length - release) * ScoreSynth::kRate),
          releaseSteps_(std::max(1.0, release * ScoreSynth::kRate)),
          fall_(decay > 0 ? static_cast<float>(std::exp(-1.0 / (decay * ScoreSynth::kRate)))
                          : 1.0f),
          sustain_(sustain) {}

    // Moves one sample forward, so a voice must call it exactly once per sample or its times
    // stretch or shrink.
    float next() {
        float value;
        if (step_ < attackSteps_) {
            value = static_cast<float>(step_ / attackSteps_);
        } else {
            // The excess starts shrinking only once the attack is over, so the fall begins from
            // full level however long the attack was.
            excess_ *= fall_;
            value = sustain_ + (1.0f - sustain_) * excess_;
        }
        if (step_ >= releaseStart_) {
            // The release scales whatever level has been reached, so it also works when a short
            // note enters it during the attack.
            value *=
                static_cast<float>(std::max(0.0, 1.0 - (step_ - releaseStart_) / releaseSteps_));
        }
        step_ += 1.0;
        return value;
    }

  private:
    double attackSteps_, releaseStart_, releaseSteps_;
    float fall_, sustain_;
    float excess_ = 1.0f;
    double step_ = 0;
};

// A state-variable filter (low-pass and band-pass outputs).
struct Svf {
    // Both values carry over from sample to sample, so each sound needs its own filter, starting
    // at zero.
    float low = 0, band = 0;
    void step(float in, float f, float damping) {
        // The order matters: `low` moves by the old `band`, and the new `low` then decides `high`
        // and `band`. A smaller `damping` gives a sharper resonance around the cutoff.
        low += f * band;
        float high = in - low - damping * band;
        band += f * high;
    }
};

// Turns a cutoff in Hz into the filter's `f`. Capping it at a sixth of the sample rate holds the
// result to 2 sin(pi/6) = 1, because this kind of filter runs away as the coefficient grows
// towards 2. High notes asking for five times their pitch rely on this cap.
inline float svfCoefficient(double hz) {
    return static_cast<float>(
        2.0 * std::sin(kTwoPi / 2 * std::min(hz, ScoreSynth::kRate / 6.0) / ScoreSynth::kRate));
}

}  // namespace

// The length is fixed here for good. right_ and send_ take their size from left_, so left_ has to
// be declared before them in the class. The added 1 gives seed 0 a state of 1, as xorshift never
// leaves a state of 0.
ScoreSynth::ScoreSynth(double seconds, bool loop, uint32_t seed)
    : loop_(loop),
      state_(seed * 2654435761u + 1u),
      left_(static_cast<size_t>(std::llround(seconds * kRate)), 0.0f),
      right_(left_.size(), 0.0f),
      send_(left_.size(), 0.0f) {}

float ScoreSynth::noise() {
    // xorshift32, as a float from -1 to 1.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<int32_t>(state_)) * (1.0f / 2147483648.0f);
}

// Mixes by adding, so sounds may overlap freely. The pan gains keep the sum of their squares at 1:
// pan 0 gives about 0.707 on both sides, -1 gives 1 and 0. `pan` must stay from -1 to 1, or a
// square root gets a negative argument.
void ScoreSynth::add(size_t first, const std::vector<float>& mono, float pan, float send) {
    const float gainL = std::sqrt((1.0f - pan) / 2.0f), gainR = std::sqrt((1.0f + pan) / 2.0f);
    const size_t n = frames();
    for (size_t i = 0; i < mono.size(); ++i) {
        size_t k = first + i;
        // A one-shot piece drops what lies past its end. A loop folds it back: with 1000 frames,
        // frame 1005 lands on 5, and a sound longer than the loop goes round more than once.
        if (k >= n) {
            if (!loop_) {
                break;
            }
            k %= n;
        }
        left_[k] += mono[i] * gainL;
        right_[k] += mono[i] * gainR;
        // The share for the effects is taken before panning, so send_ is mono and `pan` does not
        // reach the echoes.
        send_[k] += mono[i] * send;
    }
}

void ScoreSynth::note(Voice voice, double start, double length, int midi, float level, float pan,
                      float send) {
    const double hz = frequency(midi);
    // Cycles per sample: what an oscillator's phase, counted from 0 to 1, gains with each sample.
    const float step = static_cast<float>(hz / kRate);
    // Strings, pads and choirs ring on a little after their written length.
    double ring = 0.0;
    switch (voice) {
        case Voice::Pad:
        case Voice::Strings:
        case Voice::Choir:
        case Voice::Organ:
            ring = 0.25;
            break;
        case Voice::Bell:
            ring = 1.5;
            break;
        case Voice::Pluck:
            ring = 0.6;
            break;
        default:
            ring = 0.06;
            break;
    }
    // The envelopes get the length with the ring included, and their release counts back from that
    // end. An organ note of 1 s lasts 1.25 s and starts its 0.15 s release at 1.1 s.
    const double total = length + ring;
    const size_t count = static_cast<size_t>(total * kRate);
    // scratch_ is reused to spare an allocation per sound; assign sets the new size and clears
    // what the last sound left.
    std::vector<float>& out = scratch_;
    out.assign(count, 0.0f);
    float vibratoPhase = 0;
    const float vibratoStep = 5.3f / kRate;
    switch (voice) {
        case Voice::Lead: {
            // A sawtooth mixed with a square wave tuned 0.3% higher. At 440 Hz the second runs at
            // 441.32 Hz, and the slow beating between them thickens the tone.
            Envelope env(total, 0.02, 1.2, 0.6f, 0.08);
            float p = 0, q = 0.5f;
            Svf filter;
            // The cutoff follows the pitch, so low and high notes keep a similar brightness.
            const float f = svfCoefficient(hz * 5.0);
            for (size_t i = 0; i < count; ++i) {
                // Vibrato grows in over the first 0.3 s, so the note starts on pitch; its full
                // depth of 0.4% is about 7 cents.
                float depth = 0.004f * std::min(1.0f, static_cast<float>(i) / (0.3f * kRate));
                float bend = 1.0f + depth * sine(vibratoPhase);
                vibratoPhase = wrap(vibratoPhase + vibratoStep);
                p = wrap(p + step * bend);
                q = wrap(q + step * bend * 1.003f);
                float raw = (2 * p - 1) * 0.6f + (q < 0.5f ? 0.4f : -0.4f);
                filter.step(raw, f, 0.9f);
                out[i] = filter.low * env.next();
            }
            break;
        }
        case Voice::Flute: {
            Envelope env(total, 0.06, 2.0, 0.75f, 0.1);
            float p = 0;
            Svf breathFilter;
            const float f = svfCoefficient(hz * 2.0);
            for (size_t i = 0; i < count; ++i) {
                float depth = 0.005f * std::min(1.0f, static_cast<float>(i) / (0.4f * kRate));
                p = wrap(p + step * (1.0f + depth * sine(vibratoPhase)));
                vibratoPhase = wrap(vibratoPhase + vibratoStep);
                // Noise is filtered around twice the note's pitch, so the breath sounds tuned to
                // the note rather than like plain hiss.
                breathFilter.step(noise(), f, 0.3f);
                float tone = sine(p) + 0.12f * sine(wrap(p * 2.0f));
                out[i] = (tone + breathFilter.band * 0.18f) * env.next();
            }
            break;
        }
        case Voice::Pluck: {
            // A plucked string: a line holding one period of noise is read round and round, which
            // makes it a pitch. The period is a whole number of samples, so the pitch is rounded
            // to fit. At least two samples are needed for each to have a neighbour.
            size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / hz));
            std::vector<float> line(period);
            Svf shape;
            for (float& v : line) {
                // Softening the noise first takes the harshness off the pluck.
                shape.step(noise(), 0.5f, 1.0f);
                v = shape.low;
            }
            // With decay 0 this envelope holds full level and only shapes the two ends; the fading
            // comes from the line itself.
            Envelope env(total, 0.001, 0, 1.0f, 0.05);
            for (size_t i = 0; i < count; ++i) {
                size_t k = i % period;
                float value = line[k];
                // Averaging with the next sample wears down the high partials first. Twice 0.498
                // lets at most 0.996 through per round: at 440 Hz about 17% is left after a
                // second, even of the slowest partials.
                line[k] = (value + line[(k + 1) % period]) * 0.498f;
                out[i] = value * 1.6f * env.next();
            }
            break;
        }
        case Voice::Bell: {
            Envelope env(total, 0.002, 0.9, 0.0f, 0.2);
            // This envelope sets how strongly `m` bends the phase of `p`. It falls from 2.2 to
            // 0.33, so the strike is bright and the ring grows purer.
            Envelope index(total, 0.001, 0.25, 0.15f, 0.2);
            float p = 0, m = 0;
            for (size_t i = 0; i < count; ++i) {
                // A modulator at 3.5 times the pitch puts partials between the harmonics, which
                // makes the tone metallic.
                m = wrap(m + step * 3.5f);
                float mod = sine(m) * 2.2f * index.next();
                p = wrap(p + step);
                // 0.159 is about 1/(2 pi) and turns the modulation from radians into cycles. It
                // swings below zero as well, so the next line uses floor directly, where wrap
                // would let a negative phase through.
                float phase = p + mod * 0.159f;
                phase -= std::floor(phase);
                out[i] = sine(phase) * env.next();
            }
            break;
        }
        case Voice::Pad:
        case Voice::Strings: {
            const bool strings = voice == Voice::Strings;
            Envelope env(total, strings ? 0.25 : 0.6, 0, 1.0f, strings ? 0.3 : 0.5);
            // Three sawtooths start at different phases, so they don't all jump together at the
            // first sample.
            float p[3] = {0.0f, 0.33f, 0.66f};
            // At 440 Hz the three run at about 438.2, 440 and 441.8 Hz; the drifting between them
            // gives the sound of many players.
            const float detune[3] = {0.996f, 1.0f, 1.0042f};
            Svf filter;
            const float f = svfCoefficient(hz * (strings ? 4.0 : 2.5));
            for (size_t i = 0; i < count; ++i) {
                float bend = strings ? 1.0f + 0.003f * sine(vibratoPhase) : 1.0f;
                vibratoPhase = wrap(vibratoPhase + vibratoStep * 1.1f);
                float sum = 0;
                for (int v = 0; v < 3; ++v) {
                    p[v] = wrap(p[v] + step * detune[v] * bend);
                    sum += 2 * p[v] - 1;
                }
                filter.step(sum * 0.4f, f, 1.0f);
                out[i] = filter.low * env.next();
            }
            break;
        }
        case Voice::Choir: {
            Envelope env(total, 0.2, 0, 1.0f, 0.3);
            float p = 0, q = 0.4f;
            Svf first, second;
            // These two resonances stay put whatever the note, as a mouth's do for one vowel,
            // whereas the other voices move their filters with the pitch.
            const float f1 = svfCoefficient(720.0), f2 = svfCoefficient(1150.0);
            for (size_t i = 0; i < count; ++i) {
                float bend = 1.0f + 0.0045f * sine(vibratoPhase);
                vibratoPhase = wrap(vibratoPhase + vibratoStep * 0.9f);
                p = wrap(p + step * bend);
                q = wrap(q + step * bend * 1.006f);
                float raw = (2 * p - 1) + (2 * q - 1);
                first.step(raw, f1, 0.35f);
                second.step(raw, f2, 0.45f);
                // The two bands carry the vowel; the little raw signal keeps some of the sound
                // outside them.
                out[i] = (first.band * 0.5f + second.band * 0.3f + raw * 0.05f) * env.next();
            }
            break;
        }
        case Voice::Organ: {
            Envelope env(total, 0.03, 0, 1.0f, 0.15);
            float p = 0;
            for (size_t i = 0; i < count; ++i) {
                p = wrap(p + step);
                // The overtones are multiples of one phase, so they can't drift apart as
                // separately counted phases might.
                float v = sine(p) + 0.5f * sine(wrap(p * 2.0f)) + 0.25f * sine(wrap(p * 3.0f)) +
                          0.15f * sine(wrap(p * 4.0f));
                out[i] = v * 0.55f * env.next();
            }
            break;
        }
        case Voice::Brass: {
            Envelope env(total, 0.04, 0.8, 0.7f, 0.1);
            Envelope bright(total, 0.06, 0.3, 0.35f, 0.1);
            float p = 0;
            Svf filter;
            for (size_t i = 0; i < count; ++i) {
                float bend = 1.0f + 0.003f * sine(vibratoPhase) *
                                        std::min(1.0f, static_cast<float>(i) / (0.4f * kRate));
                vibratoPhase = wrap(vibratoPhase + vibratoStep);
                p = wrap(p + step * bend);
                float b = bright.next();
                // The cutoff is worked out anew for each sample, as `bright` moves it. It peaks at
                // 7.5 times the pitch at the end of the attack and settles towards 3.6 times,
                // which gives the blare at the front of the note.
                filter.step(2 * p - 1, svfCoefficient(hz * (1.5 + 6.0 * b)), 0.8f);
                out[i] = filter.low * env.next();
            }
            break;
        }
        case Voice::Bass: {
            Envelope env(total, 0.008, 0.6, 0.55f, 0.06);
            float p = 0;
            for (size_t i = 0; i < count; ++i) {
                p = wrap(p + step);
                // A triangle from -1 at phase 0 up to 1 at phase 0.5 and back; it adds overtones
                // that keep a low note audible.
                float tri = p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
                out[i] = (0.75f * sine(p) + 0.4f * tri) * env.next();
            }
            break;
        }
    }
    for (float& v : out) {
        v *= level;
    }
    // `start` must not be negative, as the cast to size_t would turn it into a huge frame number.
    add(static_cast<size_t>(std::llround(start * kRate)), out, pan, send);
}

// Works as note does, but each drum has a fixed length and writes its own fades instead of using
// an Envelope. `tune` multiplies the frequencies, so 1 leaves them as written.
void ScoreSynth::drum(Drum drum, double start, float level, float pan, float send, double tune) {
    double length = 0.3;
    switch (drum) {
        case Drum::Kick:
            length = 0.35;
            break;
        case Drum::Snare:
            length = 0.3;
            break;
        case Drum::Hat:
            length = 0.08;
            break;
        case Drum::Shaker:
            length = 0.12;
            break;
        case Drum::Tom:
            length = 0.5;
            break;
        case Drum::Anvil:
            length = 1.2;
            break;
        case Drum::Timpani:
            length = 1.6;
            break;
        case Drum::Gong:
            length = 4.0;
            break;
    }
    const size_t count = static_cast<size_t>(length * kRate);
    std::vector<float>& out = scratch_;
    out.assign(count, 0.0f);
    const float t2s = 1.0f / kRate;
    switch (drum) {
        case Drum::Kick: {
            float p = 0;
            for (size_t i = 0; i < count; ++i) {
                float t = static_cast<float>(i) * t2s;
                float hz = static_cast<float>(tune) * (48.0f + 90.0f * std::exp(-t / 0.025f));
                // The pitch drops from 138 Hz towards 48 Hz and is near 81 Hz after 25 ms. Adding
                // up the phase step by step keeps the wave continuous while its frequency changes.
                p = wrap(p + hz * t2s);
                // The 2 ms rise keeps the first samples from clicking.
                out[i] = sine(p) * std::exp(-t / 0.13f) * std::min(1.0f, t / 0.002f);
            }
            break;
        }
        case Drum::Snare:
        case Drum::Hat:
        case Drum::Shaker: {
            Svf filter;
            const float f = svfCoefficient(drum == Drum::Snare ? 2200.0 * tune : 7000.0 * tune);
            const float decay = drum == Drum::Snare ? 0.07f : drum == Drum::Hat ? 0.018f : 0.035f;
            float p = 0;
            for (size_t i = 0; i < count; ++i) {
                float t = static_cast<float>(i) * t2s;
                filter.step(noise(), f, 0.9f);
                // Only the shaker swells in; when its 20 ms ramp is full, its decay has already
                // brought it to about 0.56.
                float value = (drum == Drum::Snare ? filter.band : noise() - filter.low) *
                              std::exp(-t / decay) *
                              (drum == Drum::Shaker ? std::min(1.0f, t / 0.02f) : 1.0f);
                if (drum == Drum::Snare) {
                    // The snare gets a short 190 Hz tone for the drum's body, which dies in 40 ms
                    // against 70 ms for the noise.
                    p = wrap(p + 190.0f * static_cast<float>(tune) * t2s);
                    value += sine(p) * 0.6f * std::exp(-t / 0.04f);
                }
                out[i] = value;
            }
            break;
        }
        case Drum::Tom:
        case Drum::Timpani: {
            const bool timpani = drum == Drum::Timpani;
            float p = 0, q = 0;
            Svf filter;
            for (size_t i = 0; i < count; ++i) {
                float t = static_cast<float>(i) * t2s;
                float base = static_cast<float>(tune) * (timpani ? 73.0f : 110.0f);
                // The skin starts a quarter sharp and relaxes: an untuned tom goes from 137.5 Hz
                // to about 120 Hz in 40 ms, on its way to 110 Hz.
                float hz = base * (1.0f + 0.25f * std::exp(-t / 0.04f));
                p = wrap(p + hz * t2s);
                q = wrap(q + hz * 1.5f * t2s);
                filter.step(noise(), 0.3f, 1.2f);
                float body = sine(p) + (timpani ? 0.35f * sine(q) : 0.0f);
                float decay = timpani ? 0.55f : 0.16f;
                // The filtered noise is the stick's hit and is nearly gone after 20 ms, while the
                // body rings on.
                out[i] = (body * std::exp(-t / decay) + filter.low * 0.4f * std::exp(-t / 0.02f)) *
                         std::min(1.0f, t / 0.002f);
            }
            break;
        }
        case Drum::Anvil:
        case Drum::Gong: {
            const bool gong = drum == Drum::Gong;
            // Ratios that aren't whole numbers keep the partials from fusing into one clear pitch,
            // as in struck metal.
            const float ratios[5] = {1.0f, 2.41f, 3.87f, 5.12f, 6.93f};
            const float levels[5] = {1.0f, 0.7f, 0.5f, 0.35f, 0.2f};
            float phase[5] = {0, 0, 0, 0, 0};
            const float base = static_cast<float>(tune) * (gong ? 62.0f : 880.0f);
            for (size_t i = 0; i < count; ++i) {
                float t = static_cast<float>(i) * t2s;
                float sum = 0;
                for (int k = 0; k < 5; ++k) {
                    phase[k] = wrap(phase[k] + base * ratios[k] * t2s);
                    // Higher partials die sooner: the fifth has a third of the first one's time,
                    // for the gong about 0.53 s against 1.6 s.
                    float decay = (gong ? 1.6f : 0.35f) / (1.0f + static_cast<float>(k) * 0.5f);
                    sum += sine(phase[k]) * levels[k] * std::exp(-t / decay);
                }
                float swell = gong ? std::min(1.0f, t / 0.05f) : std::min(1.0f, t / 0.0005f);
                float strike = gong ? 0.0f : noise() * std::exp(-t / 0.004f);
                out[i] = (sum * 0.45f + strike) * swell;
            }
            break;
        }
    }
    for (float& v : out) {
        v *= level;
    }
    add(static_cast<size_t>(std::llround(start * kRate)), out, pan, send);
}

// Noise through a band-pass whose centre sways between the two frequencies once every `sway`
// seconds. `sway` and both frequencies must be above zero, as they are divided by or raised to a
// power.
void ScoreSynth::breath(double start, double length, double lowHz, double highHz, float level,
                        float pan, double sway, float send) {
    const size_t count = static_cast<size_t>(length * kRate);
    std::vector<float>& out = scratch_;
    out.assign(count, 0.0f);
    Svf filter;
    // Sine is -1 at phase 0.75, so the sway begins at its lowest and quietest point.
    float swayPhase = 0.75f;
    const float swayStep = static_cast<float>(1.0 / (sway * kRate));
    // Each end fades over a quarter of the length, but for 2 s at most: 4 s fades over 1 s, 20 s
    // over 2 s.
    const float fade = static_cast<float>(std::min(2.0, length / 4) * kRate);
    for (size_t i = 0; i < count; ++i) {
        float s = 0.5f + 0.5f * sine(swayPhase);
        swayPhase = wrap(swayPhase + swayStep);
        // The sweep is even in pitch rather than in Hz: halfway from 200 to 800 Hz is 400 Hz, an
        // octave from both.
        float hz = static_cast<float>(lowHz) * std::pow(static_cast<float>(highHz / lowHz), s);
        filter.step(noise(), svfCoefficient(hz), 0.5f);
        float edge =
            std::min({1.0f, static_cast<float>(i) / fade, static_cast<float>(count - i) / fade});
        out[i] = filter.band * (0.35f + 0.65f * s) * edge * level;
    }
    add(static_cast<size_t>(std::llround(start * kRate)), out, pan, send);
}

void ScoreSynth::addReverb(float size, float damping, float level) {
    // Four damped combs in parallel and two all-passes in series for each ear, the right ear's
    // lines a little longer so the two differ.
    const size_t combs[4] = {1557, 1617, 1491, 1422};
    // Lengths are in samples and all differ, so the repeats of the lines seldom fall together and
    // ring as one tone.
    const size_t passes[2] = {556, 341};
    // Size 0 to 1 gives 0.70 to 0.98. It must stay below 1, or the combs would grow louder with
    // each round.
    const float feedback = 0.7f + 0.28f * size;
    const size_t n = frames();
    // A loop is run in from its last seconds so its tail is already there at the start.
    const size_t warmUp = loop_ ? std::min(n, static_cast<size_t>(4 * kRate)) : 0;
    for (int ear = 0; ear < 2; ++ear) {
        std::vector<float>& target = ear == 0 ? left_ : right_;
        const size_t spread = ear == 0 ? 0 : 23;
        std::vector<std::vector<float>> combLines, passLines;
        for (size_t c : combs) {
            combLines.emplace_back(c + spread, 0.0f);
        }
        for (size_t a : passes) {
            passLines.emplace_back(a + spread, 0.0f);
        }
        float memory[4] = {0, 0, 0, 0};
        size_t combAt[4] = {0, 0, 0, 0}, passAt[2] = {0, 0};
        for (size_t step = 0; step < n + warmUp; ++step) {
            // With 100 frames and a warm-up of 40, step 0 reads frame 60 and step 40 reads frame
            // 0. Without a warm-up this is simply `step`.
            size_t i = (step + n - warmUp) % n;
            // The input is scaled far down because a comb piles it up: at feedback 0.98 a steady
            // signal grows up to fifty times.
            float in = send_[i] * 0.015f;
            float sum = 0;
            for (int c = 0; c < 4; ++c) {
                std::vector<float>& line = combLines[static_cast<size_t>(c)];
                float out = line[combAt[c]];
                // A low-pass inside the feedback path: each round loses more treble than bass, and
                // a higher `damping` dulls the tail faster.
                memory[c] = out * (1.0f - damping) + memory[c] * damping;
                // The slot just read is the oldest in the line, so it may be overwritten now and
                // comes round again after one line length.
                line[combAt[c]] = in + memory[c] * feedback;
                combAt[c] = (combAt[c] + 1) % line.size();
                sum += out;
            }
            for (int a = 0; a < 2; ++a) {
                std::vector<float>& line = passLines[static_cast<size_t>(a)];
                float buffered = line[passAt[a]];
                // The slot must take the incoming `sum` before the next line replaces it. The pass
                // turns each echo into a dense cluster.
                line[passAt[a]] = sum + buffered * 0.5f;
                sum = buffered - sum;
                passAt[a] = (passAt[a] + 1) % line.size();
            }
            // Warm-up steps only fill the lines; mixing them in would add the loop's last seconds
            // twice.
            if (step >= warmUp) {
                target[i] += sum * level;
            }
        }
    }
}

// Reads only send_, as the reverb does, so neither effect feeds the other. `feedback` has to stay
// below 1 for the echoes to die away.
void ScoreSynth::addEcho(double delay, float feedback, float level) {
    const size_t d = std::max<size_t>(1, static_cast<size_t>(delay * kRate));
    const size_t n = frames();
    const size_t warmUp = loop_ ? std::min(n, static_cast<size_t>(6 * kRate)) : 0;
    std::vector<float> lineL(d, 0.0f), lineR(d, 0.0f);
    for (size_t step = 0; step < n + warmUp; ++step) {
        size_t i = (step + n - warmUp) % n;
        // The slot was last written `d` steps ago, which is the delay.
        size_t k = step % d;
        float outL = lineL[k], outR = lineR[k];
        // Ping-pong: the left echo returns on the right and the other way round.
        lineL[k] = send_[i] * 0.5f + outR * feedback;
        // Only the left line takes new sound, so a hit returns on the left after one delay, on the
        // right after two at `feedback`, and on the left again after three at its square.
        lineR[k] = outL * feedback;
        if (step >= warmUp) {
            left_[i] += outL * level;
            right_[i] += outR * level;
        }
    }
}

// Works on an interleaved copy and leaves left_, right_ and send_ as they were.
std::vector<float> ScoreSynth::finish(double loudness, float ceiling) {
    const size_t n = frames();
    std::vector<float> out(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = left_[i];
        out[2 * i + 1] = right_[i];
    }
    if (!loop_) {
        // A short fade at the very end so a sting stops without a click.
        const size_t fade = std::min<size_t>(n, kRate / 20);
        // Counts from the end backwards, so the last frame gets gain 0. A loop has no such fade,
        // as it would leave a dip at the seam.
        for (size_t i = 0; i < fade; ++i) {
            float g = static_cast<float>(i) / static_cast<float>(fade);
            out[2 * (n - 1 - i)] *= g;
            out[2 * (n - 1 - i) + 1] *= g;
        }
    }
    // Level, then hold the peaks under the ceiling with a gain that dips ahead of each peak and
    // recovers after it; a second pass makes up for the loudness the dips took.
    for (int pass = 0; pass < 2; ++pass) {
        double measured = MusicMeasures::integratedLoudness(out, 2);
        // Near silence there is nothing useful to measure, and the gain would become enormous.
        if (measured <= -70.0) {
            break;
        }
        // Loudness is in decibels: a mix 6 dB too quiet is multiplied by about 2.
        const float gain = static_cast<float>(std::pow(10.0, (loudness - measured) / 20.0));
        for (float& v : out) {
            v *= gain;
        }
        // The gain each frame needs, spread 3 ms back and recovering over 60 ms.
        std::vector<float> need(n, 1.0f);
        for (size_t i = 0; i < n; ++i) {
            // The louder side decides for both, so a dip does not shift the stereo picture. A peak
            // of 1.8 under a ceiling of 0.9 needs a gain of 0.5.
            float peak = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
            if (peak > ceiling) {
                need[i] = ceiling / peak;
            }
        }
        const size_t ahead = kRate * 3 / 1000;
        std::vector<float> held(n, 1.0f);
        // Backwards: each dip starts `ahead` frames early, ramping down.
        float g = 1.0f;
        const float rampDown = 1.0f / static_cast<float>(ahead);
        for (size_t j = n; j-- > 0;) {
            // Going backwards the gain may rise by one `rampDown` per frame, so heard forwards it
            // slides down and arrives just at the peak. A dip to 0.5 starts about 1.5 ms ahead.
            g = std::min(need[j], std::min(1.0f, g + rampDown));
            held[j] = g;
        }
        // Forwards: recover slowly.
        const float recover = static_cast<float>(1.0 - std::exp(-1.0 / (0.06 * kRate)));
        g = 1.0f;
        for (size_t i = 0; i < n; ++i) {
            // The minimum keeps the recovery from rising above what a coming peak allows. After a
            // dip to 0.5 the gain is back at about 0.82 in 60 ms.
            g = std::min(held[i], g + (1.0f - g) * recover);
            out[2 * i] *= g;
            out[2 * i + 1] *= g;
        }
    }
    // The last bound holds even where rounding leaves a sample slightly over, or where the loop
    // above stopped early.
    for (float& v : out) {
        v = std::clamp(v, -ceiling, ceiling);
    }
    return out;
}
