/*
 * Synthesises a looping stereo piece from a chord table and a melody list and writes it as an Ogg
 * file. Each add function turns one note or drum hit into a voice, a function of the seconds since
 * its start, which LoopMix::add samples and sums into the loop. Everything audible goes into a dry
 * mix, while the lead and the arpeggio also go into a send mix that serves only as the source of
 * the echo. The echo is added to the dry mix once all notes are in, and normalising comes last.
 * Drum noise is drawn from one seeded generator, so the order of the drum calls is part of the
 * result.
 */
#include "tools/content/MusicComposer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "framework/Ranrot.h"

namespace {

constexpr int kRate = 44100;
constexpr double kBeat = 60.0 / 90.0;  // 90 beats per minute
// The chord table needs one row per bar: a larger count without new rows would leave zeroed chords
// at the end.
constexpr int kBars = 24;
constexpr double kTwoPi = 6.283185307179586;

// Equal temperament around note 69 at 440 Hz, with twelve notes to the octave: 57 gives 220 Hz and
// 60 about 261.6 Hz.
double frequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Chord {
    int root;      // bass note
    int tones[3];  // pad voicing
};

// Am F C G Am F Dm E | F G Em Am Dm G C E | Am F C G Dm Am E E
const Chord kChords[kBars] = {
    {45, {57, 60, 64}}, {41, {57, 60, 65}}, {36, {55, 60, 64}}, {43, {55, 59, 62}},
    {45, {57, 60, 64}}, {41, {57, 60, 65}}, {38, {57, 62, 65}}, {40, {56, 59, 64}},
    {41, {57, 60, 65}}, {43, {55, 59, 62}}, {40, {55, 59, 64}}, {45, {57, 60, 64}},
    {38, {57, 62, 65}}, {43, {55, 59, 62}}, {36, {55, 60, 64}}, {40, {56, 59, 64}},
    {45, {57, 60, 64}}, {41, {57, 60, 65}}, {36, {55, 60, 64}}, {43, {55, 59, 62}},
    {38, {57, 62, 65}}, {45, {57, 60, 64}}, {40, {56, 59, 64}}, {40, {56, 59, 64}},
};

// Bars and beats count from 0, and beats may be fractional. {0, 1.5, 0.5, 74} starts 1.5 * 2/3 = 1
// second into the piece and lasts a third of a second, before the lead adds its release.
struct Note {
    int bar;
    double beat;
    double length;  // beats
    int midi;
};

const std::vector<Note>& melody() {
    static const std::vector<Note> notes = {
        // A: the theme.
        {0, 0, 1.5, 76},
        {0, 1.5, 0.5, 74},
        {0, 2, 1, 72},
        {0, 3, 0.5, 71},
        {0, 3.5, 0.5, 72},
        {1, 0, 2, 69},
        {1, 2, 1, 72},
        {1, 3, 1, 77},
        {2, 0, 1.5, 76},
        {2, 1.5, 0.5, 79},
        {2, 2, 1, 76},
        {2, 3, 1, 72},
        {3, 0, 3, 74},
        {3, 3, 1, 71},
        {4, 0, 1, 69},
        {4, 1, 1, 72},
        {4, 2, 1.5, 76},
        {4, 3.5, 0.5, 81},
        {5, 0, 1, 79},
        {5, 1, 1, 77},
        {5, 2, 1, 76},
        {5, 3, 1, 72},
        {6, 0, 1.5, 74},
        {6, 1.5, 0.5, 77},
        {6, 2, 1, 76},
        {6, 3, 1, 74},
        {7, 0, 2, 71},
        {7, 2, 1, 68},
        {7, 3, 1, 71},
        // B: climbing higher.
        {8, 0, 0.5, 72},
        {8, 0.5, 0.5, 77},
        {8, 1, 1.5, 81},
        {8, 2.5, 0.5, 79},
        {8, 3, 1, 77},
        {9, 0, 0.5, 74},
        {9, 0.5, 0.5, 79},
        {9, 1, 1.5, 83},
        {9, 2.5, 0.5, 81},
        {9, 3, 1, 79},
        {10, 0, 1, 76},
        {10, 1, 1, 79},
        {10, 2, 1, 83},
        {10, 3, 1, 79},
        {11, 0, 3, 81},
        {11, 3, 1, 76},
        {12, 0, 1.5, 77},
        {12, 1.5, 0.5, 76},
        {12, 2, 1, 74},
        {12, 3, 1, 69},
        {13, 0, 1, 71},
        {13, 1, 1, 74},
        {13, 2, 1.5, 79},
        {13, 3.5, 0.5, 77},
        {14, 0, 1, 76},
        {14, 1, 1, 72},
        {14, 2, 1, 67},
        {14, 3, 1, 72},
        {15, 0, 1.5, 71},
        {15, 1.5, 0.5, 72},
        {15, 2, 1, 74},
        {15, 3, 1, 68},
        // A': the theme again, varied, settling on E to lead back to the start.
        {16, 0, 0.5, 69},
        {16, 0.5, 0.5, 71},
        {16, 1, 0.5, 72},
        {16, 1.5, 1.5, 76},
        {16, 3, 0.5, 74},
        {16, 3.5, 0.5, 72},
        {17, 0, 1, 69},
        {17, 1, 2, 77},
        {17, 3, 1, 76},
        {18, 0, 1.5, 79},
        {18, 1.5, 0.5, 76},
        {18, 2, 1, 72},
        {18, 3, 1, 76},
        {19, 0, 2, 74},
        {19, 2, 1, 71},
        {19, 3, 1, 67},
        {20, 0, 1, 69},
        {20, 1, 1, 74},
        {20, 2, 1, 77},
        {20, 3, 1, 81},
        {21, 0, 0.5, 79},
        {21, 0.5, 0.5, 77},
        {21, 1, 2, 76},
        {21, 3, 1, 72},
        {22, 0, 1, 71},
        {22, 1, 1, 76},
        {22, 2, 1, 68},
        {22, 3, 1, 71},
        {23, 0, 2.5, 71},
    };
    return notes;
}

// A stereo loop; everything written past the end wraps around to the start.
class LoopMix {
  public:
    explicit LoopMix(size_t frames) : left_(frames), right_(frames) {}

