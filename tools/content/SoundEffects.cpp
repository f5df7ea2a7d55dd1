/*
 * Renders a table of sound recipes to Ogg files and writes a JSON list that maps each sound's name
 * to its file. A recipe holds a length, a peak and a function that adds voices to a synthesiser;
 * the writer makes a fresh synthesiser for each one, runs the function, then levels and stores the
 * result. The name list comes from the same table, so the two cannot disagree. Position in the
 * table matters, because it decides the seed of a sound's noise.
 */
#include "tools/content/SoundEffects.h"

#include <cmath>
#include <functional>
#include <map>

#include "tools/content/JsonWriter.h"
#include "tools/content/SoundSynth.h"

namespace {

using Wave = SoundSynth::Wave;

// Equal temperament from A4 (MIDI 69) at 440 Hz: 12 steps double the frequency, so 81 gives 880 Hz
// and 57 gives 220 Hz. Dividing by 12.0 rather than 12 keeps the fraction for notes between
// octaves.
double note(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The name becomes both the file name and the JSON key, so it must be unique. Voices with a stated
// length end at or before `seconds`, so a longer voice needs a longer recipe. Levels inside `play`
// only set the balance between voices, because finishing scales the whole sound to `peak`.
struct Recipe {
    const char* name;
    double seconds;
    float peak;
    std::function<void(SoundSynth&)> play;
};

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. Add new recipes at the end: one inserted higher up shifts the seed of all those below it
// and changes their noise.
const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> list = {
        // Menus: short, clean blips.
        {"menu_ok", 0.22, 0.45f,
         [](SoundSynth& s) {
             // Two notes a fifth apart, rising. The second starts at 0.07 s, 10 ms before the
             // first ends, so there is no gap between them.
             s.tone(0.0, 0.08, note(76), note(76), Wave::Square, 0.5f, 0.002, 0.05);
             s.tone(0.07, 0.15, note(83), note(83), Wave::Square, 0.5f, 0.002, 0.06);
         }},
        {"menu_back", 0.22, 0.55f,
         [](SoundSynth& s) {
             s.tone(0.0, 0.08, note(79), note(79), Wave::Triangle, 0.6f, 0.002, 0.05);
             // Falls where the confirming blip rises, and sags two semitones further as it fades.
             s.tone(0.07, 0.15, note(72), note(70), Wave::Triangle, 0.6f, 0.002, 0.06);
         }},
        {"menu_select", 0.07, 0.45f,
         [](SoundSynth& s) {
             s.tone(0.0, 0.07, note(88), note(86), Wave::Sine, 0.8f, 0.001, 0.025);
         }},
        {"pause", 0.6, 0.5f,
         [](SoundSynth& s) {
             s.bell(0.0, note(81), 0.6f, 0.12);
             s.bell(0.12, note(76), 0.6f, 0.15);
         }},
        {"level_complete", 1.9, 0.7f,
         [](SoundSynth& s) {
             // The notes and their start times are parallel arrays, and the loop's 7 must match
             // the length of both.
             const int melody[] = {60, 64, 67, 72, 67, 72, 76};
             const double at[] = {0.0, 0.12, 0.24, 0.36, 0.6, 0.72, 0.84};
             for (int i = 0; i < 7; ++i) {
                 // The last note is held: it starts at 0.84 s and lasts 1.0 s, ending at 1.84 s
                 // within the 1.9 s buffer.
                 double length = i == 6 ? 1.0 : 0.2;
                 s.tone(at[i], length, note(melody[i]), note(melody[i]), Wave::Square, 0.35f, 0.005,
                        i == 6 ? 0.5 : 0.12);
                 // The same tune 12 semitones down, at half the frequency, to give the square wave
                 // some body.
                 s.tone(at[i], length, note(melody[i] - 12), note(melody[i] - 12), Wave::Triangle,
                        0.3f, 0.005, i == 6 ? 0.5 : 0.12);
             }
             s.bell(0.84, note(88), 0.25f, 0.4);
         }},
        // Player attacks.
        {"sword_swing", 0.3, 0.7f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.3, 600, 3200, 3.0, 1.0f, 0.08, 0.07);
             s.filteredNoise(0.02, 0.2, 1500, 5000, 6.0, 0.4f, 0.06, 0.05);
         }},
        {"knife", 0.14, 0.6f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.14, 2500, 7000, 5.0, 1.0f, 0.03, 0.03);
             s.tone(0.02, 0.1, note(100), note(96), Wave::Sine, 0.15f, 0.002, 0.03);
         }},
        {"duelist_sword", 0.45, 0.65f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.22, 900, 4500, 4.0, 1.0f, 0.05, 0.05);
             s.tone(0.08, 0.37, note(93), note(93), Wave::Sine, 0.2f, 0.002, 0.09);
             // A partial at 2.41 times the main tone, about 4242 Hz over 1760 Hz. The ratio is not
             // a whole number, so the ear hears ringing metal rather than a richer note.
             s.tone(0.08, 0.37, note(93) * 2.41, note(93) * 2.41, Wave::Sine, 0.1f, 0.002, 0.06);
         }},
        {"player_shoot", 0.3, 0.65f,
         [](SoundSynth& s) {
             s.pluck(0.0, 0.3, note(55), 0.8f, 0.996);
             s.filteredNoise(0.0, 0.08, 3000, 1200, 2.0, 0.5f, 0.002, 0.02);
         }},
        {"sneak", 0.5, 0.4f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.5, 1800, 500, 1.5, 1.0f, 0.15, 0.2);
             s.tone(0.0, 0.5, note(64), note(57), Wave::Sine, 0.2f, 0.15, 0.25);
         }},
        {"ranger_lock", 0.25, 0.45f,
         [](SoundSynth& s) {
             // An attack of half a millisecond and a decay of 6 ms turn the noise into a click
             // ahead of the two beeps.
             s.filteredNoise(0.0, 0.02, 4000, 4000, 2.0, 0.8f, 0.0005, 0.006);
             s.tone(0.03, 0.1, note(86), note(86), Wave::Square, 0.35f, 0.002, 0.05);
             s.tone(0.12, 0.13, note(93), note(93), Wave::Square, 0.35f, 0.002, 0.06);
         }},
        {"dash", 0.35, 0.65f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.35, 400, 6000, 4.0, 1.0f, 0.03, 0.12);
             // Three octaves up, from about 131 to 1047 Hz. The glide is exponential, so it climbs
             // at an even musical pace.
             s.tone(0.0, 0.3, note(48), note(84), Wave::Triangle, 0.25f, 0.01, 0.1);
         }},
        // Player reactions.
        {"player_hit", 0.3, 0.75f,
         [](SoundSynth& s) {
             // Body blows give their pitch in plain hertz, since they are heard as a thump rather
             // than a note.
             s.tone(0.0, 0.25, 180, 70, Wave::Sine, 1.0f, 0.002, 0.08);
             s.filteredNoise(0.0, 0.12, 1200, 300, 1.5, 0.8f, 0.001, 0.04);
             s.tone(0.02, 0.2, note(52), note(47), Wave::Square, 0.2f, 0.005, 0.06);
         }},
        {"player_block", 0.4, 0.65f,
         [](SoundSynth& s) {
             // Uneven ratios make the clang of struck metal. Dividing the level by the ratio
             // quietens the higher partials, from 0.5 at 620 Hz to about 0.16 at 1990 Hz.
             for (double ratio : {1.0, 1.47, 2.09, 2.56, 3.21}) {
                 s.tone(0.0, 0.4, 620 * ratio, 600 * ratio, Wave::Sine,
                        static_cast<float>(0.5 / ratio), 0.001, 0.07);
             }
             s.filteredNoise(0.0, 0.05, 3500, 2000, 2.0, 0.6f, 0.0005, 0.01);
         }},
        {"player_death", 1.3, 0.7f,
         [](SoundSynth& s) {
             const int fall[] = {67, 63, 60, 55};
             for (int i = 0; i < 4; ++i) {
                 // Each note droops by 3 percent, about half a semitone. Starts are 0.18 s apart
                 // and notes last 0.3 s, so neighbours overlap.
                 s.tone(i * 0.18, 0.3, note(fall[i]), note(fall[i]) * 0.97, Wave::Square, 0.35f,
                        0.005, 0.15);
             }
             // Lands on the beat after the four notes (4 * 0.18 = 0.72 s) and slides down an
             // octave until the buffer ends at 1.3 s.
             s.tone(0.72, 0.58, note(48), note(36), Wave::Triangle, 0.6f, 0.01, 0.3);
             s.filteredNoise(0.7, 0.6, 900, 200, 1.2, 0.4f, 0.02, 0.25);
         }},
        {"player_healed", 0.6, 0.55f,
         [](SoundSynth& s) {
             const int up[] = {72, 76, 79, 84};
             for (int i = 0; i < 4; ++i) {
                 s.tone(i * 0.07, 0.3, note(up[i]), note(up[i]), Wave::Sine, 0.5f, 0.003, 0.12);
                 // A quiet octave above each note adds sparkle, and its shorter decay lets it fade
                 // first.
                 s.tone(i * 0.07, 0.3, note(up[i] + 12), note(up[i] + 12), Wave::Sine, 0.15f, 0.003,
                        0.08);
             }
         }},
        {"got_key", 0.8, 0.6f,
         [](SoundSynth& s) {
             s.bell(0.0, note(84), 0.6f, 0.2);
             s.bell(0.1, note(91), 0.6f, 0.3);
         }},
        {"player_rank_up", 1.5, 0.7f,
         [](SoundSynth& s) {
             const int up[] = {60, 64, 67, 72, 76, 79, 84};
             for (int i = 0; i < 7; ++i) {
                 // Later notes are shorter, so the run piles up into a chord that ends nearly
                 // together: the first note stops at 0.9 s, the last at 0.48 + 0.54 = 1.02 s.
                 s.tone(i * 0.08, 0.9 - i * 0.06, note(up[i]), note(up[i]), Wave::Square, 0.22f,
                        0.004, 0.25);
             }
             for (int i = 0; i < 6; ++i) {
                 // The remainder repeats a falling pattern of three bells: 96, 91, 86, then the
                 // same again.
                 s.bell(0.55 + i * 0.07, note(96 - (i % 3) * 5), 0.12f, 0.15);
             }
             s.tone(0.56, 0.9, note(48), note(48), Wave::Triangle, 0.4f, 0.01, 0.4);
         }},
        // Enemies.
        {"enemy_sword", 0.35, 0.6f,
         [](SoundSynth& s) { s.filteredNoise(0.0, 0.35, 350, 1800, 3.0, 1.0f, 0.1, 0.08); }},
        {"boss_sword", 0.8, 0.8f,
         [](SoundSynth& s) {
             // The 0.25 s attack makes the swing build slowly, which sets its weight apart from
             // the ordinary enemy's 0.1 s.
             s.filteredNoise(0.0, 0.7, 150, 1400, 2.5, 1.0f, 0.25, 0.15);
             s.tone(0.0, 0.8, 55, 41, Wave::Saw, 0.25f, 0.2, 0.25);
         }},
        {"shoot", 0.25, 0.55f,
         [](SoundSynth& s) {
             s.pluck(0.0, 0.25, note(45), 0.8f, 0.993);
             s.filteredNoise(0.0, 0.06, 1800, 700, 2.0, 0.4f, 0.002, 0.02);
         }},
        {"enemy_hit", 0.25, 0.7f,
         [](SoundSynth& s) {
             s.tone(0.0, 0.18, 140, 60, Wave::Sine, 1.0f, 0.001, 0.06);
             s.filteredNoise(0.0, 0.15, 2200, 600, 1.2, 0.9f, 0.001, 0.035);
         }},
        {"enemy_block", 0.3, 0.6f,
         [](SoundSynth& s) {
             // Fewer partials, at about half the pitch of the player's block, so the two can be
             // told apart by ear.
             for (double ratio : {1.0, 1.83, 2.71}) {
                 s.tone(0.0, 0.3, 300 * ratio, 290 * ratio, Wave::Triangle,
                        static_cast<float>(0.5 / ratio), 0.001, 0.05);
             }
             s.filteredNoise(0.0, 0.04, 1500, 900, 2.0, 0.6f, 0.0005, 0.012);
         }},
        {"enemy_death", 0.8, 0.7f,
         [](SoundSynth& s) {
             s.tone(0.0, 0.5, 220, 55, Wave::Saw, 0.5f, 0.005, 0.18);
             s.filteredNoise(0.05, 0.75, 2500, 300, 1.0, 0.8f, 0.01, 0.2);
         }},
        {"plunk", 0.15, 0.55f,
         [](SoundSynth& s) {
             s.tone(0.0, 0.15, 700, 240, Wave::Sine, 1.0f, 0.001, 0.035);
             s.filteredNoise(0.0, 0.02, 2000, 2000, 2.0, 0.3f, 0.0005, 0.005);
         }},
        {"door_unlocked", 1.0, 0.65f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.5, 6000, 2500, 1.0, 0.7f, 0.001, 0.08);
             const int pings[] = {96, 100, 91, 103, 98, 94, 105, 89};
             for (int i = 0; i < 8; ++i) {
                 // The pings start 45 ms apart but last 0.5 s each, so they overlap; their pitches
                 // jump up and down to sound like scattering pieces. The last starts at 0.325 s.
                 s.tone(0.01 + i * 0.045, 0.5, note(pings[i]), note(pings[i]), Wave::Sine, 0.25f,
                        0.001, 0.08);
             }
             s.bell(0.05, note(79), 0.3f, 0.3);
         }},
        // The boss lowers its guard: a bright rising call, unlike any hit or block.
        {"boss_vulnerable", 0.7, 0.6f,
         [](SoundSynth& s) {
             const int call[] = {79, 86, 91};
             for (int i = 0; i < 3; ++i) {
                 s.tone(i * 0.09, 0.25, note(call[i]), note(call[i]), Wave::Triangle, 0.45f, 0.003,
                        0.1);
             }
             // Falls on the fourth step of the call (3 * 0.09 = 0.27 s), a fifth above its last
             // note.
             s.bell(0.27, note(98), 0.35f, 0.3);
         }},
        // The later enemies: appended, so every older sound keeps its seed.
        // Charger: a hoof-like stamp and a rising roar as it sets off; a dull thud and a
        // wobbling daze when it meets a wall.
        {"charger_rush", 0.6, 0.75f,
         [](SoundSynth& s) {
             s.tone(0.0, 0.12, 110, 55, Wave::Sine, 1.0f, 0.001, 0.05);
             s.filteredNoise(0.05, 0.55, 250, 1600, 2.0, 0.9f, 0.12, 0.15);
             // The roar climbs an octave while the stamp before it drops one, and it starts before
             // the stamp has ended.
             s.tone(0.05, 0.5, 70, 140, Wave::Saw, 0.3f, 0.1, 0.15);
         }},
        {"charger_stunned", 0.9, 0.75f,
         [](SoundSynth& s) {
             s.tone(0.0, 0.2, 90, 40, Wave::Sine, 1.0f, 0.001, 0.08);
             s.filteredNoise(0.0, 0.1, 900, 200, 1.5, 0.8f, 0.001, 0.04);
             s.vibratoTone(0.12, 0.75, note(76), Wave::Triangle, 0.25f, 0.02, 0.3, 0.04, 7.0);
             // The two tones wobble at 7 and 5.5 cycles a second, so they drift out of step and
             // back in about 0.67 s, which gives the dizzy effect.
             s.vibratoTone(0.12, 0.75, note(83), Wave::Triangle, 0.15f, 0.02, 0.3, 0.04, 5.5);
         }},
        // Shieldbearer: a heavy, short chop; a blow on the shield rings low and wooden.
        {"shield_swing", 0.3, 0.65f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.28, 250, 1100, 3.5, 1.0f, 0.06, 0.06);
             s.tone(0.0, 0.2, 160, 110, Wave::Triangle, 0.3f, 0.02, 0.06);
         }},
        {"shield_block", 0.35, 0.65f,
         [](SoundSynth& s) {
             for (double ratio : {1.0, 1.59, 2.14}) {
                 // Square waves on a low base of 180 Hz keep this block duller than the sword
                 // blocks, which start at 300 and 620 Hz.
                 s.tone(0.0, 0.35, 180 * ratio, 170 * ratio, Wave::Square,
                        static_cast<float>(0.35 / ratio), 0.001, 0.06);
             }
             s.filteredNoise(0.0, 0.06, 700, 400, 2.0, 0.8f, 0.0005, 0.02);
         }},
        // Sentry: a dry mechanical click and a bright zip.
        {"sentry_shot", 0.22, 0.55f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.015, 5000, 5000, 3.0, 0.9f, 0.0005, 0.004);
             s.tone(0.01, 0.18, note(91), note(79), Wave::Square, 0.3f, 0.002, 0.05);
         }},
        // The Bulwark: a slow, iron sweep over a low growl.
        {"bulwark_swing", 0.9, 0.8f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 0.8, 120, 900, 3.0, 1.0f, 0.3, 0.2);
             s.tone(0.0, 0.9, 49, 37, Wave::Square, 0.2f, 0.25, 0.3);
             // The bell strikes at 0.55 s, well after the sweep's 0.3 s attack has peaked, so it
             // marks the end of the swing.
             s.bell(0.55, note(50), 0.25f, 0.3);
         }},
        // The Gyre: four clicks at once over a hum; cooling down, a falling hiss and a chime.
        {"gyre_volley", 0.25, 0.55f,
         [](SoundSynth& s) {
             s.tone(0.0, 0.2, note(69), note(64), Wave::Saw, 0.3f, 0.002, 0.06);
             // Both tones fall five semitones over the same time, so they stay a fifth apart all
             // the way down.
             s.tone(0.0, 0.2, note(76), note(71), Wave::Square, 0.2f, 0.002, 0.05);
             s.filteredNoise(0.0, 0.03, 3500, 2500, 2.5, 0.6f, 0.0005, 0.01);
         }},
        {"gyre_overheat", 1.4, 0.7f,
         [](SoundSynth& s) {
             s.filteredNoise(0.0, 1.2, 6000, 400, 1.0, 0.8f, 0.01, 0.5);
             s.tone(0.0, 1.0, note(81), note(57), Wave::Sine, 0.3f, 0.01, 0.4);
             // Starts 0.1 s before the falling tone ends and rings into the last 0.4 s of the
             // buffer.
             s.bell(0.9, note(88), 0.3f, 0.4);
         }},
    };
    return list;
}

}  // namespace

