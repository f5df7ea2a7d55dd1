/*
 * Checks the table of enemy kinds from three sides: its names survive a trip through a room file,
 * its factories build the kind their row stands for, and a row with something missing is reported
 * in words. The first two tests loop over the rows themselves, so a new kind is covered as soon as
 * it has a row, though the counts of kinds and bosses must then be raised by hand. A recording
 * field visitor lets the second test look at save fields without a real save.
 */
#include "game/model/EnemyCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/model/DungeonRoomModel.h"
#include "game/model/StateFieldVisitor.h"
#include "serialization/JSONSerializationContext.h"
#include "tests/game/model/DungeonFixture.h"
#include "tests/game/model/EnemyTestRoom.h"

namespace {

// Room files name every kind; the name reads back as the kind and writes out as the same name.
TEST(EnemyCatalogTest, EveryKindIsNamedInRoomFilesAndTodaysValuesStay) {
    EXPECT_EQ(EnemyCatalog::kinds().size(), 8u);
    EXPECT_STREQ(EnemyCatalog::kind(ENEMY_TYPE_BERSERKER)->fileName, "berserker");
    EXPECT_STREQ(EnemyCatalog::kind(ENEMY_TYPE_RANGER)->fileName, "ranger");
    EXPECT_STREQ(EnemyCatalog::kind(ENEMY_TYPE_WARDEN)->fileName, "first_boss");
    // Valid types run from 0 to 7, so 8 is the first one past the end. Both it and a negative type
    // give null instead of reading outside the table.
    EXPECT_EQ(EnemyCatalog::kind(8), nullptr);
    EXPECT_EQ(EnemyCatalog::kind(-1), nullptr);
    int bosses = 0;
    for (const EnemyKind& kind : EnemyCatalog::kinds()) {
        SCOPED_TRACE(kind.fileName);
        bosses += kind.description.boss ? 1 : 0;
        // Compares addresses, not contents: the description must be the one inside the row, so
        // that there is no second copy to fall out of step.
        EXPECT_EQ(&describeEnemyType(kind.type), &kind.description);
        EXPECT_NE(std::string(kind.description.name), "");
        // Rank 9 lies beyond the three ranks of a row and is held to the last one. With healths of
        // {3, 8, 20} it would give 20.
        EXPECT_EQ(EnemyCatalog::maxHealth(kind.type, 9), kind.maxHealth[2]);
        // The smallest room that holds one enemy. Only the type changes from kind to kind, so a
        // failure to load points at the name.
        const std::string room = std::string(R"({"format_version": 5, "name": "r",
          "tile_map": {"file": "r.png", "color_map": "c.json", "canvas": "t.json"},
          "enemies": [{"type": ")") +
                                 kind.fileName + R"(", "rank": 1,
            "start": {"position": {"x": 2.5, "y": 3.5}, "facing": "EAST"},
            "inventory": [], "patrol_route": []}],
          "objects": [], "exits": {}})";
        auto reader = readerFor(room);
        std::unique_ptr<DungeonRoomModel> model = DungeonRoomModel::deserialize(*reader);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->enemyCount(), 1u);
        EXPECT_EQ(model->enemies[0].type, kind.type);
        JSONSerializationContext writer;
        model->serialize(writer);
        // The compact format matters: the text searched for below has no space after the colon.
        std::optional<std::string> text = writer.writeToString(JSON_EMITTER_FORMAT_COMPACT);
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find(std::string("\"type\":\"") + kind.fileName + "\""), std::string::npos)
            << *text;
    }
    EXPECT_EQ(bosses, 3);
}

}  // namespace

namespace {

// Writes down the names of a walk over an object's fields, and stands in for a save reader that
// finds `forcedValue` under the name `forcedName`.
class FieldNames : public StateFieldVisitor {
  public:
    std::vector<std::string> names;
    std::vector<std::string> refused;
    std::string forcedName;
    int32_t forcedValue = 0;

    void field(const char* name, bool&) override { names.emplace_back(name); }
    // The one overload that can change what it visits. It acts as a loaded save would, putting the
    // forced value in place of the object's own when the names match as text.
    void field(const char* name, int32_t& value) override {
        names.emplace_back(name);
        if (name == forcedName) {
            value = forcedValue;
        }
    }
    void field(const char* name, uint32_t&) override { names.emplace_back(name); }
    void field(const char* name, float&) override { names.emplace_back(name); }
    void field(const char* name, size_t&) override { names.emplace_back(name); }
    void field(const char* name, Vector2f&) override { names.emplace_back(name); }
    void field(const char* name, Rect4f&) override { names.emplace_back(name); }
    void field(const char* name, Atom&) override { names.emplace_back(name); }
    void field(const char* name, std::vector<Vector2f>&) override { names.emplace_back(name); }
    void field(const char* name, std::vector<int32_t>&) override { names.emplace_back(name); }
    void field(const char* name, std::unique_ptr<InventoryModel>&) override {
        names.emplace_back(name);
    }
    void reference(const char* name, GameObjectModel*&) override { names.emplace_back(name); }

