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
    const std::string uid = std::to_string(getuid());
    for (const std::string& path : {"/dev/shm/jack_" + std::string(name) + "_" + uid + "_0",
                                    "/dev/shm/jack-" + uid + "/" + name + "/jack_0",
                                    "/tmp/jack-" + uid + "/" + name + "/jack_0"}) {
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
    if ((options & SERVER_NAME_OPTION) != 0) {
        va_list arguments;
        va_start(arguments, status);
        serverName = va_arg(arguments, const char*);
        va_end(arguments);
    }
    const char* name = serverName;
    if (name == nullptr) {
        name = std::getenv("JACK_DEFAULT_SERVER");
    }
    if (name == nullptr || name[0] == '\0') {
        name = "default";
    }
    using OpenFunction = void* (*)(const char*, int, int*, ...);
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

struct Voice {
    std::atomic<bool> active{false};
    PCMAudio* sound = nullptr;
    size_t framePosition = 0;
    bool positional = false;
    Vector2f position;
    std::atomic<int32_t> leftVolume{0};
    std::atomic<int32_t> rightVolume{0};
};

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
    std::unique_ptr<PCMAudioStream> musicStream;
    std::vector<int16_t> musicSamples;
    std::atomic<size_t> musicFrameIndex{0};
    size_t nextMusicChunkIndex = 0;
    std::atomic<bool> musicPlaying{false};
    std::atomic<bool> musicPaused{false};
    PaStream* stream = nullptr;
    bool portAudioInitialized = false;
    // An output was asked for and none could be opened.
    bool outputUnavailable = false;
};

State& state() {
    static State* instance = new State();
    return *instance;
}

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
        audio.soundList.reset();
        return;
    }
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

bool preferenceIsTrue(const State& audio, const char* name) {
    return audio.host.preferenceIsTrue && audio.host.preferenceIsTrue(name);
}

void setGains(Voice& voice, int32_t left, int32_t right) {
    voice.leftVolume.store(left, std::memory_order_relaxed);
    voice.rightVolume.store(right, std::memory_order_relaxed);
}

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
        voice.active.store(true, std::memory_order_release);
        return;
    }
}

// Reads one second of music into ring chunk `chunk`; false (music stopped) on a short read.
bool fillMusicChunk(State& audio, size_t chunk) {
    PCMAudioStream& stream = *audio.musicStream;
    size_t wanted =
        static_cast<size_t>(stream.channelCount) * stream.sampleRate * stream.bytesPerSample;
    uint8_t* ring = reinterpret_cast<uint8_t*>(audio.musicSamples.data());
    size_t got =
        stream.read(wanted, ring + chunk * stream.channelCount * stream.sampleRate * 2, true);
    if (got < wanted) {
        std::fprintf(stderr,
                     "Error: Couldn't read %d bytes from music stream (got %zu); stopping music\n",
                     static_cast<int>(wanted), got);
        audio.musicPlaying.store(false, std::memory_order_relaxed);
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
    audio.musicSamples.assign(MUSIC_RING_FRAMES * 2, 0);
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
    audio.musicPlaying.store(false, std::memory_order_relaxed);
    audio.musicPaused.store(false, std::memory_order_relaxed);
    audio.outputUnavailable = false;
    audio.musicStream.reset();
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
        Pa_StopStream(audio.stream);
    }
}