    size_t frames() const { return left_.size(); }

    // Adds `length` seconds of `voice(t)` at `start` seconds, panned (-1 left to 1 right).
    void add(double start, double length, float pan, const std::function<double(double)>& voice) {
        // Calls the voice once per frame with t rising from 0, an order that voices with a memory,
        // such as the pad, rely on. The index wraps: the last bar's pad starts at 61.33 s, lasts
        // 2.97 s and so puts its final 0.3 s at the start of the 64-second loop.
        size_t first = static_cast<size_t>(std::llround(start * kRate));
        size_t count = static_cast<size_t>(length * kRate);
        // Equal-power panning: the squares of the two gains add up to 1, so a sound keeps its
        // loudness wherever it is placed. Centre gives 0.71 on both sides, pan 0.5 gives 0.5 left
        // and 0.87 right.
        float gainL = std::sqrt((1.0f - pan) / 2.0f), gainR = std::sqrt((1.0f + pan) / 2.0f);
        for (size_t i = 0; i < count; ++i) {
            double v = voice(static_cast<double>(i) / kRate);
            size_t k = (first + i) % frames();
            left_[k] += static_cast<float>(v * gainL);
            right_[k] += static_cast<float>(v * gainR);
        }
    }

    // A ping-pong echo of this mix added into `target`; run over two laps so the echoes that
    // cross the loop point land at the start.
    void echoInto(LoopMix& target, double delay, float feedback, float level) const {
        // Must not be zero, and should divide the loop length evenly. Otherwise k would jump where
        // the second lap begins and the echoes crossing the loop point would be mistimed. The
        // half-second delay used here is 22050 frames, exactly 1/128 of the loop.
        size_t d = static_cast<size_t>(delay * kRate);
        std::vector<float> lineL(d, 0.0f), lineR(d, 0.0f);
        for (size_t lap = 0; lap < 2; ++lap) {
            for (size_t i = 0; i < frames(); ++i) {
                size_t k = i % d;
                // Each slot is read before it is overwritten, so what comes out went in exactly d
                // frames earlier.
                float outL = lineL[k], outR = lineR[k];
                // Cross-feed: the left echo returns on the right and the other way round.
                lineL[k] = left_[i] * 0.5f + right_[i] * 0.2f + outR * feedback;
                lineR[k] = outL * feedback + right_[i] * 0.1f;
                // The first lap only fills the delay lines; adding its output as well would double
                // the echoes.
                if (lap == 1) {
                    target.left_[i] += outL * level;
                    target.right_[i] += outR * level;
                }
            }
        }
    }

