#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ViewTestFixture.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/MovingEntityModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/SwordSwingModel.h"
#include "game/view/DungeonRoomView.h"
#include "game/view/MovingEntityView.h"
#include "game/view/ProjectileView.h"
#include "game/view/SwordSwingView.h"
#include "graphics/GLTextureAtlas.h"

namespace {

// These are compared for exact equality, so samples have to fall inside solid areas, away from
// edges where colours could mix.
constexpr Rgba BLACK = {0, 0, 0, 255};
constexpr Rgba WHITE = {255, 255, 255, 255};
constexpr Rgba RED = {255, 0, 0, 255};
constexpr Rgba GREEN = {0, 255, 0, 255};
constexpr Rgba BLUE = {0, 0, 255, 255};

std::unique_ptr<DungeonRoomStateModel> floorRoom(uint32_t width, uint32_t height,
                                                 std::string_view canvas = "tiles/cavern.json") {
    // Widening width before the multiplication keeps the product from wrapping at 32 bits. The
    // canvas is the resource name under which the room view looks up its texture atlas.
    std::vector<DungeonTile> tiles(size_t{width} * height,
                                   DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("floor")});
    return DungeonRoomStateModel::create(Atom::fromString("room"), width, height, tiles, canvas);
}

using EntityViewTest = ViewTest;

TEST_F(EntityViewTest, DiscShowsFillRimAndAPointerOnTheFacingSide) {
    // 32 pixels per tile; the entity sits in the middle.
    showWorld(128, 128, 4, 4);
    auto room = floorRoom(4, 4);
    auto entity = MovingEntityModel::create(room.get());
    entity->position = {2.0f, 2.0f};
    auto view = MovingEntityView::create(entity.get());
    // Packed as 0xRRGGBBAA: opaque red for the fill and opaque blue for the outline, so that the
    // two parts can be told apart by pixel.
    view->fillColor = 0xFF0000FF;
    view->outlineColor = 0x0000FFFF;

    struct Case {
        CompassDirection facing;
        Vector2f ahead;
    };
    // Keeps the northeast vector at length 1, so the distances sampled below mean the same in each
    // direction.
    const float diagonal = std::sqrt(0.5f);
    const Case cases[] = {
        {CompassDirection::NORTH, {0, 1}},
        {CompassDirection::EAST, {1, 0}},
        {CompassDirection::SOUTH, {0, -1}},
        {CompassDirection::WEST, {-1, 0}},
        {CompassDirection::NORTHEAST, {diagonal, diagonal}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.facing));
        // The same view serves all directions; it has to take the facing from the entity at each
        // draw, not at creation.
        entity->facing = test.facing;
        surface->resize(128, 128);
        view->draw(0.0, identity);
        // Distance runs from the entity's centre along its facing, in tiles. Negative values
        // sample the side behind it.
        auto at = [&](float distance) {
            return worldPixel(2.0f + test.ahead.x * distance, 2.0f + test.ahead.y * distance);
        };
        EXPECT_EQ(at(0.0f), RED);
        EXPECT_EQ(at(-0.2f), RED);
        // The rim, 1/16 thick inside the radius.
        EXPECT_EQ(at(0.41f), BLUE);
        EXPECT_EQ(at(-0.41f), BLUE);
        // The pointer stands out ahead only.
        EXPECT_EQ(at(0.6f), BLUE);
        EXPECT_EQ(at(-0.6f), BLACK);
    }
}

