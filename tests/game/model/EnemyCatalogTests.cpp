#include "game/model/EnemyCatalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/model/DungeonRoomModel.h"
#include "serialization/JSONSerializationContext.h"
#include "tests/game/model/DungeonFixture.h"

namespace {

// Room files name every kind; the name reads back as the kind and writes out as the same name.
TEST(EnemyCatalogTest, EveryKindIsNamedInRoomFilesAndTodaysValuesStay) {
    EXPECT_EQ(EnemyCatalog::kinds().size(), 8u);
    EXPECT_STREQ(EnemyCatalog::kind(ENEMY_TYPE_BERSERKER)->fileName, "berserker");
    EXPECT_STREQ(EnemyCatalog::kind(ENEMY_TYPE_RANGER)->fileName, "ranger");
    EXPECT_STREQ(EnemyCatalog::kind(ENEMY_TYPE_FIRST_BOSS)->fileName, "first_boss");
    EXPECT_EQ(EnemyCatalog::kind(8), nullptr);
    EXPECT_EQ(EnemyCatalog::kind(-1), nullptr);
    int bosses = 0;
    for (const EnemyKind& kind : EnemyCatalog::kinds()) {
        SCOPED_TRACE(kind.fileName);
        bosses += kind.description.boss ? 1 : 0;
        EXPECT_EQ(&describeEnemyType(kind.type), &kind.description);
        EXPECT_NE(std::string(kind.description.name), "");
        EXPECT_EQ(EnemyCatalog::maxHealth(kind.type, 9), kind.maxHealth[2]);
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
        std::optional<std::string> text = writer.writeToString(JSON_EMITTER_FORMAT_COMPACT);
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find(std::string("\"type\":\"") + kind.fileName + "\""), std::string::npos)
            << *text;
    }
    EXPECT_EQ(bosses, 3);
}

}  // namespace
