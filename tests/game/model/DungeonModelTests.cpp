/*
 * Exercises reading, writing and refusing a dungeon description in JSON. One sample document feeds
 * the tests: it is parsed and checked field by field, written out and parsed again for comparison,
 * and then damaged in one place at a time to see that loading fails. The damaged texts are loaded
 * into a model that already holds the good dungeon, which shows that a failed load leaves the
 * earlier content in place.
 */
#include "game/model/DungeonModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"
#include "tests/game/model/DungeonFixture.h"

namespace {

// The refusal cases find their text in here character for character, so a change of spacing or
// wording must be repeated in that table. The unread "note" shows that unknown keys are tolerated.
const char* const kDungeon = R"({
  "format_version": 1,
  "start": {"room": "hall", "position": {"x": 1.5, "y": 3.25}, "facing": "NORTHWEST"},
  "rooms": ["rooms/hall.json", "rooms/cellar.json"],
  "exits": {
    "hall_east": {"room": "cellar", "position": {"x": 2.5, "y": 4}},
    "the_end": {"room": "__DUNGEON_COMPLETE__"},
    "cellar_west": {"room": "hall", "position": {"x": -1, "y": 0.5}, "note": "ignored"}
  }
})";

// Exits are compared index by index, so their order has to survive as well. The assertion on the
// counts keeps the loop from reading past the end of b; being fatal, it leaves this helper but not
// the test that called it.
void expectSameDungeon(const DungeonModel& a, const DungeonModel& b) {
    EXPECT_EQ(a.startRoom, b.startRoom);
    EXPECT_EQ(a.startPosition, b.startPosition);
    EXPECT_EQ(a.startFacing, b.startFacing);
    EXPECT_EQ(a.roomFiles, b.roomFiles);
    ASSERT_EQ(a.exitCount(), b.exitCount());
    for (size_t index = 0; index < a.exitCount(); index++) {
        EXPECT_EQ(a.exits[index].name, b.exits[index].name);
        EXPECT_EQ(a.exits[index].room, b.exits[index].room);
        EXPECT_EQ(a.exits[index].position, b.exits[index].position);
    }
}

TEST(DungeonModel, ReadsStartRoomsAndExitsInFileOrder) {
    auto reader = readerFor(kDungeon);
    std::unique_ptr<DungeonModel> dungeon = DungeonModel::deserialize(*reader);
    ASSERT_NE(dungeon, nullptr);
    EXPECT_EQ(dungeon->startRoom, Atom::fromString("hall"));
    EXPECT_EQ(dungeon->startPosition, (Vector2f{1.5f, 3.25f}));
    EXPECT_EQ(dungeon->startFacing, CompassDirection::NORTHWEST);
    EXPECT_EQ(dungeon->roomFiles,
              (std::vector<std::string>{"rooms/hall.json", "rooms/cellar.json"}));
    ASSERT_EQ(dungeon->exitCount(), 3u);
    EXPECT_EQ(dungeon->exits[0].name, Atom::fromString("hall_east"));
    EXPECT_EQ(dungeon->exits[0].room, Atom::fromString("cellar"));
    EXPECT_EQ(dungeon->exits[0].position, (Vector2f{2.5f, 4.0f}));
    // A completing exit needs no position and is placed at the origin.
    EXPECT_EQ(dungeon->exits[1].room, DUNGEON_COMPLETE_ROOM);
    EXPECT_EQ(dungeon->exits[1].position, (Vector2f{0.0f, 0.0f}));
    EXPECT_EQ(dungeon->exits[2].position, (Vector2f{-1.0f, 0.5f}));
    // Comparing addresses shows that the lookup returns the stored exit itself; an unknown name
    // gives null.
    EXPECT_EQ(dungeon->findExit(Atom::fromString("the_end")), &dungeon->exits[1]);
    EXPECT_EQ(dungeon->findExit(Atom::fromString("nowhere")), nullptr);
}

TEST(DungeonModel, AnEmptyModelFacesSouth) {
    EXPECT_EQ(DungeonModel::create()->startFacing, CompassDirection::SOUTH);
}

TEST(DungeonModel, WritesWhatItReads) {
    auto reader = readerFor(kDungeon);
    std::unique_ptr<DungeonModel> original = DungeonModel::deserialize(*reader);
    ASSERT_NE(original, nullptr);
    JSONSerializationContext writer;
    original->serialize(writer);
    std::optional<std::string> text = writer.writeToString(JSON_EMITTER_FORMAT_COMPACT);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("\"format_version\":1"), std::string::npos) << *text;
    // The compact format has no spaces, so this pattern would match if a position directly
    // followed the room. A completing exit is written without one, although the model holds (0, 0)
    // for it.
    EXPECT_EQ(text->find("\"the_end\":{\"room\":\"__DUNGEON_COMPLETE__\",\"position\""),
              std::string::npos)
        << *text;

    auto rereader = readerFor(*text);
    std::unique_ptr<DungeonModel> copy = DungeonModel::deserialize(*rereader);
    ASSERT_NE(copy, nullptr);
    expectSameDungeon(*original, *copy);
}

TEST(DungeonModel, RefusesBrokenDocumentsAndKeepsItsContent) {
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        // Whether the reader's status is still OK after the refusal. An unsupported version is
        // well-formed data that the model itself turns down, while a missing or mistyped value
        // leaves an error in the reader.
        bool statusZero;
    };
    // Each text is replaced at its first occurrence. The start room's pattern also fits the
    // cellar_west exit, but the start comes earlier in the document. The position removed belongs
    // to hall_east, which leads to a real room and therefore needs one.
    const Case cases[] = {
        {"another format version", "\"format_version\": 1", "\"format_version\": 2", true},
        {"no rooms", "\"rooms\"", "\"chambers\"", false},
        {"an unknown facing", "NORTHWEST", "UPWARDS", false},
        {"a room exit without position", "\"position\": {\"x\": 2.5, \"y\": 4}", "\"p\": 0", false},
        {"a mistyped start room", "\"room\": \"hall\",", "\"room\": 7,", false},
    };
    auto good = readerFor(kDungeon);
    std::unique_ptr<DungeonModel> dungeon = DungeonModel::deserialize(*good);
    ASSERT_NE(dungeon, nullptr);
    for (const Case& c : cases) {
        std::string text = kDungeon;
        size_t at = text.find(c.from);
        // Guards against a pattern that no longer occurs in the document, since replacing at npos
        // would throw.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        auto reader = readerFor(text);
        EXPECT_FALSE(dungeon->loadSerializedData(*reader)) << c.what;
        EXPECT_EQ(reader->status == SERIALIZATION_ERROR_OK, c.statusZero) << c.what;
        // The model still holds the values from the good document, even where the damage lies
        // after parts that could already have been read.
        EXPECT_EQ(dungeon->startRoom, Atom::fromString("hall")) << c.what;
        EXPECT_EQ(dungeon->exitCount(), 3u) << c.what;
        // The first reader has been used and may carry an error, so the second attempt starts from
        // a new one. Here the failure shows as a null model.
        auto again = readerFor(text);
        EXPECT_EQ(DungeonModel::deserialize(*again), nullptr) << c.what;
    }
}

}  // namespace
