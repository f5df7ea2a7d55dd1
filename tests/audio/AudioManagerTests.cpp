#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/VorbisAudioIO.h"
#include "tests/audio/OggEncoder.h"

namespace {

// A mixer set up in a scratch folder with a sound list, sounds made in memory and switchable
// preferences; no output stream is opened, so the test mixes by itself.
class AudioManagerTest : public testing::Test {
  protected:
    void SetUp() override {
        previousFolder_ = std::filesystem::current_path();
        folder_ =
            std::filesystem::temp_directory_path() / ("audio-manager-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        // One second of a constant mono sample, and a short full-scale one.
        sounds_["second.ogg"] = makeSound(44100, 1000);
        sounds_["loud.ogg"] = makeSound(1000, 32767);
    }

    void TearDown() override {
        AudioManager::globalShutdown();
        std::filesystem::current_path(previousFolder_);
        std::filesystem::remove_all(folder_);
    }

    static std::unique_ptr<PCMAudio> makeSound(size_t frames, int16_t value) {
        std::vector<uint8_t> bytes(frames * 2);
        for (size_t frame = 0; frame < frames; frame++) {
            bytes[frame * 2] = static_cast<uint8_t>(value & 0xFF);
            bytes[frame * 2 + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        }
        return std::make_unique<PCMAudio>(2, 1, 44100, frames, std::move(bytes));
    }

    void start(const std::string& soundList, bool openOutput = false) {
        std::ofstream("sounds.json") << soundList;
        AudioManager::Host host;
        host.preferenceIsTrue = [this](const char* name) { return preferences_[name]; };
        host.referenceSound = [this](const std::string& name) -> PCMAudio* {
            auto found = sounds_.find(name);
            return found == sounds_.end() ? nullptr : found->second.get();
        };
        AudioManager::globalInit(host, openOutput);
    }

    // Mixes `frames` frames and returns them.
    static std::vector<int16_t> mix(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        AudioManager::mixSamples(out.data(), frames);
        return out;
    }

    std::map<std::string, bool> preferences_{{"play_sound", true}, {"play_music", true}};
    std::map<std::string, std::unique_ptr<PCMAudio>> sounds_;
    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
};

}  // namespace

TEST_F(AudioManagerTest, PositionalGains) {
    struct Case {
        Vector2f position;
        int32_t left, right;
    } cases[] = {
        {{0.0f, 0.0f}, 16384, 16384},
        {{24.0f, 0.0f}, 0, 0},
        {{0.0f, 30.0f}, 0, 0},
        // 3.5 tiles right: v = trunc(16384 × 20.5 / 24) = 13994; left = (v × 10240) >> 14.
        {{3.5f, 0.0f}, (13994 * 10240) >> 14, 13994},
        // Far to the left: the right ear keeps a quarter of the left's gain.
        {{-12.0f, 0.0f}, 8192, (8192 * 4096) >> 14},
    };
    for (const Case& test : cases) {
        int32_t left, right;
        AudioManager::positionalGains(test.position, Vector2f{0.0f, 0.0f}, &left, &right);
        EXPECT_EQ(left, test.left) << test.position.x << "," << test.position.y;
        EXPECT_EQ(right, test.right) << test.position.x << "," << test.position.y;
    }
}

TEST_F(AudioManagerTest, EffectsMixAtTheirGainsAndEndWithTheirSound) {
    start(R"({"hit": "second.ogg", "missing": "nothing.ogg"})");
    AudioManager::play("hit");
    std::vector<int16_t> out = mix(4);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 1000);

    AudioManager::setListenerPosition(Vector2f{-3.5f, 0.0f});  // the voice is not positional
    EXPECT_EQ(mix(1)[1], 1000);

    AudioManager::playRelative("hit", Vector2f{0.0f, 0.0f});  // 3.5 tiles right of the listener
    out = mix(1);
    EXPECT_EQ(out[0], 1000 + ((((13994 * 10240) >> 14) * 1000) >> 14));
    EXPECT_EQ(out[1], 1000 + ((13994 * 1000) >> 14));