TEST_F(EntityViewTest, ProjectilePointsAlongItsFlight) {
    showWorld(128, 128, 1, 1);
    auto room = floorRoom(1, 1);
    const Vector2f directions[] = {{1, 0}, {0, -1}, {-0.6f, 0.8f}};
    for (Vector2f direction : directions) {
        SCOPED_TRACE(direction.x);
        auto shot = ProjectileModel::create(room.get(), false, 1, {0.5f, 0.5f}, direction, 0.1f,
                                            5.0f, 0.0f);
        auto view = ProjectileView::create(shot.get());
        EXPECT_EQ(view->drawOrder, 0);
        surface->resize(128, 128);
        view->draw(0.0, identity);
        // An arrowhead 0.3 long ahead of the centre with a dark rim, the notch behind it empty.
        auto along = [&](float distance) {
            return worldPixel(0.5f + direction.x * distance, 0.5f + direction.y * distance);
        };
        EXPECT_EQ(along(0.2f), WHITE);
        EXPECT_EQ(along(0.33f), (Rgba{0x1A, 0x1A, 0x1A, 255}));
        EXPECT_EQ(along(0.45f), BLACK);
        EXPECT_EQ(along(-0.14f), BLACK);
    }
    // An enemy's shot is red hot.
    auto enemyShot =
        ProjectileModel::create(room.get(), true, 1, {0.5f, 0.5f}, {1, 0}, 0.1f, 5.0f, 0.0f);
    auto view = ProjectileView::create(enemyShot.get());
    surface->resize(128, 128);
    view->draw(0.0, identity);
    EXPECT_EQ(worldPixel(0.7f, 0.5f), (Rgba{0xFF, 0x6A, 0x3D, 255}));
}

TEST_F(EntityViewTest, SwordSwingShowsTheBandSweptSinceTheLastUpdateAndHoldsItWhilePaused) {
    showWorld(128, 128, 4, 4);
    auto room = floorRoom(4, 4);
    auto owner = MovingEntityModel::create(room.get());
    owner->position = {2.0f, 2.0f};
    auto swing =
        SwordSwingModel::create(room.get(), owner.get(), false, 1, 20, 0.0f, 0.5f, 1.5f, 1.0f);
    swing->position = {2.0f, 2.0f};
    swing->facing = CompassDirection::NORTH;
    auto view = SwordSwingView::create(swing.get());

    // Point of the band at `degrees` from the swinger's right, halfway out.
    auto bandPixel = [&](float degrees) {
        float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        // Facing north, the swinger's right is east, so 0 degrees points along x. The distance of
        // 1 lies midway between 0.5 and 1.5, the inner and outer reach given to the swing.
        return worldPixel(2.0f + std::cos(radians), 2.0f + std::sin(radians));
    };
    swing->stepCount = 5;
    // Half the progress takes the blade to 90 degrees. The band of this first draw runs from 0 to
    // 90, so it covers 45 and leaves 135 empty.
    swing->progress = 0.5f;
    view->draw(0.01, identity);
    EXPECT_EQ(bandPixel(45), WHITE);
    EXPECT_EQ(bandPixel(135), BLACK);

    // Paused: the swing has moved on, the drawing has not.
    swing->stepCount = 10;
    swing->progress = 1.0f;
    for (int frame = 0; frame < 3; frame++) {
        // Wiping before each paused frame makes the white at 45 degrees proof of a fresh drawing,
        // not a leftover of the previous one.
        surface->resize(128, 128);
        view->draw(0.0, identity);
        EXPECT_EQ(bandPixel(45), WHITE);
        EXPECT_EQ(bandPixel(135), BLACK);
    }

    // Running again: the band covers what the blade swept since.
    surface->resize(128, 128);
    view->draw(0.01, identity);
    EXPECT_EQ(bandPixel(45), BLACK);
    EXPECT_EQ(bandPixel(135), WHITE);
    EXPECT_FLOAT_EQ(view->currentAngle, std::numbers::pi_v<float>);
    // The new band begins at 90 degrees, where the last one drawn with time ended. The paused
    // draws in between must not have moved this angle, or part of the sweep would never be shown.
    EXPECT_FLOAT_EQ(view->previousAngle, std::numbers::pi_v<float> / 2.0f);
}

