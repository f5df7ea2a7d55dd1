// Which music the game asks for as the player moves: floors, a boss fight and its end, a death,
// the win; and a score read from a document that may be wrong anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/view/MusicDirector.h"
#include "game/view/MusicScore.h"
#include "serialization/JSONParser.h"

namespace {

MusicScore scoreOf(const char* text) {
    auto document = JSONParser::loadString(text);
    EXPECT_NE(document, nullptr) << text;
    return document ? MusicScore::fromJSON(*document) : MusicScore();
}

const char* const kScore = R"({
  "menu": "menu.ogg", "victory": "victory.ogg", "death": "death.ogg",
  "floors": [
    {"theme": "keep.ogg", "ambience": "wind.ogg", "boss": "boss.ogg",
     "rooms": ["hall", "gate", "vault"], "boss_rooms": ["gate"]},
    {"theme": "caves.ogg", "ambience": "drips.ogg", "boss": "last.ogg",
     "rooms": ["cave", "lair"], "boss_rooms": ["lair"]}
  ],
  "rooms": {"vault": "menu.ogg"}
})";

TEST(MusicDirector, FollowsThePlayerThroughFloorsABossFightADeathAndTheWin) {
    const MusicScore score = scoreOf(kScore);
    MusicDirector director(score);
    using Moment = MusicDirector::Moment;
    const struct {
        Moment now;
        const char* music;
        bool loop;
        const char* ambience;
    } steps[] = {
        {{"hall", true, true, false, false}, "keep.ogg", true, "wind.ogg"},
        // A room naming its own track.
        {{"vault", true, false, false, false}, "menu.ogg", true, "wind.ogg"},
        // The boss room: its theme while enemies are left, through a death and back.
        {{"gate", true, true, false, false}, "boss.ogg", true, "wind.ogg"},
        {{"gate", false, true, false, false}, "death.ogg", false, "wind.ogg"},
        {{"gate", true, true, false, false}, "boss.ogg", true, "wind.ogg"},
        // The boss falls: the victory piece to its end, then the floor's theme.
        {{"gate", true, false, false, false}, "victory.ogg", false, "wind.ogg"},
        {{"gate", true, false, false, false}, "victory.ogg", false, "wind.ogg"},
        {{"gate", true, false, false, true}, "keep.ogg", true, "wind.ogg"},
        // A cleared boss room entered again is only a room.
        {{"hall", true, false, false, false}, "keep.ogg", true, "wind.ogg"},
        {{"gate", true, false, false, false}, "keep.ogg", true, "wind.ogg"},
        // The next floor; a death outside a fight, then the theme again.
        {{"cave", true, true, false, false}, "caves.ogg", true, "drips.ogg"},
        {{"cave", false, true, false, false}, "death.ogg", false, "drips.ogg"},
        {{"cave", true, true, false, false}, "caves.ogg", true, "drips.ogg"},
        // Leaving a boss fight before the end: the theme outside, the fight again inside.
        {{"lair", true, true, false, false}, "last.ogg", true, "drips.ogg"},
        {{"cave", true, true, false, false}, "caves.ogg", true, "drips.ogg"},
        {{"lair", true, true, false, false}, "last.ogg", true, "drips.ogg"},
        // The win.
        {{"lair", true, true, true, false}, "victory.ogg", false, "drips.ogg"},
        // A room on no floor: silence.
        {{"nowhere", true, false, false, false}, "", true, ""},
    };
    int index = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(index++);
        const MusicDirector::Cue cue = director.cue(step.now);
        EXPECT_EQ(cue.music, step.music);
        EXPECT_EQ(cue.loop, step.loop);
        EXPECT_EQ(cue.ambience, step.ambience);
    }
}

TEST(MusicScore, MembersOfTheWrongKindCountAsMissing) {
    const char* const documents[] = {
        R"({})",
        R"([])",
        R"({"menu": 3, "floors": {"theme": "x"}, "rooms": ["a"]})",
        R"({"floors": [3, "x", {"theme": 1, "rooms": "hall", "boss_rooms": [1, null]}]})",
        R"({"floors": [{"rooms": [1, "hall"]}], "rooms": {"hall": 2}})",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        const MusicScore score = scoreOf(text);
        EXPECT_EQ(score.menu, "");
        EXPECT_EQ(score.themeOf("hall"), "");
        EXPECT_FALSE(score.isBossRoom("hall"));
        MusicDirector director(score);
        EXPECT_EQ(director.cue({"hall", true, true, false, false}).music, "");
    }
    // A room that two floors name stays on the first.
    const MusicScore twice = scoreOf(
        R"({"floors": [{"theme": "a.ogg", "rooms": ["hall"]}, {"theme": "b.ogg", "rooms": ["hall"]}]})");
    EXPECT_EQ(twice.themeOf("hall"), "a.ogg");
}

}  // namespace
