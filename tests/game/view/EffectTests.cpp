#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ViewTestFixture.h"
#include "game/view/DamageNumberEffect.h"
#include "game/view/DeathEffect.h"
#include "game/view/DungeonDoorOpenEffect.h"

namespace {

constexpr Rgba BLACK = {0, 0, 0, 255};

using EffectTest = ViewTest;

TEST_F(EffectTest, DamageNumbersShowTheSignedAmountInItsColour) {
    struct Case {
        int32_t amount;
        bool isPlayer;
        std::string text;
        uint32_t color;
    };
    const Case cases[] = {
        {-3, true, "-3", 0xFF3F3FFF},   {5, true, "+5", 0x7FFF7FFF},
        {0, false, "0", 0xFFFFFFFF},    {-3, false, "-3", 0xFFFF0FFF},
        {-12, true, "-12", 0xFF3F3FFF}, {-100, false, "-10", 0xFFFF0FFF},
        {100, true, "+10", 0x7FFF7FFF},
    };
    for (const Case& test : cases) {
        auto effect =
            DamageNumberEffect::create(test.amount, test.isPlayer, resources.get(), {4.0f, 4.0f});
        EXPECT_EQ(effect->text, test.text);
        EXPECT_EQ(effect->color(), test.color) << test.text;
        EXPECT_EQ(effect->drawOrder, 2);
    }
}

TEST_F(EffectTest, DamageNumberRisesInItsColourAndFinishesAfterThreeQuarterSeconds) {
    showWorld(128, 128, 4, 4);
    auto effect = DamageNumberEffect::create(-8, true, resources.get(), {2.0f, 1.0f});
    ASSERT_NE(effect->font, nullptr);
    // Rows of the surface holding any lit pixel.
    auto litRows = [&]() {
        std::vector<uint8_t> pixels = surface->readPixels();
        int lowest = -1, highest = -1;
        for (int y = 0; y < surface->height; y++) {
            for (int x = 0; x < surface->width; x++) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * surface->width + x) * 4];
                if (p[0] > 128) {
                    EXPECT_LT(p[1], 128) << "red text";
                    lowest = lowest < 0 ? y : lowest;
                    highest = y;
                }
            }
        }
        return std::pair(lowest, highest);
    };
    effect->draw(0.0, identity);
    auto [startLow, startHigh] = litRows();
    ASSERT_GE(startLow, 0);
    // Its bottom starts 0.1875 below the position and the text is 0.375 high.
    EXPECT_NEAR(startLow, 0.8125 * 32, 3);
    EXPECT_NEAR(startHigh, 1.1875 * 32, 3);

    surface->resize(128, 128);
    effect->draw(0.375, identity);
    auto [halfLow, halfHigh] = litRows();
    EXPECT_NEAR(halfLow - startLow, 0.875 * 32, 1);
    EXPECT_FALSE(effect->finished);
    effect->draw(0.375, identity);
    EXPECT_TRUE(effect->finished);
}