void mixSamples(int16_t* frames, size_t frameCount) {
    State& audio = state();
    std::fill(frames, frames + frameCount * 2, int16_t{0});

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
            frames[frame * 2] = saturate(frames[frame * 2] + ((left * sample) >> 14));
            frames[frame * 2 + 1] = saturate(frames[frame * 2 + 1] + ((right * sample) >> 14));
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

    if (audio.musicPlaying.load(std::memory_order_relaxed) &&
        !audio.musicPaused.load(std::memory_order_relaxed)) {
        const int16_t* ring = audio.musicSamples.data();
        const int32_t musicGain = audio.musicGain.load(std::memory_order_relaxed);
        size_t index = audio.musicFrameIndex.load(std::memory_order_relaxed);
        size_t repeat = 0;
        for (size_t frame = 0; frame < frameCount; frame++) {
            frames[frame * 2] = saturate(frames[frame * 2] + ((ring[index * 2] * musicGain) >> 14));
            frames[frame * 2 + 1] =
                saturate(frames[frame * 2 + 1] + ((ring[index * 2 + 1] * musicGain) >> 14));
            if (++repeat >= uses) {
                repeat = 0;
                index = (index + stride) % MUSIC_RING_FRAMES;
            }
        }
        audio.musicFrameIndex.store(index, std::memory_order_relaxed);
    }
}

void play(const char* name) {
    startVoice(name, false, Vector2f{0.0f, 0.0f});
}

void playRelative(const char* name, Vector2f position) {
    startVoice(name, true, position);
}

void setListenerPosition(Vector2f position) {
    State& audio = state();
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

void startMusic(const std::string& path) {
    State& audio = state();
    if (!preferenceIsTrue(audio, "play_music")) {
        return;
    }
    if (audio.musicStream) {
        audio.musicStream->seek(0, PCMAudioStream::SEEK_FROM_START);
    } else {
        std::unique_ptr<VorbisAudioStream> stream = VorbisAudioStream::createWithFile(path);
        if (!stream) {
            return;
        }
        // The ring holds exactly three seconds of stereo 44100 Hz audio; other formats would
        // not fit it.
        if (stream->channelCount != 2 || stream->sampleRate != OUTPUT_SAMPLE_RATE) {
            std::fprintf(stderr,
                         "Error: Music \"%s\" must be stereo at 44100 Hz (it has %u channels at "
                         "%u Hz); not playing it\n",
                         path.c_str(), stream->channelCount, stream->sampleRate);
            return;
        }
        audio.musicStream = std::move(stream);
    }
    audio.musicPlaying.store(false, std::memory_order_relaxed);
    for (size_t chunk = 0; chunk < 3; chunk++) {
        if (!fillMusicChunk(audio, chunk)) {
            return;
        }
    }
    audio.nextMusicChunkIndex = 0;
    audio.musicFrameIndex.store(0, std::memory_order_relaxed);
    audio.musicPaused.store(false, std::memory_order_relaxed);
    audio.musicPlaying.store(true, std::memory_order_relaxed);
}

void stopMusic() {
    State& audio = state();
    audio.musicPlaying.store(false, std::memory_order_relaxed);
    audio.musicPaused.store(false, std::memory_order_relaxed);
}

void pauseMusic() {
    state().musicPaused.store(true, std::memory_order_relaxed);
}

void resumeMusic() {
    state().musicPaused.store(false, std::memory_order_relaxed);
}

void singleThreadStreamMusic() {
    State& audio = state();
    if (!audio.musicPlaying.load(std::memory_order_relaxed) ||
        audio.musicPaused.load(std::memory_order_relaxed)) {
        return;
    }
    size_t chunk = audio.nextMusicChunkIndex;
    size_t playhead = audio.musicFrameIndex.load(std::memory_order_relaxed);
    bool playheadLeftChunk =
        chunk < 2 ? playhead > (chunk + 1) * MUSIC_CHUNK_FRAMES : playhead <= MUSIC_CHUNK_FRAMES;
    if (!playheadLeftChunk) {
        return;
    }
    if (fillMusicChunk(audio, chunk)) {
        audio.nextMusicChunkIndex = (chunk + 1) % 3;
    }
}

int activeVoiceCount() {
    int count = 0;
    for (const Voice& voice : state().voices) {
        count += voice.active.load(std::memory_order_acquire) ? 1 : 0;
    }
    return count;
}

bool isMusicPlaying() {
    return state().musicPlaying.load(std::memory_order_relaxed);
}

}  // namespace AudioManager
