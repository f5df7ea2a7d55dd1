#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "audio/PCMAudio.h"
#include "framework/math/Vector2f.h"

// The process-wide mixer: up to 96 sound effects at once, optionally placed in the world around
// a listener, and one music track streamed through a three-second ring buffer, mixed into a
// 44100 Hz stereo 16-bit output stream. mixSamples can also be called directly, with the output
// stopped, to render the mix into a buffer (the WAV export does this).
//
// mixSamples runs on the audio thread; everything else runs on the main thread. A voice is
// handed over by its `active` flag alone (release store on the main thread, acquire load on the
// audio thread); gains, music flags and the playhead are relaxed atomics.
namespace AudioManager {

constexpr int VOICE_COUNT = 96;
constexpr uint32_t OUTPUT_SAMPLE_RATE = 44100;
constexpr size_t MUSIC_CHUNK_FRAMES = 44100;
constexpr size_t MUSIC_RING_FRAMES = 3 * MUSIC_CHUNK_FRAMES;
constexpr int32_t FULL_VOLUME = 16384;

// What the mixer needs from the game session: its boolean preferences ("play_sound",
// "play_music") and sounds loaded through its resource manager (resource type "vorbis").
struct Host {
    std::function<bool(const char* preferenceName)> preferenceIsTrue;
    std::function<PCMAudio*(const std::string& resourceName)> referenceSound;
};

// Reads "sounds.json" from the working directory, loads every listed sound, allocates the music
// ring and, when `openOutput` is set, opens and starts the default output stream.
void globalInit(const Host& host, bool openOutput = true);
// Stops and closes the output stream, stops every voice and the music and forgets the sounds.
void globalShutdown();
// Starts (true) or stops (false) the output stream. While stopped, the caller may mix itself.
void setSpeakerOutput(bool on);

// Fills `frames` (frameCount interleaved stereo frames) with the mix and advances every voice
// and the music.
void mixSamples(int16_t* frames, size_t frameCount);

void play(const char* name);
void playRelative(const char* name, Vector2f position);
void setListenerPosition(Vector2f position);
void setPlaybackRate(float rate);
// The player's volume levels, 0 to 100 % (clamped), of every effect and of the music. The mixer
// scales what it adds by them; both are 100 until set, and again after globalShutdown. The on/off
// preferences ("play_sound", "play_music") still decide whether anything plays at all.
void setSoundVolume(int32_t percent);
void setMusicVolume(int32_t percent);
// For inspection: the gains (1/16384 units) the levels give.
int32_t soundGain();
int32_t musicGain();

void startMusic(const std::string& path);
void stopMusic();
void pauseMusic();
void resumeMusic();
// Refills the ring chunk the playhead has left; called once per drawn frame.
void singleThreadStreamMusic();

// Whether an output device was asked for at start-up and none could be opened: nothing is heard,
// whatever the sound and music switches say.
bool outputUnavailable();

// For inspection: how many voices are playing, and whether music is playing.
int activeVoiceCount();
bool isMusicPlaying();

// The positional gains of a sound at `position` heard at `listener`.
void positionalGains(Vector2f position, Vector2f listener, int32_t* outLeft, int32_t* outRight);

}  // namespace AudioManager
