// The music as a recorded game hears it: the speedster's session played through the keep, its
// captain's fight and the stairs down, the music director choosing each frame's music from the
// shipped score and the mixer rendering it as the export does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/view/MusicDirector.h"
#include "game/view/MusicScore.h"
#include "input/InputSession.h"
#include "serialization/JSONParser.h"
#include "tools/replay/HeadlessGame.h"

namespace {

const std::string kResources = std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources";
const std::string kSessions = std::string(DRIFTMOOR_SOURCE_DIR) + "/tests/fixtures/sessions/";
// One exported frame's sound: 1/60 s.
constexpr size_t kFrameSamples = 735;

// The step at which the session's run record says the player first entered `room`.
uint32_t entryStep(const JSONNode& record, const std::string& room) {
    size_t rooms = record.subitemIndexForKey("rooms");
    if (rooms == JSON_SUBITEM_NOT_FOUND) {
        return 0;
    }
    for (const JSONNode& entry : record.subitems[rooms].subitems) {
        size_t name = entry.subitemIndexForKey("room");
        size_t step = entry.subitemIndexForKey("step");
        if (name != JSON_SUBITEM_NOT_FOUND && step != JSON_SUBITEM_NOT_FOUND &&
            entry.subitems[name].string == room) {
            return static_cast<uint32_t>(entry.subitems[step].number);
        }
    }
    return 0;
}

double rmsOf(const std::vector<int16_t>& samples, size_t firstFrame, size_t frames) {
    double sum = 0;
    for (size_t i = firstFrame * 2; i < (firstFrame + frames) * 2; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(frames * 2));
}

TEST(MusicFollowsPlay, TheKeepsThemeGivesWayToTheBossThenAFanfareThenTheCaverns) {
    auto session = InputSession::loadFile(kSessions + "speedster.session");
    ASSERT_NE(session, nullptr);
    auto record = JSONParser::loadFile(kSessions + "speedster.record.json");
    ASSERT_NE(record, nullptr);
    const uint32_t gatehouse = entryStep(*record, "gatehouse");
    const uint32_t caveMouth = entryStep(*record, "cave_mouth");
    ASSERT_GT(gatehouse, 0u);
    ASSERT_GT(caveMouth, gatehouse);
    auto game = HeadlessGame::open(kResources);
    ASSERT_NE(game, nullptr);
    std::unique_ptr<GameplaySimulation> simulation = game->start(4, session.get());
    ASSERT_NE(simulation, nullptr);

    AudioManager::Host host;
    host.preferenceIsTrue = [](const char*) { return true; };
    testing::internal::CaptureStderr();  // no effects are loaded: each says so
    AudioManager::globalInit(host, false);
    testing::internal::GetCapturedStderr();
    MusicDirector director(MusicScore::forDungeon(HeadlessGame::DUNGEON_PATH));

    // Each change of music: the frame it came in, the steps played by then, and the tracks.
    struct Change {
        size_t frame;
        uint32_t steps;
        std::string music, ambience;
    };
    std::vector<Change> changes;
    std::vector<int16_t> mixed;
    std::vector<int16_t> buffer(kFrameSamples * 2);
    // Through the stairs down and six seconds of the caverns.
    for (size_t frame = 0; frame < caveMouth / 2 + 360; ++frame) {
        simulation->step();
        simulation->step();
        director.update(*simulation->gameStateModel(), simulation->dungeonComplete());
        AudioManager::singleThreadStreamMusic();
        AudioManager::mixSamples(buffer.data(), kFrameSamples);
        mixed.insert(mixed.end(), buffer.begin(), buffer.end());
        const std::string music = AudioManager::currentMusic();
        const std::string ambience = AudioManager::currentAmbience();
        if (changes.empty() || changes.back().music != music ||
            changes.back().ambience != ambience) {
            changes.push_back({frame, simulation->stepCount(), music, ambience});
        }
    }
    AudioManager::globalShutdown();

    std::vector<std::string> heard;
    for (const Change& change : changes) {
        heard.push_back(change.music + " " + change.ambience);
    }
    const std::vector<std::string> expected = {
        "music/keep.ogg music/ambience_keep.ogg",
        "music/boss.ogg music/ambience_keep.ogg",
        "music/victory.ogg music/ambience_keep.ogg",
        "music/caverns.ogg music/ambience_caverns.ogg",
    };
    ASSERT_EQ(heard, expected);
    // The boss theme comes in as the speedster enters the gatehouse, the victory piece as the
    // captain falls, and the caverns' theme (the fanfare cut short) as the speedster reaches the
    // cave mouth.
    EXPECT_EQ(changes[1].steps, gatehouse);
    EXPECT_GT(changes[2].frame, changes[1].frame);
    EXPECT_EQ(changes[3].steps, caveMouth);

    // Every change is a crossfade: through the second after it the sound never drops out, and it
    // never clips anywhere.
    const size_t second = 44100;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.music);
        const size_t at = change.frame * kFrameSamples;
        for (size_t window = at; window + 2205 <= std::min(mixed.size() / 2, at + second);
             window += 2205) {
            EXPECT_GT(rmsOf(mixed, window, 2205), 150.0)
                << "silent at " << window / 44100.0 << " s";
        }
    }
    const auto [low, high] = std::minmax_element(mixed.begin(), mixed.end());
    EXPECT_GT(*low, -32768);
    EXPECT_LT(*high, 32767);
}

}  // namespace