    testing::internal::CaptureStderr();
    AudioManager::play("missing");  // failed to load: silent
    AudioManager::play("unknown");
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Warning: Request to play sound \"unknown\", which wasn't specified in sounds.json\n");
    EXPECT_EQ(AudioManager::activeVoiceCount(), 2);
    mix(44100);
    EXPECT_EQ(AudioManager::activeVoiceCount(), 0);
}

// Sound files whose last page claims far more frames than the file holds (2^40, and 2^62 plus the
// true count, each with a valid page checksum) load with the frames they really decode (the
// decoder keeps the last block whole when the claim cannot trim it) and play to their end.
TEST_F(AudioManagerTest, SoundsThatOverstateTheirLengthPlayTheFramesTheyHold) {
    struct Case {
        const char* file;
        uint32_t channels;
    } cases[] = {
        {"last-granule-2pow40.ogg", 1},
        {"last-granule-2pow62-plus-true.ogg", 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        std::unique_ptr<PCMAudio> sound = VorbisAudioIO::loadOggVorbisFile(
            std::string(DRIFTMOOR_SOURCE_DIR) + "/fuzz/corpus/VorbisDecode/" + test.file);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->channelCount, test.channels);
        EXPECT_EQ(sound->frameCount, 6720u);
        EXPECT_EQ(sound->samples.size(), 6720u * test.channels * 2);
        sounds_[test.file] = std::move(sound);
    }
    start(R"({"a": "last-granule-2pow40.ogg", "b": "last-granule-2pow62-plus-true.ogg"})");
    AudioManager::play("a");
    AudioManager::play("b");
    mix(6719);
    EXPECT_EQ(AudioManager::activeVoiceCount(), 2);
    mix(1);
    EXPECT_EQ(AudioManager::activeVoiceCount(), 0);
}

TEST_F(AudioManagerTest, PlaybackRateChangesHowLongAnEffectLasts) {
    start(R"({"hit": "second.ogg"})");
    struct Case {
        float rate;
        size_t framesToEnd;
    } cases[] = {{2.0f, 22050}, {0.5f, 88200}, {1.5f, 44100}, {0.75f, 44100}};
    for (const Case& test : cases) {
        AudioManager::setPlaybackRate(test.rate);
        AudioManager::play("hit");
        // Whole repetitions only: a rate below 1 restarts its repetition at each buffer.
        mix(test.framesToEnd - 2);
        EXPECT_EQ(AudioManager::activeVoiceCount(), 1) << test.rate;
        mix(2);
        EXPECT_EQ(AudioManager::activeVoiceCount(), 0) << test.rate;
    }
}

TEST_F(AudioManagerTest, VoiceLimitSaturationAndPreferences) {
    start(R"({"loud": "loud.ogg"})");
    for (int index = 0; index < 97; index++) {
        AudioManager::play("loud");
    }
    EXPECT_EQ(AudioManager::activeVoiceCount(), 96);
    // The sum of 96 full-scale voices is held at the limiter's ceiling, neither wrapped nor
    // clipped; when they end, the gain comes back to unity and a quiet sound passes unchanged.
    std::vector<int16_t> out = mix(1000);
    for (int16_t sample : out) {
        EXPECT_GE(sample, AudioManager::LIMITER_CEILING - 1);
        EXPECT_LE(sample, AudioManager::LIMITER_CEILING);
    }
    mix(44100);
    sounds_["quiet.ogg"] = makeSound(1000, 1234);
    AudioManager::globalShutdown();
    start(R"({"loud": "loud.ogg", "quiet": "quiet.ogg"})");
    AudioManager::play("loud");
    AudioManager::play("quiet");
    out = mix(1);
    EXPECT_NEAR(out[0], AudioManager::LIMITER_CEILING, 1);
    mix(999 + 44100);
    AudioManager::play("quiet");
    EXPECT_EQ(mix(1)[0], 1234);
    mix(1000);
    sounds_["loud.ogg"] = makeSound(1000, -32768);

    preferences_["play_sound"] = false;
    AudioManager::play("loud");
    AudioManager::playRelative("loud", Vector2f{1.0f, 0.0f});
    EXPECT_EQ(AudioManager::activeVoiceCount(), 0);
}