    void mixInto(LoopMix& target, float level) const {
        for (size_t i = 0; i < frames(); ++i) {
            target.left_[i] += left_[i] * level;
            target.right_[i] += right_[i] * level;
        }
    }

    // Scales both channels by the same factor, so the loudest sample reaches `peak` and the stereo
    // balance is kept: with a largest sample of 2.2 and a peak of 0.55 the factor is 0.25. A
    // silent mix stays silent instead of dividing by zero.
    std::vector<float> interleaved(float peak) const {
        float largest = 0;
        for (size_t i = 0; i < frames(); ++i) {
            largest = std::max({largest, std::fabs(left_[i]), std::fabs(right_[i])});
        }
        float scale = largest > 0 ? peak / largest : 0;
        std::vector<float> out(frames() * 2);
        for (size_t i = 0; i < frames(); ++i) {
            out[2 * i] = left_[i] * scale;
            out[2 * i + 1] = right_[i] * scale;
        }
        return out;
    }

  private:
    std::vector<float> left_, right_;
};

// Multiplies a linear attack, an exponential decay and a linear release that reaches zero at
// `length`, so notes end without a click. Attack and release must be positive; a decay of 0 means
// the level holds between them.
double envelope(double t, double length, double attack, double decay, double release) {
    if (t >= length) {
        return 0;
    }
    double rise = std::min(1.0, t / attack);
    double fall = decay > 0 ? std::exp(-t / decay) : 1.0;
    double end = std::min(1.0, (length - t) / release);
    return rise * fall * end;
}

void addLead(LoopMix& mix, double start, double beats, int midi, float level, float pan) {
    double hz = frequency(midi);
    // The extra 0.12 s equals the release time, so a note starts to fade just when its written
    // length is over and overlaps the start of the next one.
    double length = beats * kBeat + 0.12;
    mix.add(start, length, pan, [=](double t) {
        // Vibrato of about a tenth of a semitone at 5.2 Hz, fading in after the attack.
        double depth = 0.0058 * std::min(1.0, std::max(0.0, t - 0.2) / 0.3);
        // The phase is the integral of the wobbling frequency hz * (1 + depth * sin(...)), with
        // depth treated as constant. Multiplying t by the changing frequency instead would make
        // the wobble grow as the note goes on.
        double phase = hz * t - hz * depth * std::cos(kTwoPi * 5.2 * t) / (kTwoPi * 5.2);
        double v = std::sin(kTwoPi * phase) + 0.28 * std::sin(2 * kTwoPi * phase) +
                   0.1 * std::sin(3 * kTwoPi * phase);
        // A slightly stronger onset: the level falls from 1 towards 0.85 within the first few
        // tenths of a second.
        double breath = 0.85 + 0.15 * std::exp(-t / 0.08);
        return v * breath * level * envelope(t, length, 0.035, 3.0, 0.12);
    });
}

void addBass(LoopMix& mix, double start, double beats, int midi) {
    double hz = frequency(midi);
    double length = beats * kBeat;
    mix.add(start, length, 0.0f, [=](double t) {
        double p = hz * t;
        // p - floor(p + 0.5) runs from -0.5 to 0.5 over each cycle, which folds into a triangle
        // from -1 at p = 0 to 1 at p = 0.5.
        double tri = 2.0 * std::fabs(2.0 * (p - std::floor(p + 0.5))) - 1.0;
        double v = 0.7 * std::sin(kTwoPi * p) + 0.45 * tri;
        return v * 0.42 * envelope(t, length, 0.006, 0.5, 0.05);
    });
}

void addPad(LoopMix& mix, double start, double length, int midi, float pan) {
    double hz = frequency(midi);
    // Two slightly detuned saws through a gentle low-pass.
    auto state = std::make_shared<double>(0.0);
    // `state` holds the low-pass output of the previous sample. It sits behind a shared pointer
    // because the lambda's captures are const when it is called. Each note has its own, so the
    // filters don't disturb each other.
    mix.add(start, length, pan, [=](double t) {
        double a = hz * 1.003 * t, b = hz * 0.997 * t;
        // Two ramps from 0 to 1 minus 1 give a signal centred on zero. Their pitches differ by 0.6
        // %, so at 220 Hz they beat about 1.3 times a second.
        double saw = (a - std::floor(a)) + (b - std::floor(b)) - 1.0;
        *state += (saw - *state) * 0.09;
        // No decay, just half-second fades. As a pad lasts 0.3 s beyond its bar, its fade-out
        // overlaps the fade-in of the next chord.
        return *state * 0.11 * envelope(t, length, 0.5, 0, 0.5);
    });
}

void addArp(LoopMix& mix, double start, int midi, float pan) {
    double hz = frequency(midi);
    double length = 0.35;
    mix.add(start, length, pan, [=](double t) {
        double p = hz * t;
        double v = std::sin(kTwoPi * p) + 0.3 * std::sin(2 * kTwoPi * p + 0.5);
        return v * 0.1 * envelope(t, length, 0.003, 0.09, 0.05);
    });
}

void addKick(LoopMix& mix, double start) {
    mix.add(start, 0.3, 0.0f, [](double t) {
        // The integral of a pitch that drops from 120 Hz to 45 Hz with a time constant of 0.03 s,
        // which gives the thump at the start.
        double phase = 45.0 * t + (120.0 - 45.0) * 0.03 * (1.0 - std::exp(-t / 0.03));
        return std::sin(kTwoPi * phase) * 0.75 * envelope(t, 0.3, 0.002, 0.11, 0.02);
    });
}

void addSnare(LoopMix& mix, double start, Ranrot& random) {
    // The noise is drawn in advance, one value per frame, so `random` advances by 11025 draws for
    // each snare.
    std::vector<float> noise(static_cast<size_t>(0.25 * kRate));
    float low = 0;
    for (float& n : noise) {
        float white = random.frand(1.0f);
        low += (white - low) * 0.25f;
        n = white - low;  // remove the lows
    }
    mix.add(start, 0.25, 0.1f, [noise](double t) {
        // The clamp keeps the index inside the noise whatever t * kRate rounds to.
        size_t i = std::min(noise.size() - 1, static_cast<size_t>(t * kRate));
        double body = std::sin(kTwoPi * 185.0 * t) * envelope(t, 0.25, 0.001, 0.04, 0.02);
        return (noise[i] * envelope(t, 0.25, 0.001, 0.07, 0.03) * 0.45 + body * 0.25);
    });
}

void addHat(LoopMix& mix, double start, double decay, float level, Ranrot& random) {
    // After five decay times the level is down to about 0.7 %, so the cut-off isn't heard.
    double length = decay * 5;
    std::vector<float> noise(static_cast<size_t>(length * kRate) + 1);
    float previous = 0;
    for (float& n : noise) {
        float white = random.frand(1.0f);
        n = white - previous;  // a crude high-pass: only the hiss is left
        previous = white;
    }
    mix.add(start, length, 0.3f, [=](double t) {
        size_t i = std::min(noise.size() - 1, static_cast<size_t>(t * kRate));
        return noise[i] * level * envelope(t, length, 0.001, decay, 0.01);
    });
}

}  // namespace

