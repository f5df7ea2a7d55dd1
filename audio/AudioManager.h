#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "audio/PCMAudio.h"
#include "framework/math/Vector2f.h"

// The process-wide mixer: up to 96 sound effects at once, optionally placed in the world around
// a listener, music that crossfades between two tracks and an ambient layer, each track streamed
// through a three-second ring buffer of its own, mixed into a 44100 Hz stereo 16-bit output
// stream through a limiter that keeps the sum from clipping. mixSamples can also be called
// directly, with the output stopped, to render the mix into a buffer (the WAV export does this).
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
// The limiter holds the output's peaks at this level: quieter mixes pass unchanged; above it the
// gain drops at once to meet it and comes back over a few tens of milliseconds.
constexpr int32_t LIMITER_CEILING = 30000;
// How long the music takes to change from one track to the next, in seconds.
constexpr double MUSIC_CROSSFADE_SECONDS = 1.0;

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

// Plays `path` from its beginning at once, in place of whatever music played (nothing when the
// preference "play_music" is not true).
void startMusic(const std::string& path);
// Changes the music to `path` over `fadeSeconds`: the track playing fades out as it fades in.
// Nothing changes when `path` is the track already playing. A track faded out keeps its place
// while its stream is held (the last two tracks are): played again, it goes on from there, so a
// short sting between does not start the tune over. `loop` false plays the track once; it then
// stops by itself (musicFinished). `fromStart` starts `path` from its beginning whatever was
// held. Nothing happens when "play_music" is not true.
void crossfadeMusic(const std::string& path, double fadeSeconds = MUSIC_CROSSFADE_SECONDS,
                    bool loop = true, bool fromStart = false);
// Fades the music out over `fadeSeconds`, keeping its place.
void fadeOutMusic(double fadeSeconds = MUSIC_CROSSFADE_SECONDS);
// The track the music is playing or fading in ("" when none), and whether it was one played once
// that has come to its end.
std::string currentMusic();
bool musicFinished();
// The ambient layer: a looping track under the music, heard at the effects' volume level and
// with the preference "play_sound" (so it goes on with the music off). "" fades it out.
// `fromStart` starts it from its beginning though it was held.
void playAmbience(const std::string& path, double fadeSeconds = MUSIC_CROSSFADE_SECONDS,
                  bool fromStart = false);
std::string currentAmbience();
void stopMusic();
// Pausing holds the music and the ambient layer where they are.
void pauseMusic();
void resumeMusic();
// Refills the ring chunks the playheads have left; called once per drawn frame.
void singleThreadStreamMusic();

// Whether an output device was asked for at start-up and none could be opened: nothing is heard,
// whatever the sound and music switches say.
bool outputUnavailable();

// For inspection: how many voices are playing, whether music is playing, and the bytes the
// streamed tracks hold in their ring buffers.
int activeVoiceCount();
bool isMusicPlaying();
size_t musicRingBytes();

// The positional gains of a sound at `position` heard at `listener`.
void positionalGains(Vector2f position, Vector2f listener, int32_t* outLeft, int32_t* outRight);

}  // namespace AudioManager
