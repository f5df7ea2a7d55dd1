#include "audio/AudioManager.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/VorbisAudioStream.h"
#include "serialization/JSONParser.h"

namespace {

// Whether a sound server called `name` has put the socket it listens on in place for this user
// (where the two kinds of server in use put it).
bool soundServerSocketExists(const char* name) {
    // For user 1000 and the name "default" the first two paths are /dev/shm/jack_default_1000_0
    // and /dev/shm/jack-1000/default/jack_0.
    const std::string uid = std::to_string(getuid());
    for (const std::string& path : {"/dev/shm/jack_" + std::string(name) + "_" + uid + "_0",
                                    "/dev/shm/jack-" + uid + "/" + name + "/jack_0",
                                    "/tmp/jack-" + uid + "/" + name + "/jack_0"}) {
        // F_OK asks only whether the path exists; nothing is opened, so nothing here waits for a
        // server to answer.
        if (access(path.c_str(), F_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The output library tries every sound system it was built with, the sound server among them.
// Asked to connect, the server's client library first opens a database in shared memory under a
// lock, even when no server runs; a process ended while it holds that lock leaves every later
// client waiting on it for ever. The program's own definition of the client library's entry point
// comes first for the output library (the dynamic linker binds to it), so it is answered here:
// without a server's socket at once, as the client library answers when no server runs; with one,
// by the client library itself.
extern "C" void* jack_client_open(const char* clientName, int options, int* status, ...) {
    constexpr int SERVER_NAME_OPTION = 0x04;
    constexpr int FAILURE = 0x01;
    constexpr int SERVER_FAILED = 0x20;
    const char* serverName = nullptr;
    // The extra argument is there only when this option bit is set; reading it otherwise would be
    // undefined behaviour.
    if ((options & SERVER_NAME_OPTION) != 0) {
        va_list arguments;
        va_start(arguments, status);
        serverName = va_arg(arguments, const char*);
        va_end(arguments);
    }
    // The caller's name goes first, then the environment's, then "default"; an empty string counts
    // as no name.
    const char* name = serverName;
    if (name == nullptr) {
        name = std::getenv("JACK_DEFAULT_SERVER");
    }
    if (name == nullptr || name[0] == '\0') {
        name = "default";
    }
    using OpenFunction = void* (*)(const char*, int, int*, ...);
    // RTLD_NEXT skips this definition and finds the one in a library further on; a plain call by
    // name would come straight back here. Null means there is no such library, and is answered as
    // a failure.
    auto open = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "jack_client_open"));
    // Servers shared between users put their sockets elsewhere: those are always asked.
    if (open == nullptr ||
        (std::getenv("JACK_PROMISCUOUS_SERVER") == nullptr && !soundServerSocketExists(name))) {
        if (status != nullptr) {
            *status = FAILURE | SERVER_FAILED;
        }
        return nullptr;
    }
    return serverName != nullptr ? open(clientName, options, status, serverName)
                                 : open(clientName, options, status);
}

namespace AudioManager {

namespace {

// One playing effect. While `active` is false the main thread may rewrite the other fields; while
// it is true, framePosition belongs to mixSamples and the main thread changes only the gains.
struct Voice {
    std::atomic<bool> active{false};
    // Borrowed; it must outlive the playing, since the mixer reads its samples directly.
    PCMAudio* sound = nullptr;
    size_t framePosition = 0;
    bool positional = false;
    Vector2f position;
    // Gains count in steps of 1/16384, so FULL_VOLUME leaves a sample unchanged after the mixer's
    // shift right by 14.
    std::atomic<int32_t> leftVolume{0};
    std::atomic<int32_t> rightVolume{0};
};

// A streamed track: its decoder, a three-second ring that the main thread refills a second ahead
// of the playhead, and its fade. Slots 0 and 1 take turns for the music; slot 2 is the ambient
// layer.
struct Track {
    std::unique_ptr<PCMAudioStream> stream;
    std::string path;
    bool loop = true;
    std::vector<int16_t> ring;
    std::atomic<size_t> frameIndex{0};
    size_t nextChunkIndex = 0;
    // Source frames played since the track started (the end of a track played once).
    std::atomic<size_t> framesPlayed{0};
    std::atomic<bool> playing{false};
    // The fade, in 1/2^24 units: the audio thread moves `gain` by `gainStep` a frame towards
    // `targetGain`; the main thread sets the target and step. A track at gain 0 with target 0
    // holds its place.
    std::atomic<int32_t> gain{0};
    std::atomic<int32_t> targetGain{0};
    std::atomic<int32_t> gainStep{0};
};

constexpr int32_t FADE_UNITY = 1 << 24;
constexpr size_t MUSIC_SLOTS = 2;
constexpr size_t AMBIENCE_SLOT = 2;
// The limiter's gain is in 1/2^24 units; the scratch sums of a call are mixed in pieces.
constexpr int32_t LIMITER_UNITY = 1 << 24;
constexpr size_t MIX_PIECE_FRAMES = 4096;

struct State {
    Host host;
    std::unique_ptr<JSONNode> soundList;
    std::vector<PCMAudio*> sounds;
    Voice voices[VOICE_COUNT];
    Vector2f listenerPosition;
    std::atomic<float> playbackRate{1.0f};
    // The player's volume levels of the effects and of the music, in 1/16384 units.
    std::atomic<int32_t> soundGain{FULL_VOLUME};
    std::atomic<int32_t> musicGain{FULL_VOLUME};
    Track tracks[3];
    // The music slot that plays or fades in.
    size_t currentSlot = 0;
    std::atomic<bool> musicPaused{false};
    // The audio thread's: the sums of the frames being mixed, and the limiter's gain.
    std::vector<int32_t> sums;
    int32_t limiterGain = LIMITER_UNITY;
    PaStream* stream = nullptr;
    bool portAudioInitialized = false;
    // An output was asked for and none could be opened.
    bool outputUnavailable = false;
};

State& state() {
    // Made on first use and never deleted, so it stays valid for code that runs late during exit.
    static State* instance = new State();
    return *instance;
}

// 30000 + 10000 gives 32767 here, where a bare cast would wrap to -25536.
inline int16_t saturate(int32_t value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

int streamCallback(const void*, void* output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    mixSamples(static_cast<int16_t*>(output), frameCount);
    return paContinue;
}

void loadSoundList(State& audio) {
    JSONParseError error;
    audio.soundList = JSONParser::loadFile("sounds.json", &error);
    if (!audio.soundList) {
        std::fprintf(stderr, "Error: Couldn't parse sounds.json: %s (%zu)\n", error.description,
                     error.charIndex);
        return;
    }
    if (audio.soundList->type != JSON_TYPE_OBJECT) {
        std::fprintf(stderr,
                     "Error: sounds.json malformed (expected JSON_TYPE_OBJECT, but got %d)\n",
                     static_cast<int>(audio.soundList->type));
        // With the list gone, startVoice turns every later request away at its first test.
        audio.soundList.reset();
        return;
    }
    // One slot per subitem, made before loading: a skipped or failed entry stays null and the
    // others keep their index.
    audio.sounds.assign(audio.soundList->count(), nullptr);
    for (size_t index = 0; index < audio.soundList->count(); index++) {
        const JSONNode& item = audio.soundList->subitems[index];
        if (item.type != JSON_TYPE_STRING) {
            std::fprintf(stderr,
                         "Error: sounds.json malformed (expected subitem %u to be "
                         "JSON_TYPE_STRING, but got %d)\n",
                         static_cast<unsigned>(index), static_cast<int>(item.type));
            continue;
        }
        audio.sounds[index] =
            audio.host.referenceSound ? audio.host.referenceSound(item.string) : nullptr;
        if (audio.sounds[index] == nullptr) {
            std::fprintf(stderr, "Error: Couldn't load \"%s\" (sounds.json subitem %u)\n",
                         item.string.c_str(), static_cast<unsigned>(index));
        }
    }
}

// A host without this callback counts as saying no, since calling an empty std::function would
// throw.
bool preferenceIsTrue(const State& audio, const char* name) {
    return audio.host.preferenceIsTrue && audio.host.preferenceIsTrue(name);
}

void setGains(Voice& voice, int32_t left, int32_t right) {
    voice.leftVolume.store(left, std::memory_order_relaxed);
    voice.rightVolume.store(right, std::memory_order_relaxed);
}

// Puts the sound on the first free voice; when all are busy the request is dropped without a
// message. The preference is asked only at the start, so switching it off does not cut off voices
// already playing.
void startVoice(const char* name, bool positional, Vector2f position) {
    State& audio = state();
    if (!audio.soundList || !preferenceIsTrue(audio, "play_sound")) {
        return;
    }
    size_t index = audio.soundList->subitemIndexForKey(name);
    if (index >= audio.soundList->count()) {
        std::fprintf(stderr,
                     "Warning: Request to play sound \"%s\", which wasn't specified in "
                     "sounds.json\n",
                     name);
        return;
    }
    PCMAudio* sound = audio.sounds[index];
    if (sound == nullptr) {
        return;
    }
    for (Voice& voice : audio.voices) {
        // Pairs with the mixer's release store at the end of a sound, so its last write to
        // framePosition is done before the slot is reused.
        if (voice.active.load(std::memory_order_acquire)) {
            continue;
        }
        voice.sound = sound;
        voice.framePosition = 0;
        voice.positional = positional;
        voice.position = positional ? position : Vector2f{0.0f, 0.0f};
        if (positional) {
            int32_t left, right;
            positionalGains(position, audio.listenerPosition, &left, &right);
            setGains(voice, left, right);
        } else {
            setGains(voice, FULL_VOLUME, FULL_VOLUME);
        }
        // Has to come last: once the mixer sees the flag it uses the other fields without further
        // checks.
        voice.active.store(true, std::memory_order_release);
        return;
    }
}

// Reads one second of the track into ring chunk `chunk`; false (track stopped) on a short read
// of a looping track. A track played once fills the rest of its last chunk with silence.
bool fillMusicChunk(Track& track, size_t chunk) {
    PCMAudioStream& stream = *track.stream;
    size_t wanted =
        static_cast<size_t>(stream.channelCount) * stream.sampleRate * stream.bytesPerSample;
    uint8_t* ring = reinterpret_cast<uint8_t*>(track.ring.data());
    uint8_t* target = ring + chunk * stream.channelCount * stream.sampleRate * 2;
    size_t got = stream.read(wanted, target, track.loop);
    if (got < wanted && !track.loop) {
        std::fill(target + got, target + wanted, uint8_t{0});
        return true;
    }
    if (got < wanted) {
        std::fprintf(stderr,
                     "Error: Couldn't read %d bytes from music stream (got %zu); stopping music\n",
                     static_cast<int>(wanted), got);
        track.playing.store(false, std::memory_order_relaxed);
        return false;
    }
    return true;
}

// Says in words, in one line and without the library's error numbers, why nothing will be heard;
// everything else goes on as before.
void reportSilence(PaError error) {
    std::fprintf(stderr,
                 "Warning: No audio output could be opened (%s); the game goes on without sound\n",
                 Pa_GetErrorText(error));
}

// The sound library and the sound-server client under the output stream write a line to standard
// error for every device and server they try while looking for one that works: dozens of lines
// on a machine without sound, none of which the player can act on. Our own warning says what
// matters. They are kept quiet from before the first probe for the rest of the run.
void quietSoundLibraryMessages(const char*, int, const char*, int, const char*, ...) {}
void quietServerMessage(const char*) {}

void quietSoundLibraries() {
    snd_lib_error_set_handler(&quietSoundLibraryMessages);
    // The server client is there only when the output library was built with it; look it up
    // rather than link it. It is asked only to connect to a running server, never to start one.
    using MessageFunction = void (*)(const char*);
    using SetMessageFunction = void (*)(MessageFunction);
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
        if (void* found = dlsym(RTLD_DEFAULT, name)) {
            reinterpret_cast<SetMessageFunction>(found)(&quietServerMessage);
        }
    }
}

}  // namespace

// Volume falls in a straight line from full at distance 0 to nothing at 24. The ear on the sound's
// side gets all of it, the other a share that shrinks from the whole at dx 0 to a quarter at 7 or
// more sideways. For a sound 3.5 to the right and level with the listener, the right gain is 16384
// * 20.5 / 24 = 13994; the share is 10240 of 16384, so the left gain is 8746.
void positionalGains(Vector2f position, Vector2f listener, int32_t* outLeft, int32_t* outRight) {
    float dx = position.x - listener.x;
    float dy = position.y - listener.y;
    float distance = std::sqrt(dx * dx + dy * dy);
    float clampedDX = std::clamp(dx, -7.0f, 7.0f);
    uint32_t volume =
        distance > 24.0f
            ? 0u
            : static_cast<uint32_t>(static_cast<int32_t>(FULL_VOLUME * (24.0f - distance) / 24.0f));
    uint32_t farEar = static_cast<uint32_t>(
        static_cast<int32_t>((7.0f - std::fabs(clampedDX)) * 12288.0f / 7.0f + 4096.0f));
    int32_t nearGain = static_cast<int32_t>(volume);
    // The product is at most 2 to the 28th, which fits in 32 bits.
    int32_t farGain = static_cast<int32_t>((volume * farEar) >> 14);
    if (clampedDX < 0.0f) {
        *outLeft = nearGain;
        *outRight = farGain;
    } else {
        *outRight = nearGain;
        *outLeft = farGain;
    }
}

void globalInit(const Host& host, bool openOutput) {
    State& audio = state();
    audio.host = host;
    loadSoundList(audio);
    for (Track& track : audio.tracks) {
        track.ring.assign(MUSIC_RING_FRAMES * 2, 0);
    }
    audio.sums.assign(MIX_PIECE_FRAMES * 2, 0);
    audio.limiterGain = LIMITER_UNITY;
    if (!openOutput) {
        return;
    }
    quietSoundLibraries();
    PaError result = Pa_Initialize();
    if (result != paNoError) {
        reportSilence(result);
        audio.outputUnavailable = true;
        return;
    }
    audio.portAudioInitialized = true;
    result = Pa_OpenDefaultStream(&audio.stream, 0, 2, paInt16, OUTPUT_SAMPLE_RATE, 0,
                                  streamCallback, nullptr);
    if (result != paNoError) {
        reportSilence(result);
        audio.stream = nullptr;
        audio.outputUnavailable = true;
        return;
    }
    result = Pa_StartStream(audio.stream);
    if (result != paNoError) {
        reportSilence(result);
        audio.outputUnavailable = true;
    }
}

bool outputUnavailable() {
    return state().outputUnavailable;
}

void globalShutdown() {
    State& audio = state();
    if (audio.stream != nullptr) {
        Pa_StopStream(audio.stream);
        Pa_CloseStream(audio.stream);
        audio.stream = nullptr;
    }
    if (audio.portAudioInitialized) {
        Pa_Terminate();
        audio.portAudioInitialized = false;
    }
    for (Voice& voice : audio.voices) {
        voice.active.store(false, std::memory_order_release);
    }
    for (Track& track : audio.tracks) {
        track.playing.store(false, std::memory_order_relaxed);
        track.stream.reset();
        track.path.clear();
    }
    audio.currentSlot = 0;
    audio.musicPaused.store(false, std::memory_order_relaxed);
    audio.outputUnavailable = false;
    audio.soundList.reset();
    audio.sounds.clear();
    audio.host = Host();
    audio.listenerPosition = Vector2f{0.0f, 0.0f};
    audio.playbackRate.store(1.0f, std::memory_order_relaxed);
    audio.soundGain.store(FULL_VOLUME, std::memory_order_relaxed);
    audio.musicGain.store(FULL_VOLUME, std::memory_order_relaxed);
}

void setSpeakerOutput(bool on) {
    State& audio = state();
    if (audio.stream == nullptr) {
        return;
    }
    if (on) {
        Pa_StartStream(audio.stream);
    } else {
        // Returns after the buffers under way have played. Only then may another thread mix, as
        // two mixers at once would advance the same voices.
        Pa_StopStream(audio.stream);
    }
}

namespace {

// Adds a streamed track into the sums, advancing its playhead and its fade.
void mixTrack(Track& track, int32_t levelGain, int32_t* sums, size_t frameCount, size_t uses,
              size_t stride) {
    if (!track.playing.load(std::memory_order_relaxed)) {
        return;
    }
    int32_t gain = track.gain.load(std::memory_order_relaxed);
    const int32_t target = track.targetGain.load(std::memory_order_relaxed);
    const int32_t step = std::max(1, track.gainStep.load(std::memory_order_relaxed));
    if (gain == 0 && target == 0) {
        return;  // faded out: it holds its place
    }
    const int16_t* ring = track.ring.data();
    size_t index = track.frameIndex.load(std::memory_order_relaxed);
    size_t played = 0;
    size_t repeat = 0;
    for (size_t frame = 0; frame < frameCount; frame++) {
        if (gain != target) {
            gain = gain < target ? std::min(target, gain + step) : std::max(target, gain - step);
        }
        // The level's gain (1/16384) and the fade's (1/2^24, used to 1/16384).
        const int64_t scale = static_cast<int64_t>(levelGain) * (gain >> 10);
        sums[frame * 2] += static_cast<int32_t>((ring[index * 2] * scale) >> 28);
        sums[frame * 2 + 1] += static_cast<int32_t>((ring[index * 2 + 1] * scale) >> 28);
        if (++repeat >= uses) {
            repeat = 0;
            index = (index + stride) % MUSIC_RING_FRAMES;
            played += stride;
        }
        if (gain == 0 && target == 0) {
            break;
        }
    }
    track.gain.store(gain, std::memory_order_relaxed);
    track.frameIndex.store(index, std::memory_order_relaxed);
    track.framesPlayed.fetch_add(played, std::memory_order_relaxed);
}

// The limiter: the gain falls at once to keep each frame's peak at the ceiling and recovers by a
// thousandth of what it lacks each frame (a time constant of about 23 ms).
void limit(int32_t& limiterGain, const int32_t* sums, int16_t* frames, size_t frameCount) {
    for (size_t frame = 0; frame < frameCount; frame++) {
        const int32_t left = sums[frame * 2], right = sums[frame * 2 + 1];
        const int64_t peak =
            std::max(std::abs(static_cast<int64_t>(left)), std::abs(static_cast<int64_t>(right)));
        if ((peak * limiterGain) >> 24 > LIMITER_CEILING) {
            limiterGain =
                static_cast<int32_t>((static_cast<int64_t>(LIMITER_CEILING) << 24) / peak);
        }
        frames[frame * 2] =
            saturate(static_cast<int32_t>((left * static_cast<int64_t>(limiterGain)) >> 24));
        frames[frame * 2 + 1] =
            saturate(static_cast<int32_t>((right * static_cast<int64_t>(limiterGain)) >> 24));
        if (limiterGain < LIMITER_UNITY) {
            limiterGain += std::max(1, (LIMITER_UNITY - limiterGain) >> 10);
        }
    }
}

}  // namespace

void mixSamples(int16_t* frames, size_t frameCount) {
    State& audio = state();
    if (audio.sums.empty()) {
        std::fill(frames, frames + frameCount * 2, int16_t{0});
        return;
    }
    // Long calls are mixed in pieces of the scratch sums' size.
    while (frameCount > MIX_PIECE_FRAMES) {
        mixSamples(frames, MIX_PIECE_FRAMES);
        frames += MIX_PIECE_FRAMES * 2;
        frameCount -= MIX_PIECE_FRAMES;
    }
    int32_t* sums = audio.sums.data();
    std::fill(sums, sums + frameCount * 2, 0);

    float rate = audio.playbackRate.load(std::memory_order_relaxed);
    size_t uses = 1;
    size_t stride = 1;
    if (rate < 1.0f) {
        uses = rate > 0.0f ? static_cast<size_t>(1.0f / rate) : 1;
        uses = uses == 0 ? 1 : uses;
    } else {
        stride = static_cast<size_t>(rate);
    }

    const int32_t soundGain = audio.soundGain.load(std::memory_order_relaxed);
    for (Voice& voice : audio.voices) {
        if (!voice.active.load(std::memory_order_acquire)) {
            continue;
        }
        const PCMAudio& sound = *voice.sound;
        const int16_t* samples = sound.samples16();
        size_t channels = sound.channelCount == 0 ? 1 : sound.channelCount;
        // The voice's own gains at the effects' volume level (exactly them at full volume).
        int32_t left = (voice.leftVolume.load(std::memory_order_relaxed) * soundGain) >> 14;
        int32_t right = (voice.rightVolume.load(std::memory_order_relaxed) * soundGain) >> 14;
        size_t position = voice.framePosition;
        size_t repeat = 0;
        for (size_t frame = 0; frame < frameCount && position < sound.frameCount; frame++) {
            // Effects are mono; of anything else the first channel is heard.
            int32_t sample = samples[position * channels];
            sums[frame * 2] += (left * sample) >> 14;
            sums[frame * 2 + 1] += (right * sample) >> 14;
            if (++repeat >= uses) {
                repeat = 0;
                position += stride;
            }
        }
        voice.framePosition = position;
        if (position >= sound.frameCount) {
            voice.active.store(false, std::memory_order_release);
        }
    }

    if (!audio.musicPaused.load(std::memory_order_relaxed)) {
        const int32_t musicGain = audio.musicGain.load(std::memory_order_relaxed);
        for (size_t slot = 0; slot < MUSIC_SLOTS; slot++) {
            mixTrack(audio.tracks[slot], musicGain, sums, frameCount, uses, stride);
        }
        mixTrack(audio.tracks[AMBIENCE_SLOT], soundGain, sums, frameCount, uses, stride);
    }
    limit(audio.limiterGain, sums, frames, frameCount);
}

void play(const char* name) {
    startVoice(name, false, Vector2f{0.0f, 0.0f});
}

void playRelative(const char* name, Vector2f position) {
    startVoice(name, true, position);
}

void setListenerPosition(Vector2f position) {
    State& audio = state();
    // Kept for sounds started later; the loop then renews the gains of those already playing,
    // whose own positions stay where they were started.
    audio.listenerPosition = position;
    for (Voice& voice : audio.voices) {
        if (!voice.active.load(std::memory_order_acquire)) {
            continue;
        }
        if (voice.positional) {
            int32_t left, right;
            positionalGains(voice.position, position, &left, &right);
            setGains(voice, left, right);
        } else {
            setGains(voice, FULL_VOLUME, FULL_VOLUME);
        }
    }
}

namespace {

int32_t gainForLevel(int32_t percent) {
    return FULL_VOLUME * std::clamp(percent, 0, 100) / 100;
}

}  // namespace

void setSoundVolume(int32_t percent) {
    state().soundGain.store(gainForLevel(percent), std::memory_order_relaxed);
}

void setMusicVolume(int32_t percent) {
    state().musicGain.store(gainForLevel(percent), std::memory_order_relaxed);
}

int32_t soundGain() {
    return state().soundGain.load(std::memory_order_relaxed);
}

int32_t musicGain() {
    return state().musicGain.load(std::memory_order_relaxed);
}

void setPlaybackRate(float rate) {
    state().playbackRate.store(rate, std::memory_order_relaxed);
}

namespace {

int32_t fadeStep(double seconds) {
    // Rounded up, so the fade is over within its time.
    return seconds <= 0
               ? FADE_UNITY
               : static_cast<int32_t>(std::ceil(FADE_UNITY / (seconds * OUTPUT_SAMPLE_RATE)));
}

void fadeTo(Track& track, int32_t target, double seconds) {
    track.gainStep.store(fadeStep(seconds), std::memory_order_relaxed);
    track.targetGain.store(target, std::memory_order_relaxed);
}

// Opens `path` into `track` and fills its ring from the start, at gain `gain` fading to `target`.
// False (the track stays stopped) when it can't be played.
bool openTrack(Track& track, const std::string& path, bool loop, int32_t gain, int32_t target,
               double seconds) {
    track.playing.store(false, std::memory_order_relaxed);
    if (track.ring.size() != MUSIC_RING_FRAMES * 2) {
        return false;  // before globalInit or after globalShutdown: no ring to fill
    }
    if (track.stream == nullptr || track.path != path) {
        track.stream.reset();
        track.path.clear();
        std::unique_ptr<VorbisAudioStream> stream = VorbisAudioStream::createWithFile(path);
        if (!stream) {
            return false;
        }
        // The ring holds exactly three seconds of stereo 44100 Hz audio; other formats would
        // not fit it.
        if (stream->channelCount != 2 || stream->sampleRate != OUTPUT_SAMPLE_RATE) {
            std::fprintf(stderr,
                         "Error: Music \"%s\" must be stereo at 44100 Hz (it has %u channels at "
                         "%u Hz); not playing it\n",
                         path.c_str(), stream->channelCount, stream->sampleRate);
            return false;
        }
        track.stream = std::move(stream);
        track.path = path;
    } else {
        track.stream->seek(0, PCMAudioStream::SEEK_FROM_START);
    }
    track.loop = loop;
    for (size_t chunk = 0; chunk < 3; chunk++) {
        if (!fillMusicChunk(track, chunk)) {
            return false;
        }
    }
    track.nextChunkIndex = 0;
    track.frameIndex.store(0, std::memory_order_relaxed);
    track.framesPlayed.store(0, std::memory_order_relaxed);
    track.gain.store(gain, std::memory_order_relaxed);
    fadeTo(track, target, seconds);
    track.playing.store(true, std::memory_order_relaxed);
    return true;
}

bool trackHeard(const Track& track) {
    return track.playing.load(std::memory_order_relaxed) &&
           track.targetGain.load(std::memory_order_relaxed) > 0;
}

void streamTrack(Track& track) {
    if (!track.playing.load(std::memory_order_relaxed)) {
        return;
    }
    if (!track.loop && track.stream != nullptr &&
        track.framesPlayed.load(std::memory_order_relaxed) >= track.stream->frameCount) {
        track.playing.store(false, std::memory_order_relaxed);
        return;
    }
    size_t chunk = track.nextChunkIndex;
    size_t playhead = track.frameIndex.load(std::memory_order_relaxed);
    bool playheadLeftChunk =
        chunk < 2 ? playhead > (chunk + 1) * MUSIC_CHUNK_FRAMES : playhead <= MUSIC_CHUNK_FRAMES;
    if (!playheadLeftChunk) {
        return;
    }
    if (fillMusicChunk(track, chunk)) {
        track.nextChunkIndex = (chunk + 1) % 3;
    }
}

}  // namespace

void startMusic(const std::string& path) {
    State& audio = state();
    if (!preferenceIsTrue(audio, "play_music")) {
        return;
    }
    Track& other = audio.tracks[1 - audio.currentSlot];
    other.playing.store(false, std::memory_order_relaxed);
    openTrack(audio.tracks[audio.currentSlot], path, true, FADE_UNITY, FADE_UNITY, 0);
    audio.musicPaused.store(false, std::memory_order_relaxed);
}

void crossfadeMusic(const std::string& path, double fadeSeconds, bool loop, bool fromStart) {
    State& audio = state();
    if (!preferenceIsTrue(audio, "play_music")) {
        return;
    }
    Track& current = audio.tracks[audio.currentSlot];
    Track& other = audio.tracks[1 - audio.currentSlot];
    if (!fromStart && current.path == path && current.playing.load(std::memory_order_relaxed)) {
        fadeTo(current, FADE_UNITY, fadeSeconds);
        return;
    }
    fadeTo(current, 0, fadeSeconds);
    audio.currentSlot = 1 - audio.currentSlot;
    if (!fromStart && other.path == path && other.playing.load(std::memory_order_relaxed) &&
        other.loop == loop) {
        // Back to the track faded out last: it goes on where it was.
        fadeTo(other, FADE_UNITY, fadeSeconds);
        return;
    }
    openTrack(other, path, loop, 0, FADE_UNITY, fadeSeconds);
}

void fadeOutMusic(double fadeSeconds) {
    State& audio = state();
    for (size_t slot = 0; slot < MUSIC_SLOTS; slot++) {
        fadeTo(audio.tracks[slot], 0, fadeSeconds);
    }
}

std::string currentMusic() {
    const State& audio = state();
    const Track& current = audio.tracks[audio.currentSlot];
    return trackHeard(current) ? current.path : std::string();
}

bool musicFinished() {
    const State& audio = state();
    const Track& current = audio.tracks[audio.currentSlot];
    return !current.loop && !current.path.empty() &&
           !current.playing.load(std::memory_order_relaxed);
}

void playAmbience(const std::string& path, double fadeSeconds, bool fromStart) {
    State& audio = state();
    Track& track = audio.tracks[AMBIENCE_SLOT];
    if (path.empty() || !preferenceIsTrue(audio, "play_sound")) {
        fadeTo(track, 0, fadeSeconds);
        return;
    }
    if (!fromStart && track.path == path && track.playing.load(std::memory_order_relaxed)) {
        fadeTo(track, FADE_UNITY, fadeSeconds);
        return;
    }
    openTrack(track, path, true, 0, FADE_UNITY, fadeSeconds);
}

std::string currentAmbience() {
    const Track& track = state().tracks[AMBIENCE_SLOT];
    return trackHeard(track) ? track.path : std::string();
}

void stopMusic() {
    State& audio = state();
    for (size_t slot = 0; slot < MUSIC_SLOTS; slot++) {
        audio.tracks[slot].playing.store(false, std::memory_order_relaxed);
    }
    audio.musicPaused.store(false, std::memory_order_relaxed);
}

// Playhead, ring and decoder keep their places, so resumeMusic goes on with the next frame.
void pauseMusic() {
    state().musicPaused.store(true, std::memory_order_relaxed);
}

void resumeMusic() {
    state().musicPaused.store(false, std::memory_order_relaxed);
}

void singleThreadStreamMusic() {
    State& audio = state();
    if (audio.musicPaused.load(std::memory_order_relaxed)) {
        return;
    }
    for (Track& track : audio.tracks) {
        streamTrack(track);
    }
}

// A voice counts until the mixer reaches its end, so the number does not fall while nothing is
// being mixed.
int activeVoiceCount() {
    int count = 0;
    for (const Voice& voice : state().voices) {
        count += voice.active.load(std::memory_order_acquire) ? 1 : 0;
    }
    return count;
}

bool isMusicPlaying() {
    const State& audio = state();
    return audio.tracks[0].playing.load(std::memory_order_relaxed) ||
           audio.tracks[1].playing.load(std::memory_order_relaxed);
}

size_t musicRingBytes() {
    size_t bytes = 0;
    for (const Track& track : state().tracks) {
        bytes += track.ring.size() * sizeof(int16_t);
    }
    return bytes;
}

}  // namespace AudioManager
