/*
 * Checks the short-lived visual effects of the game view, partly by reading back rendered pixels
 * and partly by inspecting the geometry, colours and flags an effect exposes. Time enters through
 * the first argument of draw, in seconds, so a test steps an effect to an exact age and then looks
 * at its state. The fixture supplies a room and a player; the following effects and the rainbow
 * trail take their position from that player, so those tests move it between draws. Where pixels
 * of two draws are compared, the surface is resized in between to start from an empty picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ViewTestFixture.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/PlayerSpeedsterModel.h"
#include "game/view/DamageNumberEffect.h"
#include "game/view/DeathEffect.h"
#include "game/view/DungeonDoorOpenEffect.h"
#include "game/view/HealthPickupEffect.h"
#include "game/view/KeyPickupEffect.h"
#include "game/view/RainbowTrailEffect.h"
#include "game/view/SparkleEffect.h"

namespace {

constexpr Rgba BLACK = {0, 0, 0, 255};

class EffectTest : public ViewTest {
  protected:
    // The tile list must match the room's size: 64 entries for 8 × 8. The player starts at (4, 4),
    // which the ribbon test relies on when it expects the first point's edges at 4 ± 0.4375.
    void SetUpView() override {
        std::vector<DungeonTile> tiles(64, DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("f")});
        room = DungeonRoomStateModel::create(Atom::fromString("room"), 8, 8, tiles, "none");
        player = PlayerSpeedsterModel::create(room.get(), CompassDirection::EAST, {4, 4});
    }

    // Announces the player's death as the model does.
    void killPlayer() {
        // Only the event is sent; the player object itself stays alive. That lets a test move the
        // player afterwards and see whether an effect still follows it, which destroying the
        // player could not show.
        PlayerEventData data{player.get(), 5};
        player->eventDispatcher.dispatchEvent(PLAYER_EVENT_DEATH, &data);
    }

    std::unique_ptr<DungeonRoomStateModel> room;
    // Declared after the room because the player is created with a pointer to it: members are
    // destroyed in reverse order, so the player goes first.
    std::unique_ptr<PlayerModel> player;
};

TEST_F(EffectTest, DamageNumbersShowTheSignedAmountInItsColour) {
    struct Case {
        int32_t amount;
        bool isPlayer;
        std::string text;
        uint32_t color;
    };
    // The text is cut to three characters, sign included: -12 still fits, while -100 becomes "-10"
    // and 100 becomes "+10". Zero has no sign and is white. For losses the colour depends on
    // isPlayer, red for the player and yellow otherwise.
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
        // Row 0 is the bottom of the picture, so rows grow in the same direction as world y. The
        // first lit row is kept in lowest and the last one overwrites highest; both stay -1 if
        // nothing is lit.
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
    // At 32 pixels per tile the text should span about rows 26 to 38. The tolerance of 3 leaves
    // room for blank margins inside the glyphs.
    EXPECT_NEAR(startHigh, 1.1875 * 32, 3);

    surface->resize(128, 128);
    effect->draw(0.375, identity);
    auto [halfLow, halfHigh] = litRows();
    // Comparing the same text with itself cancels the glyph margins, so one pixel of tolerance is
    // enough here: a rise of 0.875 tiles is 28 rows.
    EXPECT_NEAR(halfLow - startLow, 0.875 * 32, 1);
    EXPECT_FALSE(effect->finished);
    effect->draw(0.375, identity);
    EXPECT_TRUE(effect->finished);
}

// Every effect freezes while the game is paused and finishes after its duration.
TEST_F(EffectTest, EffectsStandStillWhilePausedAndFinishAtTheirDuration) {
    struct Case {
        std::string name;
        // A factory rather than a finished effect, so that each case creates its effect inside the
        // loop with its time at zero.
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
            // Without emptying the surface, a translucent effect would blend over its previous
            // picture and the frames would differ even though the effect stood still.
            surface->resize(64, 64);
            effect->draw(0.0, identity);
            EXPECT_EQ(surface->readPixels(), frame);
        }
        EXPECT_DOUBLE_EQ(effect->elapsed, 0.1);
        EXPECT_FALSE(effect->finished);
        // Stops 1e-9 s short of the duration, and the next step of 1e-8 s goes clearly past it.
        // The small gap keeps rounding in the summed time from deciding the result.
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
    // Destroying the effect must give back its texture reference. The count has to be zero before
    // the texture is broken, so that the second effect does not share one still held by the first.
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
    // Bounds are left, right, bottom, top. For these doors, one tile thick, the count is four per
    // tile of length plus one: 2.5 long gives 10 + 1 = 11. A square door counts as upright.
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
        // Two sets of shards with four vertices per shard make eight vertices per piece, so 13
        // pieces need 104. A door without area yields an empty list.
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
    // Halfway, each channel is the mean of the key's colour and white, rounded down: 0x63 gives
    // (99 + 255) / 2 = 177 = 0xB1, and 0xDE gives 238.5, kept as 0xEE.
    EXPECT_EQ(effect->color(0.5f), 0xB1DDEEFFu);
    // A key id without a colour of its own falls back to white instead of failing.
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
    // Index of the first vertex of set 1, which follows the whole of set 0: with 13 pieces it is
    // 52.
    const size_t setOne = 4 * effect->pieceCount;
    // Vertices 0 and 3 are opposite corners, so their mean is the shard's centre, which keeps
    // turning and shrinking out of the measured flight. With q about 0.595, set 0 drops about
    // 0.446 and set 1 rises about 1.189.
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
        // A shard of zero size must not turn into an infinity or NaN in its position or texture
        // coordinate.
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.s));
    }
}

TEST_F(EffectTest, KeyStarIsDimOutsideAndBrightInsideInTheKeysColour) {
    struct Case {
        int32_t keyId;
        float red, green, blue;
    };
    // Ids on either side of the known range, 12 and -3, give white. Id 0 gives the same colour as
    // the door effect does for that key.
    const Case cases[] = {
        {12, 1, 1, 1}, {-3, 1, 1, 1}, {0, 0x63 / 255.0f, 0xBB / 255.0f, 0xDE / 255.0f}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.keyId);
        auto effect = KeyPickupEffect::create(test.keyId, player.get(), player->position);
        KeyPickupEffect::Vertices vertices = effect->starVertices(0.5f);
        // Vertex 1 belongs to the outer star, vertex 10 to the inner one: (x, y, r, g, b, a).
        EXPECT_FLOAT_EQ(vertices[1 * 6 + 2], test.red / 2);
        EXPECT_FLOAT_EQ(vertices[1 * 6 + 4], test.blue / 2);
        EXPECT_FLOAT_EQ(vertices[1 * 6 + 5], 1.0f);
        EXPECT_FLOAT_EQ(vertices[10 * 6 + 2], test.red);
        EXPECT_FLOAT_EQ(vertices[10 * 6 + 3], test.green);
        EXPECT_FLOAT_EQ(vertices[10 * 6 + 5], 1.0f);
    }
    // From the axes to the diagonals: at the start the points on the axes are long.
    auto effect = KeyPickupEffect::create(1, player.get(), player->position);
    KeyPickupEffect::Vertices start = effect->starVertices(0.0f);
    KeyPickupEffect::Vertices end = effect->starVertices(1.0f);
    EXPECT_FLOAT_EQ(start[1 * 6], 1.0f);     // vertex 1 at 0°, radius 1
    EXPECT_NEAR(start[2 * 6], 0.0f, 1e-6f);  // vertex 2 at 45°, radius 0
    EXPECT_NEAR(end[1 * 6], 0.0f, 1e-6f);
    // The long points have moved to the diagonals: vertex 2 now has radius 1 at 45°, so its x is
    // cos 45°, about 0.707.
    EXPECT_NEAR(end[2 * 6], std::sqrt(0.5f), 1e-6f);
}

TEST_F(EffectTest, FollowingEffectsStayWhereThePlayerDiedAndLetGoOfIt) {
    showWorld(64, 64, 8, 8);
    // Taken before any effect exists, so that the later comparison proves both effects removed the
    // listeners they had added.
    const size_t registrations = player->eventDispatcher.registrationCount();
    auto flash = HealthPickupEffect::create(player.get(), player->position);
    auto sparkle = SparkleEffect::create(player.get(), player->position, 2);
    player->position = {5, 5};
    flash->draw(0.1, identity);
    sparkle->draw(0.1, identity);
    EXPECT_EQ(flash->follower.position(), (Vector2f{5, 5}));
    EXPECT_EQ(sparkle->position(), (Vector2f{5, 5}));

    killPlayer();
    EXPECT_EQ(player->eventDispatcher.registrationCount(), registrations);
    player->position = {1, 1};
    flash->draw(0.1, identity);
    EXPECT_EQ(flash->follower.player(), nullptr);
    EXPECT_EQ(flash->follower.position(), (Vector2f{5, 5}));
    // Brings the total to 0.1 + 0.1 + 0.175 = 0.375 s. The flash still runs to its end without a
    // player to follow.
    flash->draw(0.175, identity);
    EXPECT_TRUE(flash->finished);

    // A follower whose player is destroyed lets go of it as well.
    auto key = KeyPickupEffect::create(1, player.get(), player->position);
    player.reset();
    EXPECT_EQ(key->follower.player(), nullptr);
    // The player's memory is gone by now, so this draw has to work from the follower's own
    // position.
    key->draw(0.1, identity);
}

TEST_F(EffectTest, RainbowRibbonFlipsItsColoursWhenTheDashTurnsBack) {
    showWorld(64, 64, 8, 8);
    auto trail = RainbowTrailEffect::create(player.get(), resources.get());
    ASSERT_NE(trail->texture, nullptr);
    EXPECT_EQ(trail->drawOrder, -1);
    // Creating the trail already lays point 0, so the five frames below bring the count to six.
    EXPECT_EQ(trail->pointCount, 1u);
    // Three frames east, then two back west.
    const float xs[] = {4.25f, 4.5f, 4.75f, 4.5f, 4.25f};
    for (float x : xs) {
        player->position.x = x;
        trail->draw(0.01, identity);
    }
    ASSERT_EQ(trail->pointCount, 6u);
    // Points 4 and 5 are those laid while moving west, against the direction of the first dash.
    const bool flipped[] = {false, false, false, false, true, true};
    for (uint32_t k = 0; k < 6; k++) {
        EXPECT_EQ(trail->points[k].flipped, flipped[k]) << k;
    }
    // Heading east the ribbon's edge A lies to the right of the motion (south), and point 0
    // was laid across the start with the first direction.
    EXPECT_FLOAT_EQ(trail->points[0].edgeA.y, 4.0f - 0.4375f);
    EXPECT_FLOAT_EQ(trail->points[0].edgeA.x, 4.0f);
    EXPECT_FLOAT_EQ(trail->points[1].edgeB.y, 4.0f + 0.4375f);
    EXPECT_FALSE(surface->isBlank());

    // Flipped points swap their edges' texture sides.
    std::vector<TexturedColoredVertex> vertices = trail->ribbonVertices();
    // Two vertices per point, one for each edge; point k owns vertices 2k and 2k + 1.
    ASSERT_EQ(vertices.size(), 12u);
    EXPECT_FLOAT_EQ(vertices[2 * 1].y, trail->points[1].edgeA.y);
    // For a flipped point edge B comes first. The first vertex keeps s = 0, so it is the edges
    // that change places, not the texture coordinates.
    EXPECT_FLOAT_EQ(vertices[2 * 5].y, trail->points[5].edgeB.y);
    EXPECT_FLOAT_EQ(vertices[2 * 5].s, 0.0f);
}

TEST_F(EffectTest, RainbowRibbonStopsGrowingAtFortyPointsAndFadesOut) {
    auto trail = RainbowTrailEffect::create(player.get(), resources.get());
    showWorld(64, 64, 8, 8);
    for (int frame = 0; frame < 60; frame++) {
        player->position.x += 0.01f;
        trail->draw(0.001, identity);
    }
    // Point 0 plus one point from each of the first 39 frames; the remaining 21 frames only age
    // the ribbon.
    EXPECT_EQ(trail->pointCount, 40u);
    // Each point fades over 0.1875 s from when it was laid; all are gone by the end.
    std::vector<TexturedColoredVertex> vertices = trail->ribbonVertices();
    // Point 39 was laid in frame 39.
    EXPECT_NEAR(vertices.back().a, 1.0f - (0.060f - 0.039f) / 0.1875f, 1e-4f);
    // Point 0 is 0.060 s old, giving 1 - 0.32 = 0.68, while point 39 is 0.021 s old and still at
    // about 0.888.
    EXPECT_NEAR(vertices.front().a, 1.0f - 0.060f / 0.1875f, 1e-4f);
    trail->draw(0.3125, identity);
    EXPECT_TRUE(trail->finished);
    for (const TexturedColoredVertex& vertex : trail->ribbonVertices()) {
        // Even the newest point is now about 0.33 s old, well beyond its fade time, so its alpha
        // must be held at zero rather than turn negative.
        EXPECT_FLOAT_EQ(vertex.a, 0.0f);
    }
}

TEST_F(EffectTest, SparkleStartsAsHexagonsAndEndsWithLongPoints) {
    // The effect also works without a player and then simply has the given position.
    auto sparkle = SparkleEffect::create(nullptr, {3, 3}, 2.0f);
    EXPECT_EQ(sparkle->drawOrder, 1);
    // The pink star is the last of seven: inner corners at even vertices, points at odd ones.
    const size_t pink = 6 * 12 * 6;
    SparkleEffect::Vertices start = sparkle->starVertices();
    // Stars are squeezed horizontally to 0.875, so x is divided by that before measuring the
    // radius. The vertices are relative to the effect's centre, which is why (3, 3) is not
    // subtracted.
    float startInner = std::hypot(start[pink] / 0.875f, start[pink + 1]);
    float startOuter = std::hypot(start[pink + 6] / 0.875f, start[pink + 7]);
    EXPECT_NEAR(startInner, 0.25f * 2, 1e-5f);
    // Equal radii for corners and points, 0.5 at size 2, mean there are no spikes yet. By the end
    // the corners have drawn in to 0 and the points reach 2.5.
    EXPECT_NEAR(startOuter, 0.25f * 2, 1e-5f);
    EXPECT_FLOAT_EQ(start[pink + 2], 239.0f / 255.0f);
    sparkle->draw(2.0, identity);
    SparkleEffect::Vertices end = sparkle->starVertices();
    EXPECT_NEAR(std::hypot(end[pink] / 0.875f, end[pink + 1]), 0.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(end[pink + 6] / 0.875f, end[pink + 7]), 1.25f * 2, 1e-5f);
    EXPECT_TRUE(sparkle->finished);
}

}  // namespace
