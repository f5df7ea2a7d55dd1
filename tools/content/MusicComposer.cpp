#include "tools/content/MusicComposer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "tools/content/DungeonPlan.h"
#include "tools/content/JsonWriter.h"
#include "tools/content/ScoreSynth.h"

namespace {

using Voice = ScoreSynth::Voice;
using Drum = ScoreSynth::Drum;

// The loudness every track is levelled to (LUFS), the ambient layers' (they lie under the
// music), and the peak no sample passes (-3 dBFS: room for the effects on top).
constexpr double kMusicLoudness = -16.0;
constexpr double kAmbienceLoudness = -30.0;
constexpr float kCeiling = 0.708f;
constexpr float kQuality = 0.1f;

// A small deterministic generator for the composer's choices.
class Dice {
  public:
    explicit Dice(uint32_t seed) : state_(seed * 747796405u + 2891336453u) {}
    uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        uint32_t x = state_ ^ (state_ >> 15);
        return x * 2246822519u ^ (x >> 13);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

  private:
    uint32_t state_;
};

struct Scale {
    int steps[7];
};
const Scale kAeolian{{0, 2, 3, 5, 7, 8, 10}};
const Scale kDorian{{0, 2, 3, 5, 7, 9, 10}};
const Scale kHarmonicMinor{{0, 2, 3, 5, 7, 8, 11}};
const Scale kPhrygianDominant{{0, 1, 4, 5, 7, 8, 10}};
const Scale kIonian{{0, 2, 4, 5, 7, 9, 11}};

enum class Drums { March, Echo, Dirge, Forge, Chant, Battle, Title };

// One section: how many bars, how full (0 sparse to 3 everything), the chords by scale degree
// (one a bar, repeated over the section), a shift of key in semitones, and whether the melody
// quotes the title's motif.
struct Section {
    char label;
    int bars;
    int energy;
    std::vector<int> chords;
    int transpose = 0;
    bool quote = false;
};

struct Theme {
    const char* file;
    int tonic;  // MIDI note of the key's root, in the melody's octave
    Scale scale;
    double bpm;
    int beatsPerBar;
    Voice lead, counter, harmony, bass;
    Drums drums;
    float reverbSize, reverbLevel;
    double echoBeats;  // 0: no echo
    float echoLevel;
    uint32_t seed;
    std::vector<Section> sections;
};

// The title's motif, which every floor's bridge quotes in its own key: scale steps from the
// tonic's fifth, with their lengths in beats.
const int kTitleSteps[] = {4, 3, 2, 1, 2, 0, 2, 5};
const double kTitleBeats[] = {1.5, 0.5, 1, 0.5, 0.5, 2, 1, 1};

int pitchOf(const Scale& scale, int tonic, int degree) {
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int index = degree - octave * 7;
    return tonic + octave * 12 + scale.steps[index];
}

// The triad on `degree`, as degrees.
std::vector<int> triad(int degree) {
    return {degree, degree + 2, degree + 4};
}

struct NoteEvent {
    double beat;   // from the section's start
    double beats;  // length
    int degree;
};

// The melody of a section: two-bar phrases built from one motif, varied each time it comes back.
std::vector<NoteEvent> composeMelody(const Theme& theme, const Section& section, Dice& motifDice,
                                     Dice& variationDice) {
    static const std::vector<std::vector<double>> rhythms4 = {
        {1, 1, 1, 1},     {1.5, 0.5, 1, 1}, {2, 1, 1}, {0.5, 0.5, 1, 2},
        {1, 0.5, 0.5, 2}, {3, 1},           {1, 1, 2}, {0.5, 0.5, 0.5, 0.5, 2}};
    static const std::vector<std::vector<double>> rhythms3 = {
        {1, 1, 1}, {2, 1}, {1.5, 0.5, 1}, {3}, {0.5, 0.5, 2}, {1, 2}};
    const auto& rhythms = theme.beatsPerBar == 3 ? rhythms3 : rhythms4;
    // The motif: two bars of rhythm and a contour of steps.
    std::vector<double> lengths;
    std::vector<int> contour;
    if (section.quote) {
        lengths.assign(std::begin(kTitleBeats), std::end(kTitleBeats));
        contour.assign(std::begin(kTitleSteps), std::end(kTitleSteps));
        if (theme.beatsPerBar == 3) {
            lengths = {1.5, 0.5, 1, 1, 2, 1, 1};
            contour = {4, 3, 2, 1, 0, 2, 5};
        }
    } else {
        for (int bar = 0; bar < 2; ++bar) {
            const auto& r =
                rhythms[static_cast<size_t>(motifDice.below(static_cast<int>(rhythms.size())))];
            lengths.insert(lengths.end(), r.begin(), r.end());
        }
        int degree = 2 + motifDice.below(3);
        for (size_t i = 0; i < lengths.size(); ++i) {
            contour.push_back(degree);
            int move = motifDice.below(5) - 2;
            if (move == 0) {
                move = motifDice.chance(50) ? 1 : -1;
            }
            degree = std::clamp(degree + move, -1, 8);
        }
    }
    std::vector<NoteEvent> notes;
    const int phrases = section.bars / 2;
    for (int phrase = 0; phrase < phrases; ++phrase) {
        const double start = phrase * 2.0 * theme.beatsPerBar;
        const int chord = section.chords[static_cast<size_t>(
            (phrase * 2) % static_cast<int>(section.chords.size()))];
        const bool last = phrase == phrases - 1;
        // Every other phrase answers the first a step or a chord higher.
        int shift = phrase % 2 == 1 ? (variationDice.chance(50) ? 1 : 2) : 0;
        if (phrase % 4 == 2) {
            shift = chord % 7 > 3 ? chord % 7 - 7 : chord % 7;
        }
        double beat = 0;
        for (size_t i = 0; i < lengths.size(); ++i) {
            double length = lengths[i];
            int degree = contour[i] + shift;
            // Each return changes a note or two, and sometimes splits one in two.
            if (!section.quote && variationDice.chance(18)) {
                degree += variationDice.chance(50) ? 1 : -1;
            }
            // On the bar's first beat the melody lands on a tone of the chord.
            if (std::fmod(beat, theme.beatsPerBar) == 0.0) {
                int barChord = section.chords[static_cast<size_t>(
                    (phrase * 2 + static_cast<int>(beat) / theme.beatsPerBar) %
                    static_cast<int>(section.chords.size()))];
                int best = degree, bestDistance = 99;
                for (int tone : triad(barChord)) {
                    for (int octave = -14; octave <= 14; octave += 7) {
                        int candidate = tone + octave;
                        if (std::abs(candidate - degree) < bestDistance) {
                            bestDistance = std::abs(candidate - degree);
                            best = candidate;
                        }
                    }
                }
                degree = best;
            }
            if (last && i + 1 == lengths.size()) {
                // The section ends on the chord's root, held.
                degree = section.chords.back() % 7 < 4 ? 0 : 4;
            }
            if (!section.quote && length >= 1.0 && variationDice.chance(15)) {
                notes.push_back({start + beat, length / 2, degree});
                notes.push_back({start + beat + length / 2, length / 2, degree + 1});
            } else {
                notes.push_back({start + beat, length, degree});
            }
            beat += length;
        }
    }
    return notes;
}

void playDrums(ScoreSynth& s, Drums style, double t0, double beat, int beatsPerBar, int bar,
               int bars, int energy, Dice& dice) {
    const bool fill = bar == bars - 1 && energy > 0;
    auto hats = [&](int perBeat, float level) {
        for (int i = 0; i < beatsPerBar * perBeat; ++i) {
            float accent = i % perBeat == 0 ? 1.0f : 0.6f;
            s.drum(Drum::Hat, t0 + i * beat / perBeat, level * accent, 0.35f, 0.05f);
        }
    };
    switch (style) {
        case Drums::March:
            s.drum(Drum::Kick, t0, 0.8f, 0, 0.05f);
            s.drum(Drum::Kick, t0 + 2 * beat, 0.7f, 0, 0.05f);
            if (energy >= 1) {
                s.drum(Drum::Snare, t0 + beat, 0.45f, 0.1f, 0.2f);
                s.drum(Drum::Snare, t0 + 3 * beat, 0.5f, 0.1f, 0.2f);
                // The march's roll: a flam before the third beat.
                s.drum(Drum::Snare, t0 + 2.75 * beat, 0.2f, 0.1f, 0.1f);
            }
            if (energy >= 2) {
                hats(2, 0.12f);
            }
            if (fill) {
                for (int i = 0; i < 8; ++i) {
                    s.drum(Drum::Snare, t0 + 2 * beat + i * beat / 4, 0.18f + 0.04f * i, 0.1f,
                           0.2f);
                }
            }
            break;
        case Drums::Echo:
            s.drum(Drum::Tom, t0, 0.5f, -0.3f, 0.5f, 0.8);
            if (energy >= 1) {
                for (int i = 0; i < beatsPerBar * 2; ++i) {
                    s.drum(Drum::Shaker, t0 + i * beat / 2, i % 2 ? 0.08f : 0.12f, 0.4f, 0.3f);
                }
            }
            if (energy >= 2 && dice.chance(60)) {
                s.drum(Drum::Tom, t0 + (beatsPerBar - 1) * beat, 0.35f, 0.3f, 0.5f, 1.2);
            }
            break;
        case Drums::Dirge:
            if (bar % 2 == 0 || energy >= 2) {
                s.drum(Drum::Timpani, t0, 0.6f, 0, 0.4f, 1.0);
            }
            if (energy >= 2) {
                s.drum(Drum::Timpani, t0 + 2.5 * beat, 0.3f, 0, 0.4f, 1.0);
            }
            if (bar == 0) {
                s.drum(Drum::Gong, t0, 0.35f, 0.2f, 0.6f);
            }
            break;
        case Drums::Forge:
            for (int i = 0; i < beatsPerBar; ++i) {
                s.drum(Drum::Kick, t0 + i * beat, i == 0 ? 0.8f : 0.6f, 0, 0.05f);
            }
            if (energy >= 1) {
                // The hammers: one on the off-beat of two, a higher one on four, and a third
                // that comes and goes.
                s.drum(Drum::Anvil, t0 + 1.5 * beat, 0.3f, -0.5f, 0.3f, 1.0);
                s.drum(Drum::Anvil, t0 + 3 * beat, 0.35f, 0.5f, 0.3f, 1.26);
                if (dice.chance(40)) {
                    s.drum(Drum::Anvil, t0 + 3.5 * beat, 0.2f, 0.2f, 0.3f, 0.94);
                }
                s.drum(Drum::Snare, t0 + 3 * beat, 0.35f, 0, 0.15f, 0.8);
            }
            if (energy >= 2) {
                hats(4, 0.08f);
            }
            if (fill) {
                for (int i = 0; i < 4; ++i) {
                    s.drum(Drum::Tom, t0 + 2 * beat + i * beat / 2, 0.4f, -0.4f + 0.25f * i, 0.2f,
                           1.3 - 0.12 * i);
                }
            }
            break;
        case Drums::Chant:
            if (bar % 2 == 0) {
                s.drum(Drum::Timpani, t0, 0.35f, 0, 0.6f, 0.9);
            }
            if (energy >= 2) {
                for (int i = 0; i < beatsPerBar; ++i) {
                    s.drum(Drum::Shaker, t0 + i * beat + beat / 2, 0.07f, -0.4f, 0.4f);
                }
            }
            break;
        case Drums::Battle:
            s.drum(Drum::Kick, t0, 0.85f, 0, 0.05f);
            s.drum(Drum::Kick, t0 + 0.75 * beat, 0.5f, 0, 0.05f);
            s.drum(Drum::Kick, t0 + 2 * beat, 0.8f, 0, 0.05f);
            if (energy >= 1) {
                s.drum(Drum::Snare, t0 + beat, 0.55f, 0.05f, 0.2f);
                s.drum(Drum::Snare, t0 + 3 * beat, 0.6f, 0.05f, 0.2f);
            }
            if (energy >= 2) {
                hats(4, 0.09f);
                s.drum(Drum::Kick, t0 + 2.5 * beat, 0.5f, 0, 0.05f);
            }
            if (bar % 4 == 0) {
                s.drum(Drum::Timpani, t0, 0.5f, 0, 0.3f, 1.0);
            }
            if (fill) {
                for (int i = 0; i < 6; ++i) {
                    s.drum(Drum::Tom, t0 + 2.5 * beat + i * beat / 4, 0.45f, 0.5f - 0.2f * i, 0.2f,
                           1.4 - 0.1 * i);
                }
            }
            break;
        case Drums::Title:
            if (energy >= 1) {
                s.drum(Drum::Kick, t0, 0.6f, 0, 0.05f);
                s.drum(Drum::Kick, t0 + 2 * beat, 0.5f, 0, 0.05f);
            }
            if (energy >= 2) {
                s.drum(Drum::Snare, t0 + beat, 0.3f, 0.1f, 0.3f);
                s.drum(Drum::Snare, t0 + 3 * beat, 0.3f, 0.1f, 0.3f);
                hats(2, 0.08f);
            }
            break;
    }
}

double themeSeconds(const Theme& theme) {
    double bars = 0;
    for (const Section& section : theme.sections) {
        bars += section.bars;
    }
    return bars * theme.beatsPerBar * 60.0 / theme.bpm;
}

std::vector<float> renderTheme(const Theme& theme) {
    ScoreSynth s(themeSeconds(theme), true, theme.seed);
    const double beat = 60.0 / theme.bpm;
    const double barLength = beat * theme.beatsPerBar;
    Dice dice(theme.seed);
    std::map<char, uint32_t> motifSeeds;
    double t = 0;
    for (size_t index = 0; index < theme.sections.size(); ++index) {
        const Section& section = theme.sections[index];
        const int tonic = theme.tonic + section.transpose;
        // A section that comes back keeps its motif and varies it.
        if (!motifSeeds.count(section.label)) {
            motifSeeds[section.label] = dice.next();
        }
        Dice motifDice(motifSeeds[section.label]);
        Dice variationDice(theme.seed * 31u + static_cast<uint32_t>(index) * 7919u);
        for (int bar = 0; bar < section.bars; ++bar) {
            const double t0 = t + bar * barLength;
            const int chord = section.chords[static_cast<size_t>(bar) % section.chords.size()];
            const std::vector<int> tones = triad(chord);
            // The harmony: the chord held over the bar, low and wide.
            for (size_t i = 0; i < tones.size(); ++i) {
                float pan = -0.5f + 0.5f * static_cast<float>(i);
                s.note(theme.harmony, t0, barLength, pitchOf(theme.scale, tonic - 12, tones[i]),
                       section.energy == 0 ? 0.16f : 0.12f, pan, 0.5f);
            }
            // The bass.
            const int root = pitchOf(theme.scale, tonic - 24, chord);
            const int fifth = pitchOf(theme.scale, tonic - 24, chord + 4);
            switch (theme.drums) {
                case Drums::Forge:
                case Drums::Battle:
                    for (int i = 0; i < theme.beatsPerBar * 2; ++i) {
                        int pitch = i % 4 == 3 ? root + 12 : i % 8 == 6 ? fifth : root;
                        s.note(theme.bass, t0 + i * beat / 2, beat * 0.45, pitch, 0.42f, 0, 0.05f);
                    }
                    break;
                case Drums::Dirge:
                case Drums::Chant:
                    s.note(theme.bass, t0, barLength * 0.95, root, 0.4f, 0, 0.2f);
                    break;
                default:
                    s.note(theme.bass, t0, beat * 1.4, root, 0.45f, 0, 0.1f);
                    if (section.energy >= 1) {
                        s.note(theme.bass, t0 + 2 * beat, beat * 0.9, fifth, 0.38f, 0, 0.1f);
                    }
                    if (theme.beatsPerBar == 4 && section.energy >= 2) {
                        s.note(theme.bass, t0 + 3 * beat, beat * 0.45, root + 12, 0.32f, 0, 0.1f);
                        s.note(theme.bass, t0 + 3.5 * beat, beat * 0.45, fifth, 0.3f, 0, 0.1f);
                    }
                    break;
            }
            // The counter part: an arpeggio of the chord, or answers between the phrases.
            if (section.energy >= 2 || (section.energy >= 1 && theme.counter == Voice::Pluck)) {
                const int pattern[8] = {0, 1, 2, 3, 2, 1, 3, 2};
                const bool arpeggio = theme.counter == Voice::Pluck ||
                                      theme.counter == Voice::Lead ||
                                      theme.counter == Voice::Strings;
                if (arpeggio) {
                    for (int i = 0; i < theme.beatsPerBar * 2; ++i) {
                        int tone = pattern[i % 8];
                        int degree = tone == 3 ? tones[0] + 7 : tones[static_cast<size_t>(tone)];
                        s.note(theme.counter, t0 + i * beat / 2, beat * 0.45,
                               pitchOf(theme.scale, tonic, degree), 0.1f, i % 2 ? 0.45f : -0.45f,
                               0.45f);
                    }
                } else if (bar % 2 == 1) {
                    // Bells or flutes answer at the end of each phrase.
                    for (int i = 0; i < 3; ++i) {
                        int degree = tones[static_cast<size_t>(dice.below(3))] + 7;
                        s.note(theme.counter, t0 + (theme.beatsPerBar - 1.5 + i * 0.5) * beat,
                               beat * 0.5, pitchOf(theme.scale, tonic, degree), 0.12f, 0.5f, 0.6f);
                    }
                }
            }
            playDrums(s, theme.drums, t0, beat, theme.beatsPerBar, bar, section.bars,
                      section.energy, dice);
        }
        // The melody.
        if (section.energy >= 1) {
            for (const NoteEvent& n : composeMelody(theme, section, motifDice, variationDice)) {
                const double start = t + n.beat * beat;
                const int pitch = pitchOf(theme.scale, tonic, n.degree);
                s.note(theme.lead, start, n.beats * beat * 0.95, pitch, 0.3f, -0.1f, 0.4f);
                if (section.energy >= 3) {
                    s.note(theme.lead, start, n.beats * beat * 0.95, pitch - 12, 0.14f, 0.2f, 0.4f);
                }
            }
        }
        t += section.bars * barLength;
    }
    s.addReverb(theme.reverbSize, 0.35f, theme.reverbLevel);
    if (theme.echoBeats > 0) {
        s.addEcho(theme.echoBeats * beat, 0.45f, theme.echoLevel);
    }
    return s.finish(kMusicLoudness, kCeiling);
}

std::vector<Theme> themes() {
    // Common progressions, by scale degree (0 the tonic).
    const std::vector<int> minorA = {0, 5, 2, 6}, minorB = {3, 6, 0, 4}, minorC = {5, 3, 0, 4};
    const std::vector<int> minorD = {0, 3, 5, 4, 0, 6, 3, 4};
    return {
        // The keep: a march in D dorian, brass over strings, snare and flute.
        {"music/keep.ogg",
         62,
         kDorian,
         108,
         4,
         Voice::Brass,
         Voice::Flute,
         Voice::Strings,
         Voice::Bass,
         Drums::March,
         0.45f,
         0.25f,
         0,
         0,
         101,
         {{'I', 4, 0, {0, 3}},
          {'A', 16, 2, minorA},
          {'B', 16, 2, {3, 0, 6, 4}, 5},
          {'C', 8, 1, {5, 3, 0, 4}, 0, true},
          {'A', 16, 3, minorA},
          {'B', 8, 2, {3, 0, 6, 4}, 5},
          {'T', 4, 1, {3, 4}}}},
        // The caverns: an echoing lament in E minor, three to a bar, flute over a plucked harp.
        {"music/caverns.ogg",
         64,
         kAeolian,
         80,
         3,
         Voice::Flute,
         Voice::Pluck,
         Voice::Pad,
         Voice::Bass,
         Drums::Echo,
         0.8f,
         0.35f,
         1.5,
         0.35f,
         202,
         {{'I', 4, 0, {0, 5}},
          {'A', 16, 1, {0, 5, 3, 4}},
          {'B', 16, 2, {5, 3, 0, 6}, -2},
          {'C', 16, 1, {3, 4, 0, 0}, 3, true},
          {'A', 16, 2, {0, 5, 3, 4}},
          {'T', 4, 0, {5, 4}}}},
        // The crypt: a dirge in C harmonic minor, strings and bells over an organ and timpani.
        {"music/crypt.ogg",
         60,
         kHarmonicMinor,
         60,
         4,
         Voice::Strings,
         Voice::Bell,
         Voice::Organ,
         Voice::Bass,
         Drums::Dirge,
         0.9f,
         0.45f,
         0,
         0,
         303,
         {{'I', 2, 0, {0, 4}},
          {'A', 8, 1, {0, 3, 4, 0}},
          {'B', 8, 2, {5, 3, 4, 0}, 3},
          {'C', 8, 1, {3, 0, 4, 4}, -2, true},
          {'A', 8, 2, {0, 3, 4, 0}},
          {'B', 4, 2, {5, 3, 4, 4}, 3},
          {'T', 2, 0, {4, 4}}}},
        // The forge: hammering in G phrygian dominant, brass over a driving bass and anvils.
        {"music/forge.ogg",
         55,
         kPhrygianDominant,
         126,
         4,
         Voice::Brass,
         Voice::Lead,
         Voice::Pad,
         Voice::Bass,
         Drums::Forge,
         0.35f,
         0.2f,
         0,
         0,
         404,
         {{'I', 4, 1, {0, 1}},
          {'A', 16, 2, {0, 1, 0, 6}},
          {'B', 16, 2, {5, 6, 0, 1}, -5},
          {'C', 16, 1, {3, 1, 0, 0}, 2, true},
          {'A', 16, 3, {0, 1, 0, 6}},
          {'B', 12, 2, {5, 6, 0, 1}, -5},
          {'T', 4, 1, {1, 0}}}},
        // The sanctum: a chant in F, a choir over an organ, bells answering.
        {"music/sanctum.ogg",
         65,
         kIonian,
         70,
         4,
         Voice::Choir,
         Voice::Bell,
         Voice::Organ,
         Voice::Bass,
         Drums::Chant,
         1.0f,
         0.5f,
         0,
         0,
         505,
         {{'I', 2, 0, {0, 4}},
          {'A', 8, 1, {0, 3, 5, 4}},
          {'B', 8, 2, {5, 3, 0, 4}, 2},
          {'C', 8, 1, {3, 4, 5, 4}, -3, true},
          {'A', 8, 2, {0, 3, 5, 4}},
          {'B', 8, 2, {5, 3, 0, 4}, 2},
          {'T', 4, 0, {3, 4}}}},
        // The floors' bosses: B harmonic minor at a gallop, brass and a string ostinato.
        {"music/boss.ogg",
         59,
         kHarmonicMinor,
         144,
         4,
         Voice::Brass,
         Voice::Strings,
         Voice::Strings,
         Voice::Bass,
         Drums::Battle,
         0.4f,
         0.22f,
         0,
         0,
         606,
         {{'I', 4, 1, {0, 0, 5, 4}},
          {'A', 16, 2, minorD},
          {'B', 16, 3, minorB, 3},
          {'C', 12, 2, minorC, -2},
          {'A', 12, 3, minorD},
          {'T', 4, 2, {5, 4}}}},
        // The last boss: C sharp minor, faster, a choir and an organ join the brass.
        {"music/final_boss.ogg",
         61,
         kHarmonicMinor,
         152,
         4,
         Voice::Choir,
         Voice::Lead,
         Voice::Organ,
         Voice::Bass,
         Drums::Battle,
         0.7f,
         0.3f,
         0,
         0,
         707,
         {{'I', 4, 1, {0, 1, 0, 4}},
          {'A', 16, 2, {0, 5, 1, 4}},
          {'B', 16, 3, {3, 0, 5, 4}, 1},
          {'C', 16, 2, {1, 5, 0, 4}, -3, true},
          {'A', 16, 3, {0, 5, 1, 4}},
          {'T', 4, 2, {1, 4}}}},
        // The menus: the title's motif in A minor, a flute over a harp.
        {"music/menu.ogg",
         69,
         kAeolian,
         90,
         4,
         Voice::Flute,
         Voice::Pluck,
         Voice::Pad,
         Voice::Bass,
         Drums::Title,
         0.6f,
         0.3f,
         0.75,
         0.2f,
         808,
         {{'I', 4, 0, {0, 5, 2, 6}},
          {'A', 16, 1, {0, 5, 2, 6}, 0, true},
          {'B', 16, 2, {5, 6, 4, 0}},
          {'A', 16, 2, {0, 5, 2, 6}, 0, true},
          {'T', 4, 1, {3, 4}}}},
    };
}

// The short pieces, written note by note.
std::vector<float> renderVictory() {
    ScoreSynth s(7.5, false, 909);
    const double beat = 60.0 / 112;
    // A fanfare in C: rising brass, then the tonic chord held over a timpani roll and bells.
    const int line[] = {60, 64, 67, 72, 67, 72, 76, 79};
    const double at[] = {0, 0.5, 1, 1.5, 2.25, 2.5, 3, 3.5};
    const double length[] = {0.5, 0.5, 0.5, 0.75, 0.25, 0.5, 0.5, 4};
    for (int i = 0; i < 8; ++i) {
        s.note(Voice::Brass, at[i] * beat, length[i] * beat, line[i], 0.35f, -0.15f, 0.4f);
        s.note(Voice::Brass, at[i] * beat, length[i] * beat, line[i] - 12, 0.2f, 0.15f, 0.4f);
    }
    for (int tone : {48, 55, 64, 67, 72}) {
        s.note(Voice::Strings, 3.5 * beat, 4 * beat, tone, 0.12f, (tone % 3 - 1) * 0.4f, 0.5f);
    }
    for (int i = 0; i < 16; ++i) {
        s.drum(Drum::Timpani, 3.5 * beat + i * beat / 8, 0.15f + 0.02f * i, 0, 0.3f);
    }
    s.drum(Drum::Timpani, 7.5 * beat, 0.7f, 0, 0.4f);
    for (int i = 0; i < 4; ++i) {
        s.note(Voice::Bell, (3.5 + i * 0.5) * beat, beat, 84 + (i % 2) * 7, 0.12f, 0.4f - 0.25f * i,
               0.7f);
    }
    s.addReverb(0.6f, 0.3f, 0.3f);
    return s.finish(kMusicLoudness, kCeiling);
}

std::vector<float> renderDeath() {
    ScoreSynth s(4.5, false, 1010);
    // A falling line in D minor over a low gong, ending on a dark chord.
    const int line[] = {74, 72, 70, 69, 65, 62};
    for (int i = 0; i < 6; ++i) {
        s.note(Voice::Strings, i * 0.28, i == 5 ? 2.2 : 0.3, line[i], 0.3f, -0.1f, 0.5f);
    }
    for (int tone : {38, 50, 53, 57}) {
        s.note(Voice::Strings, 1.4, 2.3, tone, 0.14f, 0.2f, 0.6f);
    }
    s.drum(Drum::Gong, 1.4, 0.6f, 0, 0.5f);
    s.drum(Drum::Timpani, 0.0, 0.5f, 0, 0.4f, 0.8);
    s.note(Voice::Bell, 1.4, 1.5, 50, 0.15f, 0.3f, 0.6f);
    s.addReverb(0.8f, 0.4f, 0.35f);
    return s.finish(kMusicLoudness, kCeiling);
}

// The floors' ambient layers: forty-second loops that lie quietly under the music.
std::vector<float> renderAmbience(const std::string& floor, uint32_t seed) {
    constexpr double kLength = 40.0;
    ScoreSynth s(kLength, true, seed);
    Dice dice(seed);
    if (floor == "keep") {
        // Wind through the arrow slits, rising and falling, with gusts.
        s.breath(0, kLength, 180, 700, 0.5f, -0.4f, 9.0, 0.3f);
        s.breath(3, kLength, 300, 1400, 0.35f, 0.5f, 6.5, 0.3f);
        for (int i = 0; i < 5; ++i) {
            s.breath(i * 8.0 + dice.below(3), 3.5, 600, 2500, 0.3f, dice.below(3) - 1.0f, 3.5,
                     0.5f);
        }
        s.addReverb(0.4f, 0.5f, 0.2f);
    } else if (floor == "cavern") {
        // Water dripping into pools, a far trickle and the cave's echo.
        s.breath(0, kLength, 900, 2400, 0.18f, 0.3f, 11.0, 0.2f);
        s.breath(0, kLength, 60, 160, 0.4f, 0, 17.0, 0.1f);
        for (int i = 0; i < 34; ++i) {
            double at = i * (kLength / 34) + dice.below(800) / 1000.0;
            s.note(Voice::Bell, at, 0.05, 84 + dice.below(14), 0.18f,
                   (dice.below(200) - 100) / 100.0f, 0.8f);
        }
        s.addEcho(0.43, 0.5f, 0.4f);
        s.addReverb(0.85f, 0.4f, 0.4f);
    } else if (floor == "crypt") {
        // A low drone in the tombs, a cold draught and a bell far off.
        s.note(Voice::Organ, 0, kLength, 36, 0.3f, -0.2f, 0.4f);
        s.note(Voice::Organ, 0, kLength, 43, 0.18f, 0.2f, 0.4f);
        s.breath(0, kLength, 250, 900, 0.25f, 0.4f, 13.0, 0.5f);
        for (int i = 0; i < 4; ++i) {
            s.note(Voice::Bell, 4 + i * 10.0, 2.0, 48 + (i % 2) * 3, 0.2f, -0.5f, 0.9f);
        }
        s.addReverb(0.95f, 0.3f, 0.4f);
    } else if (floor == "forge") {
        // The bellows breathing every few seconds, a rumble of fires and hammers far off.
        s.breath(0, kLength, 50, 140, 0.45f, 0, 7.0, 0.1f);
        for (int i = 0; i < 13; ++i) {
            s.breath(i * (kLength / 13), 2.6, 150, 600, 0.5f, -0.3f, 2.6, 0.3f);
        }
        for (int i = 0; i < 10; ++i) {
            double at = i * 4.0 + dice.below(1500) / 1000.0;
            s.drum(Drum::Anvil, at, 0.12f, 0.6f, 0.8f, 0.8 + dice.below(40) / 100.0);
        }
        s.addReverb(0.6f, 0.5f, 0.35f);
    } else {
        // A low choir holding long chords, and a bell now and then.
        const int chords[4][3] = {{53, 57, 60}, {50, 57, 62}, {48, 55, 60}, {53, 58, 62}};
        for (int c = 0; c < 4; ++c) {
            for (int tone : chords[c]) {
                s.note(Voice::Choir, c * 10.0, 10.5, tone - 12, 0.12f, (tone % 3 - 1) * 0.5f, 0.7f);
            }
            s.note(Voice::Bell, c * 10.0 + 6, 1.0, 77 + c * 2, 0.08f, 0.4f, 0.9f);
        }
        s.addReverb(1.0f, 0.3f, 0.5f);
    }
    return s.finish(kAmbienceLoudness, kCeiling);
}

struct Floor {
    const char* look;  // the rooms' tile set
    const char* theme;
    const char* ambience;
    const char* bossTheme;
    std::vector<const char*> bossRooms;
};

const std::vector<Floor>& floors() {
    static const std::vector<Floor> list = {
        {"keep", "music/keep.ogg", "music/ambience_keep.ogg", "music/boss.ogg", {"gatehouse"}},
        {"cavern", "music/caverns.ogg", "music/ambience_caverns.ogg", "music/boss.ogg", {"warren"}},
        {"crypt", "music/crypt.ogg", "music/ambience_crypt.ogg", "music/boss.ogg", {"throne_room"}},
        {"forge", "music/forge.ogg", "music/ambience_forge.ogg", "music/boss.ogg", {"forge_heart"}},
        {"sanctum",
         "music/sanctum.ogg",
         "music/ambience_sanctum.ogg",
         "music/final_boss.ogg",
         {"high_altar"}},
    };
    return list;
}

// The score of the dungeon: which track plays where.
std::string scoreDocument(const DungeonPlan& plan) {
    JsonWriter json;
    json.beginObject();
    json.string("menu", "music/menu.ogg");
    json.string("victory", "music/victory.ogg");
    json.string("death", "music/death.ogg");
    json.beginArray("floors");
    for (const Floor& floor : floors()) {
        json.beginObject();
        json.string("theme", floor.theme);
        json.string("ambience", floor.ambience);
        json.string("boss", floor.bossTheme);
        json.beginArray("rooms");
        for (const RoomFile& room : plan.rooms) {
            if (room.look == floor.look) {
                json.string({}, room.name);
            }
        }
        json.endArray();
        json.beginArray("boss_rooms");
        for (const char* room : floor.bossRooms) {
            json.string({}, room);
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.text();
}

}  // namespace

bool writeMusic(ResourceWriter& writer, const std::string& roomsFolder) {
    DungeonPlan plan;
    std::vector<RoomProblem> problems;
    if (!DungeonPlan::load(roomsFolder, plan, problems)) {
        return false;
    }
    struct Job {
        std::string file;
        std::function<std::vector<float>()> render;
    };
    std::vector<Job> jobs;
    for (const Theme& theme : themes()) {
        jobs.push_back({theme.file, [theme] { return renderTheme(theme); }});
    }
    jobs.push_back({"music/victory.ogg", renderVictory});
    jobs.push_back({"music/death.ogg", renderDeath});
    uint32_t seed = 1100;
    for (const Floor& floor : floors()) {
        std::string look = floor.look;
        uint32_t s = seed++;
        jobs.push_back({floor.ambience, [look, s] { return renderAmbience(look, s); }});
    }
    // The tracks are independent: a few are rendered and written at once, each taking the next
    // job left. The files are the same whatever the order.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            std::vector<float> samples = jobs[i].render();
            writer.writeOgg(jobs[i].file, 2, samples, kQuality);
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    writer.writeText("music/dungeon0.json", scoreDocument(plan));
    return true;
}