  protected:
    // Keeps the refused name instead of failing, so a test can count refusals after the walk.
    void refuse(const char* name) override { refused.emplace_back(name); }
};

// Every row is complete, factory included, and makes its own kind; the saves' bound on
// "enemy_type" is the catalogue's last kind.
TEST(EnemyCatalogTest, EveryRowMakesItsKindWhichWalksFieldsOfItsOwn) {
    // Types must fill the range without a gap, because the bound on saved types is the highest
    // type and not a search through the rows.
    ASSERT_EQ(EnemyCatalog::highestType(), static_cast<int32_t>(EnemyCatalog::kinds().size()) - 1);
    EnemyTestRoom room = EnemyTestRoom::open(8, 8);
    for (const EnemyKind& kind : EnemyCatalog::kinds()) {
        SCOPED_TRACE(kind.fileName);
        const char* problem = EnemyCatalog::problemOf(kind);
        // The message is only streamed when the check fails, and then the pointer is not null.
        EXPECT_EQ(problem, nullptr) << problem;
        EnemySpawn spawn;
        spawn.type = kind.type;
        spawn.rank = 1;
        spawn.position = {3.5f, 3.5f};
        std::unique_ptr<EnemyModel> enemy = EnemyCatalog::create(spawn, room.room.get());
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->enemyType, kind.type);
        EXPECT_EQ(enemy->maxHealth, kind.maxHealth[1]);

        FieldNames walk;
        enemy->visitFields(walk);
        ASSERT_FALSE(walk.names.empty());
        EXPECT_EQ(walk.names.front(), "type");
        const auto shared = std::find(walk.names.begin(), walk.names.end(), "search_timer");
        ASSERT_NE(shared, walk.names.end());
        // "search_timer" closes the fields that all kinds share. If it were the last name the
        // distance to the end would be 1, so more than 1 means the kind added something after it.
        EXPECT_GT(walk.names.end() - shared, 1) << "the kind walks no fields of its own";
    }
    EnemySpawn unknown;
    unknown.type = EnemyCatalog::highestType() + 1;
    EXPECT_EQ(EnemyCatalog::create(unknown, room.room.get()), nullptr);

    // The last kind is used because its own type equals the bound: storing the bound leaves the
    // enemy what it was.
    const EnemyKind& last = EnemyCatalog::kinds().back();
    EnemySpawn spawn;
    spawn.type = last.type;
    std::unique_ptr<EnemyModel> enemy = EnemyCatalog::create(spawn, room.room.get());
    // With eight kinds these are 7, which is accepted, and 8, which is refused once.
    for (int32_t stored : {EnemyCatalog::highestType(), EnemyCatalog::highestType() + 1}) {
        FieldNames reader;
        reader.forcedName = "enemy_type";
        reader.forcedValue = stored;
        enemy->visitFields(reader);
        EXPECT_EQ(reader.refused.size(), stored > EnemyCatalog::highestType() ? 1u : 0u)
            << "enemy_type " << stored;
    }
}

// A row that lacks something says what in one line; the catalogue's own rows are checked the
// same way while it compiles.
TEST(EnemyCatalogTest, AnIncompleteRowSaysWhatItLacks) {
    // The base for the cases below. It has to be a kind that shoots, or taking away its shot sound
    // would be no fault.
    const EnemyKind complete = *EnemyCatalog::kind(ENEMY_TYPE_SENTRY);
    // A row without a look is caught while the catalogue compiles.
    static_assert(
        EnemyCatalog::problemOf(EnemyKind{
            ENEMY_TYPE_SENTRY, "sentry", {"sentry", false}, true, {3, 8, 20}, nullptr, {}}) !=
        nullptr);
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*spoil)(EnemyKind&);
        const char* line;
    };
    const Case cases[] = {
        {"no file name", [](EnemyKind& kind) { kind.fileName = ""; },
         "an enemy kind has no file name for room files"},
        {"no shown name", [](EnemyKind& kind) { kind.description.name = nullptr; },
         "an enemy kind has no name a player reads"},
        {"no factory", [](EnemyKind& kind) { kind.create = nullptr; },
         "an enemy kind has no factory: name its class's spawn in its row"},
        {"no look", [](EnemyKind& kind) { kind.look = EnemyLook{}; },
         "an enemy kind has no look: give its row opaque disc colours for every rank"},
        {"a rank without colours", [](EnemyKind& kind) { kind.look.ranks[2] = {}; },
         "an enemy kind has no look: give its row opaque disc colours for every rank"},
        {"a marker without colour", [](EnemyKind& kind) { kind.look.markerColor = 0; },
         "an enemy kind has a marker without a colour"},
        {"no block sound", [](EnemyKind& kind) { kind.look.blockSound = nullptr; },
         "an enemy kind has no sound for a blow that does no damage"},
        {"a silent shooter", [](EnemyKind& kind) { kind.look.shootSound = nullptr; },
         "an enemy kind shoots without a sound for its shots"},
    };
    // Shows that the untouched row passes, so a complaint in the loop comes from what the case
    // spoiled.
    EXPECT_EQ(EnemyCatalog::problemOf(complete), nullptr);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A fresh copy for each case keeps one fault from hiding the next.
        EnemyKind spoilt = complete;
        test.spoil(spoilt);
        const char* problem = EnemyCatalog::problemOf(spoilt);
        ASSERT_NE(problem, nullptr);
        EXPECT_STREQ(problem, test.line);
    }
}

}  // namespace