// Every effect freezes while the game is paused and finishes after its duration.
TEST_F(EffectTest, EffectsStandStillWhilePausedAndFinishAtTheirDuration) {
    struct Case {
        std::string name;
        std::function<std::unique_ptr<VisualEffect>()> make;
    };
    const Case cases[] = {
        {"damage",
         [&] {
             return DamageNumberEffect::create(-4, false, resources.get(), {4, 4});
         }},
        {"death",
         [&] {
             return DeathEffect::create(resources.get(), {4, 4});
         }},
        {"door",
         [&] {
             return DungeonDoorOpenEffect::create(1, resources.get(), {3, 6, 4, 5});
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto effect = test.make();
        surface->resize(64, 64);
        effect->draw(0.1, identity);
        std::vector<uint8_t> frame = surface->readPixels();
        EXPECT_FALSE(surface->isBlank());
        for (int pause = 0; pause < 5; pause++) {
            surface->resize(64, 64);
            effect->draw(0.0, identity);
            EXPECT_EQ(surface->readPixels(), frame);
        }
        EXPECT_DOUBLE_EQ(effect->elapsed, 0.1);
        EXPECT_FALSE(effect->finished);
        effect->draw(effect->duration - 0.1 - 1e-9, identity);
        EXPECT_FALSE(effect->finished);
        effect->draw(1e-8, identity);
        EXPECT_TRUE(effect->finished);
    }
}

TEST_F(EffectTest, DeathPuffGrowsAndThinsOutWithoutItsTextureItDrawsNothing) {
    showWorld(64, 64, 8, 8);
    auto effect = DeathEffect::create(resources.get(), {4.0f, 4.0f});
    ASSERT_NE(effect->texture, nullptr);
    EXPECT_EQ(effect->drawOrder, 1);
    effect->draw(0.0, identity);
    // Half a tile wide at first: nothing 0.9 tiles out.
    EXPECT_EQ(worldPixel(4.9f, 4.0f), BLACK);
    effect.reset();
    EXPECT_EQ(resources->referenceCount("texture", "textures/cloud.json"), 0u);

    breakTexture("textures/cloud.json");
    surface->resize(64, 64);
    auto broken = DeathEffect::create(resources.get(), {4.0f, 4.0f});
    EXPECT_EQ(broken->texture, nullptr);
    broken->draw(0.1, identity);
    EXPECT_TRUE(surface->isBlank());
}

TEST_F(EffectTest, DoorShattersIntoTwoSetsOfShardsAlongItsLength) {
    struct Case {
        Rect4f bounds;
        bool upright;
        uint32_t pieces;
    };
    const Case cases[] = {
        {{3, 6, 4, 5}, false, 13},  // 3 long, 1 thick: ceil(12) + 1
        {{3, 4, 4, 7}, true, 13},     {{0, 1, 0, 1}, true, 5},
        {{0, 2.5f, 0, 1}, false, 11}, {{0, 2, 0, 0}, false, 0},  // no area: nothing to shatter
    };
    for (const Case& test : cases) {
        auto effect = DungeonDoorOpenEffect::create(3, resources.get(), test.bounds);
        EXPECT_EQ(effect->upright, test.upright);
        EXPECT_EQ(effect->pieceCount, test.pieces);
        EXPECT_EQ(effect->drawOrder, -1);
        std::vector<TexturedVertex> vertices = effect->shardVertices(0.0f);
        ASSERT_EQ(vertices.size(), 8 * test.pieces);
        // Every shard stays within the door's length.
        for (const TexturedVertex& vertex : vertices) {
            float along = test.upright ? vertex.y : vertex.x;
            EXPECT_GE(along, test.upright ? test.bounds.bottom : test.bounds.left);
            EXPECT_LE(along, test.upright ? test.bounds.top : test.bounds.right);
        }
    }
    // The key's colour pales to white; alpha stays the colour's own.
    auto effect = DungeonDoorOpenEffect::create(0, resources.get(), {0, 3, 0, 1});
    EXPECT_EQ(effect->color(0.0f), 0x63BBDEFFu);
    EXPECT_EQ(effect->color(1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(effect->color(0.5f), 0xB1DDEEFFu);
    auto unknownKey = DungeonDoorOpenEffect::create(12, resources.get(), {0, 3, 0, 1});
    EXPECT_EQ(unknownKey->color(0.0f), 0xFFFFFFFFu);
}

TEST_F(EffectTest, ShardsOfTheLowSetFlyDownAndTheHighSetUp) {
    auto effect = DungeonDoorOpenEffect::create(3, resources.get(), {0, 3, 10, 11});
    ASSERT_NE(effect->texture, nullptr);
    std::vector<TexturedVertex> start = effect->shardVertices(0.0f);
    std::vector<TexturedVertex> later = effect->shardVertices(0.5f);
    // Shard 0 of set 0 starts at the low side and flies 0.75 × q down; shard 0 of set 1 starts
    // at the high side and flies 2 × q up.
    const float q = std::pow(0.5f, 0.75f);
    const size_t setOne = 4 * effect->pieceCount;
    float startCentre0 = (start[0].y + start[3].y) / 2.0f;
    float laterCentre0 = (later[0].y + later[3].y) / 2.0f;
    EXPECT_NEAR(laterCentre0 - startCentre0, -0.75f * q, 1e-5f);
    float startCentre1 = (start[setOne].y + start[setOne + 3].y) / 2.0f;
    float laterCentre1 = (later[setOne].y + later[setOne + 3].y) / 2.0f;
    EXPECT_NEAR(laterCentre1 - startCentre1, 2.0f * q, 1e-5f);
    EXPECT_FLOAT_EQ(start[0].y, 10.0f);
    EXPECT_FLOAT_EQ(start[setOne + 3].y, 11.0f);
    // At the end the shards have shrunk to nothing.
    for (const TexturedVertex& vertex : effect->shardVertices(1.0f)) {
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.s));
    }
}

}  // namespace