void writeDungeonMusic(ResourceWriter& writer) {
    double barLength = 4 * kBeat;
    // 24 bars of 4 beats at 2/3 s each make 64 s, or 2822400 frames.
    size_t frames = static_cast<size_t>(std::llround(kBars * barLength * kRate));
    LoopMix dry(frames), send(frames);
    Ranrot random;
    // The fixed seed makes the drum noise the same on every run. Adding or moving a drum hit
    // changes the noise of all hits drawn after it.
    random.sdrand(2024);

    for (int bar = 0; bar < kBars; ++bar) {
        double t0 = bar * barLength;
        const Chord& chord = kChords[bar];
        bool intro = bar < 4;
        bool bridge = bar >= 8 && bar < 16;
        bool reprise = bar >= 16;

        // Pad: the chord, spread across the stereo field.
        for (int i = 0; i < 3; ++i) {
            // The three tones sit at pan -0.6, 0 and 0.6.
            addPad(dry, t0, barLength + 0.3, chord.tones[i], -0.6f + 0.6f * static_cast<float>(i));
        }
        // Bass: root, a push on the "and" of two, the fifth and the octave.
        addBass(dry, t0, 1.2, chord.root);
        addBass(dry, t0 + 1.5 * kBeat, 0.45, chord.root);
        // Seven semitones above the root is the fifth and twelve the octave: over A (45) these are
        // 52 and 57.
        addBass(dry, t0 + 2 * kBeat, 0.9, chord.root + 7);
        addBass(dry, t0 + 3 * kBeat, 0.45, chord.root + 12);
        addBass(dry, t0 + 3.5 * kBeat, 0.45, chord.root + 7);
        // Arpeggio in the bridge and the reprise, echoed.
        if (bridge || reprise) {
            // Indexes 0 to 2 pick a chord tone and 3 the lowest tone an octave up. For 57, 60, 64
            // the first four steps are 57, 60, 64, 69, all played another octave higher. Eight
            // half-beat steps fill the bar.
            const int pattern[8] = {0, 1, 2, 3, 2, 1, 3, 2};
            for (int step = 0; step < 8; ++step) {
                int index = pattern[step];
                int midi = index == 3 ? chord.tones[0] + 12 : chord.tones[index];
                float pan = step % 2 ? 0.5f : -0.5f;
                addArp(dry, t0 + step * kBeat / 2, midi + 12, pan);
                addArp(send, t0 + step * kBeat / 2, midi + 12, pan);
            }
        }
        // Drums.
        for (int beat = 0; beat < 4; ++beat) {
            double t = t0 + beat * kBeat;
            // Beats count from 0, so the kick falls on the first and third beat and the snare on
            // the second and fourth.
            if (beat == 0 || beat == 2) {
                addKick(dry, t);
            }
            if (!intro && (beat == 1 || beat == 3)) {
                addSnare(dry, t, random);
            }
            addHat(dry, t, 0.03, 0.16f, random);
            // Off-beat hats are short, except the last one in every second bar, which rings for
            // 0.12 * 5 = 0.6 s.
            addHat(dry, t + kBeat / 2, beat == 3 && bar % 2 ? 0.12 : 0.025, 0.1f, random);
        }
        // An extra kick on the last half beat leads into the next group of four bars, in bars 7,
        // 11, 15, 19 and 23 counted from 0.
        if (!intro && bar % 4 == 3) {
            addKick(dry, t0 + 3.5 * kBeat);
        }
    }
    for (const Note& note : melody()) {
        double start = note.bar * barLength + note.beat * kBeat;
        addLead(dry, start, note.length, note.midi, 0.3f, -0.15f);
        addLead(send, start, note.length, note.midi, 0.3f, -0.15f);
        // In the reprise a quieter copy an octave lower thickens the lead. It goes to the dry mix
        // only, so it has no echo.
        if (note.bar >= 16) {
            addLead(dry, start, note.length, note.midi - 12, 0.12f, 0.25f);
        }
    }
    // Has to follow the last add to `send` and come before the normalising below, so that the
    // echoes count towards the peak. Three quarters of a beat is 0.5 s.
    send.echoInto(dry, kBeat * 0.75, 0.38f, 0.45f);

    writer.writeOgg("music/dungeon.ogg", 2, dry.interleaved(0.55f), 0.1f);
}