TEST_F(EntityViewTest, RoomDrawsEveryTileFromItsAtlasEntryInOneBuffer) {
    // Walls where x + y is a multiple of three, floors elsewhere; a two-texel atlas draws walls
    // red and floors green whatever their edge variant.
    const uint32_t width = 16, height = 12;
    // Tiles are stored row by row: k % width is x and k / width is y. Diagonal stripes of walls
    // make a picture with swapped axes or a shifted row disagree with the model.
    std::vector<DungeonTile> tiles(width * height);
    for (uint32_t k = 0; k < tiles.size(); k++) {
        bool wall = (k % width + k / width) % 3 == 0;
        tiles[k] = {wall ? TILE_TYPE_WALL : TILE_TYPE_FLOOR,
                    Atom::fromString(wall ? "wall" : "floor")};
    }
    auto room =
        DungeonRoomStateModel::create(Atom::fromString("room"), width, height, tiles, "test_atlas");
    auto atlas = GLTextureAtlas::create();
    for (const DungeonTile& tile : room->tiles) {
        // An entry is left, right, bottom, top in texture coordinates, so walls take the left half
        // of the atlas and floors the right half. Setting a name again is harmless, because one
        // name always goes with one type here.
        atlas->setEntry(tile.name.view(), tile.type == TILE_TYPE_WALL
                                              ? AtlasEntry{0.0f, 0.5f, 0.0f, 1.0f}
                                              : AtlasEntry{0.5f, 1.0f, 0.0f, 1.0f});
    }
    auto texture =
        GLTexture::create(GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                          GL_CLAMP_TO_EDGE, AUTO_BLEND_MODE_OPAQUE, false, false);
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    texture->setImage(0, 2, 1, 8, texels);
    // Both release calls give up ownership, first of the texture to the atlas and then of the
    // atlas to the resources, so this test must not delete either. The atlas has to be registered
    // before the view is created, since the view finds it by the room's canvas name.
    atlas->setTexture(texture.release(), true);
    addResource("texture_atlas", "test_atlas", atlas.release());

    showWorld(128, 96, 16, 12);
    auto view = DungeonRoomView::create(room.get(), resources.get());
    // 16 × 12 = 192 tiles, each with 4 vertices and 6 indexes, give 768 and 1152. The highest
    // vertex number is 767, so 16-bit indexes are enough.
    EXPECT_EQ(view->vertexCount, 768u);
    EXPECT_EQ(view->indexCount, 1152u);
    EXPECT_EQ(view->indexType, GLenum{GL_UNSIGNED_SHORT});
    view->draw(identity);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            bool wall = room->tileAt(x, y).type == TILE_TYPE_WALL;
            EXPECT_EQ(worldPixel(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f),
                      wall ? RED : GREEN);
        }
    }
}

TEST_F(EntityViewTest, RoomOfTheShippedTileSetCoversTheScreenAndOneWithoutAtlasDrawsNothing) {
    showWorld(64, 64, 8, 8);
    auto room = floorRoom(8, 8, "tiles/cavern.json");
    {
        auto view = DungeonRoomView::create(room.get(), resources.get());
        ASSERT_NE(view->atlas, nullptr);
        EXPECT_EQ(resources->referenceCount("texture_atlas", "tiles/cavern.json"), 1u);
        view->draw(identity);
        EXPECT_NE(worldPixel(0.5f, 0.5f), BLACK);
        EXPECT_NE(worldPixel(7.5f, 7.5f), BLACK);
    }
    // Clears what the first room painted; only then does a black pixel show that the room without
    // an atlas drew nothing.
    surface->resize(64, 64);
    auto missing = floorRoom(8, 8, "tiles/missing.json");
    auto view = DungeonRoomView::create(missing.get(), resources.get());
    EXPECT_EQ(view->atlas, nullptr);
    view->draw(identity);
    EXPECT_EQ(worldPixel(4.5f, 4.5f), BLACK);
}