TEST_F(AudioManagerTest, BrokenSoundListsAreReportedAndLeaveTheMixerSilent) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"[\"a\"]", "Error: sounds.json malformed (expected JSON_TYPE_OBJECT, but got 1)\n"},
        {"{\"a\": 3}",
         "Error: sounds.json malformed (expected subitem 0 to be JSON_TYPE_STRING, but got 3)\n"},
        {"{\"a\": \"gone.ogg\"}", "Error: Couldn't load \"gone.ogg\" (sounds.json subitem 0)\n"},
    };
    for (const Case& test : cases) {
        testing::internal::CaptureStderr();
        start(test.json);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.message) << test.json;
        AudioManager::play("a");
        EXPECT_EQ(AudioManager::activeVoiceCount(), 0);
        AudioManager::globalShutdown();
    }
    testing::internal::CaptureStderr();
    start("{");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Couldn't parse sounds.json: "),
              std::string::npos);
}

TEST_F(AudioManagerTest, MusicLoopsSeamlesslyThroughTheRing) {
    // 1.5 s of stereo music: the ring wraps the track twice in three seconds.
    std::vector<int16_t> tone = sineTone(66150, 2, 220, 44100);
    std::vector<uint8_t> ogg = encodeOggVorbis(tone, 2, 44100);
    std::ofstream("music.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<long>(ogg.size()));
    std::unique_ptr<PCMAudio> decoded = VorbisAudioIO::loadOggVorbisData(ogg.data(), ogg.size());
    ASSERT_TRUE(decoded);
    const int16_t* track = decoded->samples16();

    start("{}");
    preferences_["play_music"] = false;
    AudioManager::startMusic("music.ogg");
    EXPECT_FALSE(AudioManager::isMusicPlaying());
    preferences_["play_music"] = true;
    AudioManager::startMusic("music.ogg");
    ASSERT_TRUE(AudioManager::isMusicPlaying());

    // Ten seconds in buffers of 1024 frames, refilling after each: every output frame is the
    // track's frame at the same time modulo its length.
    size_t time = 0;
    bool allMatch = true;
    for (int buffer = 0; buffer < 430 && allMatch; buffer++) {
        std::vector<int16_t> out = mix(1024);
        for (size_t frame = 0; frame < 1024; frame++, time++) {
            size_t source = time % 66150;
            allMatch = allMatch && out[frame * 2] == track[source * 2] &&
                       out[frame * 2 + 1] == track[source * 2 + 1];
        }
        AudioManager::singleThreadStreamMusic();
    }
    EXPECT_TRUE(allMatch) << "diverged near frame " << time;

    AudioManager::pauseMusic();
    EXPECT_EQ(mix(1)[0], 0);
    AudioManager::resumeMusic();
    AudioManager::startMusic("music.ogg");  // the track starts over
    EXPECT_EQ(mix(1)[0], track[0]);
    AudioManager::stopMusic();
    EXPECT_FALSE(AudioManager::isMusicPlaying());
}

TEST_F(AudioManagerTest, WithoutAnOutputDeviceItSaysSoAndGoesOnSilently) {
    // An audio configuration that names a default device which does not exist, and no sound
    // server: the output cannot be opened, whatever hardware this machine has.
    std::ofstream("no-device.conf") << "pcm.default { type hw card 99 }\n"
                                       "ctl.default { type hw card 99 }\n";
    setenv("ALSA_CONFIG_PATH", (folder_ / "no-device.conf").c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", "driftmoor-no-server", 1);
    testing::internal::CaptureStderr();
    start(R"({"second": "second.ogg"})", true);
    std::string errors = testing::internal::GetCapturedStderr();
    unsetenv("ALSA_CONFIG_PATH");
    unsetenv("JACK_NO_START_SERVER");
    unsetenv("JACK_DEFAULT_SERVER");
    // One line in all, in words: neither the library's error number nor anything of the sound
    // library's or the sound server client's probing gets through.
    EXPECT_EQ(errors.rfind("Warning: No audio output could be opened (", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.find("returned"), std::string::npos) << errors;
    // The preferences say "Sound: unavailable" from this.
    EXPECT_TRUE(AudioManager::outputUnavailable());

    // Effects are still managed and the export's own mixing still works.
    AudioManager::setSpeakerOutput(false);
    AudioManager::play("second");
    EXPECT_EQ(AudioManager::activeVoiceCount(), 1);
    EXPECT_EQ(mix(1)[0], 1000);
    AudioManager::setSpeakerOutput(true);
}

// The sound server's client library answers at once, without being asked, when no server has its
// socket in place: asked, it opens its database in shared memory under a lock first, and a game
// ended at that moment would leave every later start waiting on the lock. Its shared memory is
// left untouched, and the answer is the one the library gives when no server runs.
extern "C" void* jack_client_open(const char* clientName, int options, int* status, ...);

TEST(SoundServerClient, IsNotAskedWhenNoServerHasItsSocketInPlace) {
    const std::filesystem::path database = "/dev/shm/jack_db-" + std::to_string(getuid());
    auto lastChange = [&] {
        std::error_code error;
        std::filesystem::file_time_type latest{};
        for (const auto& entry : std::filesystem::directory_iterator(database, error)) {
            latest = std::max(latest, entry.last_write_time(error));
        }
        return std::make_pair(std::filesystem::exists(database), latest);
    };
    const auto before = lastChange();
    const std::string server = "driftmoor-no-server-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    constexpr int NO_START_SERVER = 0x01;
    constexpr int SERVER_NAME = 0x04;
    constexpr int FAILED_WITHOUT_SERVER = 0x21;
    int status = 0;
    EXPECT_EQ(jack_client_open("driftmoor", NO_START_SERVER, &status), nullptr);
    EXPECT_EQ(status, FAILED_WITHOUT_SERVER);
    unsetenv("JACK_DEFAULT_SERVER");
    status = 0;
    EXPECT_EQ(jack_client_open("driftmoor", NO_START_SERVER | SERVER_NAME, &status, server.c_str()),
              nullptr);
    EXPECT_EQ(status, FAILED_WITHOUT_SERVER);
    EXPECT_EQ(lastChange(), before);
}

// The volume levels scale what the mixer adds: at 50 % a test tone's mixed samples, effect and
// music alike, are within one step of half of those at 100 %; at 0 % nothing is heard though the
// voice still plays; levels outside 0 to 100 are clamped. The on/off switches keep their meaning.
TEST_F(AudioManagerTest, VolumeLevelsScaleEffectsAndMusicInTheMixer) {
    std::vector<int16_t> mono = sineTone(4410, 1, 440, 44100);
    std::vector<uint8_t> effectBytes(mono.size() * 2);
    std::memcpy(effectBytes.data(), mono.data(), effectBytes.size());
    sounds_["tone.ogg"] =
        std::make_unique<PCMAudio>(2, 1, 44100, mono.size(), std::move(effectBytes));
    std::vector<int16_t> stereo = sineTone(66150, 2, 330, 44100);
    std::vector<uint8_t> ogg = encodeOggVorbis(stereo, 2, 44100);
    std::ofstream("music.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<long>(ogg.size()));
    start(R"({"tone": "tone.ogg"})");

    // What one channel mixes for 1000 frames at a level.
    enum Source { EFFECT, MUSIC };
    auto mixedAt = [&](Source source, int32_t level) {
        AudioManager::setSoundVolume(source == EFFECT ? level : 100);
        AudioManager::setMusicVolume(source == MUSIC ? level : 100);
        if (source == EFFECT) {
            AudioManager::play("tone");
        } else {
            AudioManager::startMusic("music.ogg");
        }
        std::vector<int16_t> out = mix(1000);
        AudioManager::stopMusic();
        mix(4410);  // the effect ends
        return out;
    };
    for (Source source : {EFFECT, MUSIC}) {
        const std::vector<int16_t> full = mixedAt(source, 100);
        const std::vector<int16_t> half = mixedAt(source, 50);
        ASSERT_GT(*std::max_element(full.begin(), full.end()), 5000) << source;
        for (size_t index = 0; index < full.size(); index++) {
            EXPECT_LE(std::abs(half[index] - full[index] / 2.0), 1.0) << source << " " << index;
        }
        const std::vector<int16_t> silent = mixedAt(source, 0);
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }))
            << source;
        EXPECT_EQ(mixedAt(source, 250), full) << source;
        EXPECT_EQ(mixedAt(source, -5), silent) << source;
    }
    // Muted at 0 % the effect still plays to its end, as at any level.
    AudioManager::setSoundVolume(0);
    AudioManager::play("tone");
    EXPECT_EQ(AudioManager::activeVoiceCount(), 1);
    // Switched off, nothing starts whatever the level.
    AudioManager::setSoundVolume(100);
    preferences_["play_sound"] = false;
    mix(4410);
    AudioManager::play("tone");
    EXPECT_EQ(AudioManager::activeVoiceCount(), 0);
}

// Music changes by crossfades: the new track rises as the old one falls, a track faded out holds
// its place and goes on from there when it comes back, a track played once ends by itself, and
// the ambient layer plays at the effects' level with the music switched off.
TEST_F(AudioManagerTest, MusicCrossfadesAndATrackFadedOutGoesOnWhereItWas) {
    std::map<std::string, std::unique_ptr<PCMAudio>> decoded;
    for (auto [name, frames, hz] : {std::tuple{"a.ogg", 132300, 220}, {"b.ogg", 88200, 330}}) {
        std::vector<uint8_t> ogg = encodeOggVorbis(sineTone(frames, 2, hz, 44100), 2, 44100);
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()), static_cast<long>(ogg.size()));
        decoded[name] = VorbisAudioIO::loadOggVorbisData(ogg.data(), ogg.size());
        ASSERT_TRUE(decoded[name]);
    }
    auto frameOf = [&](const char* name, size_t frame, int channel) {
        const PCMAudio& track = *decoded[name];
        return static_cast<double>(track.samples16()[(frame % track.frameCount) * 2 + channel]);
    };
    start("{}");
    EXPECT_EQ(AudioManager::musicRingBytes(), 3u * AudioManager::MUSIC_RING_FRAMES * 4);
    // Mixes `frames` frames in buffers of 1024, refilling the rings after each, and checks every
    // frame against `expected(k)` for the k-th frame.
    auto mixAndCompare = [&](size_t frames, double tolerance, auto expected) {
        size_t mismatches = 0;
        for (size_t done = 0; done < frames;) {
            size_t count = std::min<size_t>(1024, frames - done);
            std::vector<int16_t> out = mix(count);
            for (size_t k = 0; k < count; ++k) {
                for (int c = 0; c < 2; ++c) {
                    if (std::abs(out[k * 2 + c] - expected(done + k, c)) > tolerance) {
                        ++mismatches;
                    }
                }
            }
            done += count;
            AudioManager::singleThreadStreamMusic();
        }
        return mismatches;
    };
    const size_t fade = 22050;  // half a second
    // The fades are linear; the gain's steps round them to within a few thousandths.
    auto ramp = [&](size_t k) { return std::min(1.0, static_cast<double>(k + 1) / fade); };
    const double fading = 40.0;
    AudioManager::crossfadeMusic("a.ogg", 0.5);
    EXPECT_EQ(AudioManager::currentMusic(), "a.ogg");
    EXPECT_EQ(mixAndCompare(fade, fading,
                            [&](size_t k, int c) { return frameOf("a.ogg", k, c) * ramp(k); }),
              0u);
    EXPECT_EQ(
        mixAndCompare(fade, 0.0, [&](size_t k, int c) { return frameOf("a.ogg", fade + k, c); }),
        0u);
    AudioManager::crossfadeMusic("a.ogg", 0.5);  // already playing: nothing changes
    EXPECT_EQ(mixAndCompare(1000, 0.0,
                            [&](size_t k, int c) { return frameOf("a.ogg", 2 * fade + k, c); }),
              0u);

    // To b: a falls while b rises; then b alone.
    size_t aAt = 2 * fade + 1000;
    AudioManager::crossfadeMusic("b.ogg", 0.5);
    EXPECT_EQ(AudioManager::currentMusic(), "b.ogg");
    EXPECT_EQ(mixAndCompare(fade, fading,
                            [&](size_t k, int c) {
                                return frameOf("a.ogg", aAt + k, c) * (1.0 - ramp(k)) +
                                       frameOf("b.ogg", k, c) * ramp(k);
                            }),
              0u);
    EXPECT_EQ(
        mixAndCompare(1000, 0.0, [&](size_t k, int c) { return frameOf("b.ogg", fade + k, c); }),
        0u);
    // Back to a: it goes on from where it fell silent, half a second on (give or take the few
    // frames by which its fade ended early), not from its start.
    AudioManager::crossfadeMusic("a.ogg", 0.5);
    mixAndCompare(fade, 1e9, [](size_t, int) { return 0.0; });
    std::vector<int16_t> after = mix(4410);
    bool found = false;
    for (size_t offset = aAt + 2 * fade - 8; offset <= aAt + 2 * fade + 8 && !found; ++offset) {
        bool all = true;
        for (size_t k = 0; k < 4410 && all; ++k) {
            all = after[k * 2] == frameOf("a.ogg", offset + k, 0) &&
                  after[k * 2 + 1] == frameOf("a.ogg", offset + k, 1);
        }
        found = all;
    }
    EXPECT_TRUE(found) << "a didn't go on where it was";
    AudioManager::singleThreadStreamMusic();

    // b once, at once: it plays to its end and then the music is silent.
    AudioManager::crossfadeMusic("b.ogg", 0.0, false);
    EXPECT_FALSE(AudioManager::musicFinished());
    EXPECT_EQ(mixAndCompare(88200, 0.0, [&](size_t k, int c) { return frameOf("b.ogg", k, c); }),
              0u);
    EXPECT_EQ(mixAndCompare(44100, 0.0, [](size_t, int) { return 0.0; }), 0u);
    EXPECT_TRUE(AudioManager::musicFinished());
    EXPECT_EQ(AudioManager::currentMusic(), "");

    // The ambient layer, with the music off: at the effects' level.
    AudioManager::stopMusic();
    preferences_["play_music"] = false;
    AudioManager::crossfadeMusic("b.ogg");
    EXPECT_FALSE(AudioManager::isMusicPlaying());
    AudioManager::playAmbience("a.ogg", 0.0);
    EXPECT_EQ(AudioManager::currentAmbience(), "a.ogg");
    EXPECT_EQ(mixAndCompare(1000, 0.0, [&](size_t k, int c) { return frameOf("a.ogg", k, c); }),
              0u);
    AudioManager::setSoundVolume(50);
    EXPECT_EQ(mixAndCompare(1000, 1.0,
                            [&](size_t k, int c) { return frameOf("a.ogg", 1000 + k, c) / 2; }),
              0u);
    AudioManager::playAmbience("", 0.0);
    EXPECT_EQ(AudioManager::currentAmbience(), "");
    EXPECT_EQ(mixAndCompare(1000, 0.0, [](size_t, int) { return 0.0; }), 0u);
}
