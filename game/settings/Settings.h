#pragma once

#include <cstdint>
#include <optional>

// The player's settings: every preference the game keeps in its preferences file, by the name
// the file stores it under, with its kind and its default. A preference is added here, given its
// row on the preferences page (PreferencesState) and read where it applies.

// A preference held as true or false (a boolean data value).
struct BooleanPreference {
    const char* name;
    bool defaultValue;
};

// A preference held as a whole number from `minimum` to `maximum` in steps of `step` (an int32
// data value). A stored value that is not a number reads as the default; one off the steps or
// out of range reads as the nearest step below within range.
struct LevelPreference {
    const char* name;
    int32_t minimum;
    int32_t maximum;
    int32_t step;
    int32_t defaultValue;
};

namespace Settings {

inline constexpr BooleanPreference FULLSCREEN = {"fullscreen", false};
// The sound effects and the music on or off, beside their volumes.
inline constexpr BooleanPreference PLAY_SOUND = {"play_sound", true};
inline constexpr BooleanPreference PLAY_MUSIC = {"play_music", true};
// The instructions were shown once before a game.
inline constexpr BooleanPreference SEEN_INSTRUCTIONS = {"seen_instructions", false};
// The run's timer while playing, and the best run's ghost racing along.
inline constexpr BooleanPreference SHOW_TIMER = {"show_timer", false};
inline constexpr BooleanPreference SHOW_GHOST = {"show_ghost", true};
inline constexpr BooleanPreference BOOLEANS[] = {FULLSCREEN,        PLAY_SOUND, PLAY_MUSIC,
                                                 SEEN_INSTRUCTIONS, SHOW_TIMER, SHOW_GHOST};

// The volume of the sound effects and of the music, in %, applied by the mixer.
inline constexpr LevelPreference SOUND_VOLUME = {"sound_volume", 0, 100, 10, 100};
inline constexpr LevelPreference MUSIC_VOLUME = {"music_volume", 0, 100, 10, 100};
// An assist: the game runs at this % of its speed (the run loop's speed factor; the steps and
// replays are unchanged).
inline constexpr LevelPreference GAME_SPEED = {"game_speed", 50, 100, 10, 100};
inline constexpr LevelPreference LEVELS[] = {SOUND_VOLUME, MUSIC_VOLUME, GAME_SPEED};

// "smoothing" (a string): multisampling of the window, chosen when the window is made. "auto"
// (the default) has it only with a graphics card: a software renderer pays dearly for it.
enum class Smoothing { AUTO, ON, OFF };
inline constexpr const char* SMOOTHING = "smoothing";
// "auto", "on", "off".
const char* smoothingName(Smoothing smoothing);
// Whether a window made for `smoothing` is multisampled; auto asks whether the renderer is
// accelerated (`rendererAccelerated`, nothing when that cannot be told: then it is).
bool wantsMultisampling(Smoothing smoothing, std::optional<bool> rendererAccelerated);

// "look" (a string): "figures" (the default) draws the creatures as painted figures in rooms
// with things in them; "classic" draws them as discs on bare tiles (ViewLook, ViewLooks).
inline constexpr const char* LOOK = "look";

// The control bindings, the input map as one data value.
inline constexpr const char* INPUT_MAP = "input_map";

}  // namespace Settings