TEST_F(EntityViewTest, RoomFromItsKeptPictureLooksAsDrawnTileByTile) {
    // Shipped sprites of both kinds, neighbours all different, so that any shift, flip or
    // stale picture shows. The pictures are compared where the room's corner falls on a whole
    // pixel; elsewhere the kept picture may sit up to half a pixel off.
    const char* const names[] = {"wall_00000000",  "floor_00001000", "wall_00001000",
                                 "floor_00000000", "floor_00000100", "wall_00000100",
                                 "floor_00000010"};
    const uint32_t width = 9, height = 7;
    std::vector<DungeonTile> tiles(width * height);
    for (uint32_t k = 0; k < tiles.size(); k++) {
        const char* name = names[(k % width * 3 + k / width * 5) % 7];
        tiles[k] = {name[0] == 'w' ? TILE_TYPE_WALL : TILE_TYPE_FLOOR, Atom::fromString(name)};
    }
    auto room = DungeonRoomStateModel::create(Atom::fromString("room"), width, height, tiles,
                                              "tiles/cavern.json");
    auto kept = DungeonRoomView::create(room.get(), resources.get());
    auto quads = DungeonRoomView::create(room.get(), resources.get());
    quads->keepsPicture = false;

    // Pixels per tile, and the room's corner moved by whole pixels.
    struct Case {
        const char* name;
        bool window;
        int pixelWidth;
        int pixelHeight;
        float pixelsPerTile;
        int shiftX;
        int shiftY;
        float turn;
    };
    const Case cases[] = {
        {"off-screen, corner at the origin", false, 100, 70, 100.0f / 7.0f, 0, 0, 0.0f},
        {"off-screen, partly outside", false, 100, 70, 100.0f / 7.0f, -23, 11, 0.0f},
        {"off-screen, other scale", false, 90, 64, 64.0f / 7.0f, 5, -9, 0.0f},
        {"window, corner at the origin", true, 100, 70, 100.0f / 7.0f, 0, 0, 0.0f},
        {"window, partly outside", true, 100, 70, 100.0f / 7.0f, 17, -30, 0.0f},
        {"off-screen again", false, 100, 70, 100.0f / 7.0f, 3, 4, 0.0f},
        {"off-screen, inside a border", false, 100, 70, 50.0f / 7.0f, 10, 8, 0.0f},
        {"window, inside a border", true, 100, 70, 50.0f / 7.0f, 21, 5, 0.0f},
        {"turned a quarter", false, 100, 70, 100.0f / 7.0f, 0, 0, 1.5707964f},
        {"entirely outside", false, 100, 70, 100.0f / 7.0f, 400, 0, 0.0f},
    };
    // Drawn over a frame cleared before, or, as the gameplay view draws it, over the last
    // frame's leftovers with the view doing the clearing (only around a copied picture).
    auto drawn = [&](DungeonRoomView& view, const Case& test, bool viewClears = false) {
        const Rgba background = viewClears ? Rgba{200, 150, 10, 255} : Rgba{40, 0, 80, 255};
        if (test.window) {
            surface->showWindow(test.pixelWidth, test.pixelHeight, background);
        } else {
            surface->resize(test.pixelWidth, test.pixelHeight, background);
        }
        glClearColor(40 / 255.0f, 0.0f, 80 / 255.0f, 1.0f);
        Matrix projection;
        projection.applyOrtho(0.0f, static_cast<float>(test.pixelWidth) / test.pixelsPerTile, 0.0f,
                              static_cast<float>(test.pixelHeight) / test.pixelsPerTile, -1.0f,
                              1.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
        const Matrix viewMatrix =
            Matrix()
                .translated(static_cast<float>(test.shiftX) / test.pixelsPerTile,
                            static_cast<float>(test.shiftY) / test.pixelsPerTile, 0.0f)
                .rotated(0.0f, 0.0f, 1.0f, test.turn);
        view.draw(viewMatrix, viewClears);
        return surface->readPixels();
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<uint8_t> expected = drawn(*quads, test);
        const std::vector<uint8_t> actual = drawn(*kept, test);
        ASSERT_EQ(actual.size(), expected.size());
        // Filtering through the two routes may round a channel differently, by one.
        size_t differing = 0;
        for (size_t index = 0; index < actual.size(); index++) {
            differing += std::abs(actual[index] - expected[index]) > 1;
        }
        EXPECT_EQ(differing, 0u);
        // Clearing in the view changes no pixel of either route.
        EXPECT_EQ(drawn(*kept, test, true), actual);
        EXPECT_EQ(drawn(*quads, test, true), expected);
    }
}

TEST_F(EntityViewTest, RoomLargerThanItsKeptPictureLooksAsDrawnTileByTileWhereverItIsSeen) {
    // The largest room the room files allow, seen through a small window at a scale where its
    // whole picture would take 36 MiB: the view keeps only pieces near what it shows, and they
    // look as the quads do wherever the view goes, also where it comes back to.
    const char* const names[] = {"wall_00000000", "floor_00001000", "floor_00000000",
                                 "wall_00000100", "floor_00000010"};
    const uint32_t side = 104;
    std::vector<DungeonTile> tiles(side * side);
    for (uint32_t k = 0; k < tiles.size(); k++) {
        const char* name = names[(k % side * 3 + k / side * 7) % 5];
        tiles[k] = {name[0] == 'w' ? TILE_TYPE_WALL : TILE_TYPE_FLOOR, Atom::fromString(name)};
    }
    auto room = DungeonRoomStateModel::create(Atom::fromString("room"), side, side, tiles,
                                              "tiles/cavern.json");
    auto kept = DungeonRoomView::create(room.get(), resources.get());
    auto quads = DungeonRoomView::create(room.get(), resources.get());
    quads->keepsPicture = false;
    const int pixelWidth = 300, pixelHeight = 200;
    const float pixelsPerTile = 29.0f;
    // Where the room's lower left corner is, in whole pixels from the window's: the view walks
    // across the room and back.
    const int shifts[][2] = {{0, 0},        {-700, -300}, {-1500, -1100}, {-2716, -2816},
                             {-2000, -900}, {-700, -300}, {-13, -2711},   {0, 0}};
    auto drawn = [&](DungeonRoomView& view, int shiftX, int shiftY, bool covered) {
        surface->showWindow(pixelWidth, pixelHeight, {40, 0, 80, 255});
        glClearColor(40 / 255.0f, 0.0f, 80 / 255.0f, 1.0f);
        Matrix projection;
        projection.applyOrtho(0.0f, pixelWidth / pixelsPerTile, 0.0f, pixelHeight / pixelsPerTile,
                              -1.0f, 1.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
        view.draw(Matrix().translated(static_cast<float>(shiftX) / pixelsPerTile,
                                      static_cast<float>(shiftY) / pixelsPerTile, 0.0f),
                  true, covered);
        return surface->readPixels();
    };
    const size_t windowBytes = size_t{4} * pixelWidth * pixelHeight;
    const size_t pieceBytes =
        size_t{4} * DungeonRoomView::PIECE_PIXELS * DungeonRoomView::PIECE_PIXELS;
    for (const auto& shift : shifts) {
        SCOPED_TRACE(testing::Message() << shift[0] << ", " << shift[1]);
        const std::vector<uint8_t> expected = drawn(*quads, shift[0], shift[1], false);
        const std::vector<uint8_t> actual = drawn(*kept, shift[0], shift[1], false);
        ASSERT_EQ(actual.size(), expected.size());
        size_t differing = 0;
        for (size_t index = 0; index < actual.size(); index++) {
            differing += std::abs(actual[index] - expected[index]) > 1;
        }
        EXPECT_EQ(differing, 0u);
        // Twice the window's area, or the pieces one frame shows (at most 3 × 2 here).
        EXPECT_LE(kept->keptPictureBytes(), std::max(2 * windowBytes, 6 * pieceBytes));
    }

    // Under a cover a new place comes in over frames: some of it is missing at first, all of it
    // is there after five covered frames, as it would be at once.
    auto fresh = DungeonRoomView::create(room.get(), resources.get());
    const std::vector<uint8_t> whole = drawn(*kept, -1500, -1100, false);
    EXPECT_NE(drawn(*fresh, -1500, -1100, true), whole);
    for (int frame = 1; frame < 5; frame++) {
        drawn(*fresh, -1500, -1100, true);
    }
    EXPECT_EQ(drawn(*fresh, -1500, -1100, true), whole);
}

TEST_F(EntityViewTest, RoomsBeyondSixteenBitIndexesStillDrawEveryTile) {
    // 20000 tiles: 80000 vertexes, more than 16-bit indexes can reach.
    auto room = floorRoom(200, 100, "tiles/cavern.json");
    auto view = DungeonRoomView::create(room.get(), resources.get());
    EXPECT_EQ(view->vertexCount, 80000u);
    EXPECT_EQ(view->indexType, GLenum{GL_UNSIGNED_INT});
    // One pixel per tile. The top right tile is the last one stored and uses the highest vertex
    // numbers, near 80000; indexes cut to 16 bits would point back to earlier tiles and leave that
    // corner black.
    showWorld(200, 100, 200, 100);
    view->draw(identity);
    EXPECT_NE(worldPixel(0.5f, 0.5f), BLACK);
    EXPECT_NE(worldPixel(199.5f, 99.5f), BLACK);
}

}  // namespace