// Names come in table order. They are copied once, on the first call, and later calls return the
// same list.
const std::vector<std::string>& soundEffectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Recipe& recipe : recipes()) {
            list.push_back(recipe.name);
        }
        return list;
    }();
    return names;
}

// The effects' peaks are set by each recipe, then all brought down by this much (about 3 dB), so
// an effect over the music (whose peaks stay under -3 dBFS) seldom reaches the mixer's limiter.
constexpr float kHeadroom = 0.7f;

void writeSoundEffects(ResourceWriter& writer) {
    JsonWriter list;
    list.beginObject();
    // Seeds count up from 1 in table order, and a recipe uses one up even if it has no noise, so
    // the same table renders the same sounds on each run.
    uint32_t seed = 1;
    for (const Recipe& recipe : recipes()) {
        // A new synthesiser for each recipe starts with an empty buffer, so no voice leaks from
        // one sound into the next.
        SoundSynth synth(recipe.seconds, seed++);
        recipe.play(synth);
        std::string file = std::string("sounds/") + recipe.name + ".ogg";
        // Finishing must come after `play`, since it scales what has been added so far. A recipe
        // peak of 0.8 is written at 0.8 * 0.7 = 0.56.
        writer.writeOgg(file, 1, synth.finish(recipe.peak * kHeadroom), 0.4f);
        list.string(recipe.name, file);
    }
    list.endObject();
    // Written last, once the loop has added an entry for each sound.
    writer.writeText("sounds.json", list.text());
}
