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
        // Moments: room, player alive, highest rank of the enemies left (-1 none), dungeon
        // complete, piece played out.
        {{"hall", true, 0, false, false}, "keep.ogg", true, "wind.ogg"},
        // A room naming its own track.
        {{"vault", true, -1, false, false}, "menu.ogg", true, "wind.ogg"},
        // The boss room (a rank-1 captain and a rank-0 guard): its theme until the captain
        // falls, through a death and back.
        {{"gate", true, 1, false, false}, "boss.ogg", true, "wind.ogg"},
        {{"gate", false, 1, false, false}, "death.ogg", false, "wind.ogg"},
        {{"gate", true, 1, false, false}, "boss.ogg", true, "wind.ogg"},
        // The captain falls, the guard is left: the victory piece to its end, then the theme.
        {{"gate", true, 0, false, false}, "victory.ogg", false, "wind.ogg"},
        {{"gate", true, 0, false, false}, "victory.ogg", false, "wind.ogg"},
        {{"gate", true, 0, false, true}, "keep.ogg", true, "wind.ogg"},
        // A boss room won is only a room, with or without its guard.
        {{"hall", true, 0, false, false}, "keep.ogg", true, "wind.ogg"},
        {{"gate", true, 0, false, false}, "keep.ogg", true, "wind.ogg"},
        // ...until a death there sets the room back, captain and all.
        {{"gate", false, 0, false, false}, "death.ogg", false, "wind.ogg"},
        {{"gate", true, 1, false, false}, "boss.ogg", true, "wind.ogg"},
        {{"gate", true, -1, false, false}, "victory.ogg", false, "wind.ogg"},
        // The next floor; a death outside a fight, then the theme again.
        {{"cave", true, 2, false, false}, "caves.ogg", true, "drips.ogg"},
        {{"cave", false, 2, false, false}, "death.ogg", false, "drips.ogg"},
        {{"cave", true, 2, false, false}, "caves.ogg", true, "drips.ogg"},
        // Leaving a boss fight before its end: the theme outside, the fight again inside.
        {{"lair", true, 2, false, false}, "last.ogg", true, "drips.ogg"},
        {{"cave", true, 2, false, false}, "caves.ogg", true, "drips.ogg"},
        {{"lair", true, 2, false, false}, "last.ogg", true, "drips.ogg"},
        // The win.
        {{"lair", true, 2, true, false}, "victory.ogg", false, "drips.ogg"},
        // A room on no floor: silence.
        {{"nowhere", true, -1, false, false}, "", true, ""},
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
        EXPECT_EQ(director.cue({"hall", true, 1, false, false}).music, "");
    }
    // A room that two floors name stays on the first.
    const MusicScore twice = scoreOf(
        R"({"floors": [{"theme": "a.ogg", "rooms": ["hall"]}, {"theme": "b.ogg", "rooms": ["hall"]}]})");
    EXPECT_EQ(twice.themeOf("hall"), "a.ogg");
}

}  // namespace
