/*
 * Draws the views of doors, keys, staircases and pickups into an offscreen surface and compares
 * single pixels with the colour expected at that world point. Tiny flat or two-coloured pictures
 * are registered under the texture names the views ask for, so a pixel's colour tells which part
 * of a picture landed there and how it was tinted. A test puts its textures in place first, then
 * builds models and their views, sets the world's scale, draws, and reads back. The last two tests
 * cover a texture that can't be loaded and the reference counts of the shipped ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ViewTestFixture.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonKeyModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/HealPowerupModel.h"
#include "game/model/RankUpPowerupModel.h"
#include "game/model/StaircaseModel.h"
#include "game/view/DungeonDoorView.h"
#include "game/view/DungeonKeyView.h"
#include "game/view/HealPowerupView.h"
#include "game/view/RankUpPowerupView.h"
#include "game/view/StaircaseView.h"

namespace {

constexpr Rgba BLACK = {0, 0, 0, 255};
constexpr Rgba WHITE = {255, 255, 255, 255};
constexpr Rgba RED = {255, 0, 0, 255};
constexpr Rgba GREEN = {0, 255, 0, 255};

// The models take the room as a raw pointer, so a test holds the returned room in a local declared
// before them, which is then destroyed after them. The 64 tiles fill the 8 × 8 room exactly.
std::unique_ptr<DungeonRoomStateModel> emptyRoom() {
    std::vector<DungeonTile> tiles(64, DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("floor")});
    return DungeonRoomStateModel::create(Atom::fromString("room"), 8, 8, tiles,
                                         "tiles/cavern.json");
}

class TexturedViewTest : public ViewTest {
  protected:
    // A door picture whose left half is red and right half green.
    void addHalvedDoorTexture() {
        // Two opaque RGBA texels in one row, four bytes each, which matches the 2 × 1 size given
        // below.
        const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
        addTexture("textures/door.json", 2, 1, texels);
    }
};

TEST_F(TexturedViewTest, DoorRepeatsItsPictureAlongItsLengthTurnedWhenUpright) {
    addHalvedDoorTexture();
    auto room = emptyRoom();
    // 8 pixels per tile.
    showWorld(64, 64, 8, 8);
    // The rectangle runs from x 1 to 4 and from y 1 to 2, so the door is three tiles long and one
    // high.
    auto lying = DungeonDoorModel::create(room.get(), 9, {1, 4, 1, 2});
    auto lyingView = DungeonDoorView::create(lying.get(), resources.get());
    EXPECT_EQ(lyingView->drawOrder, -1);
    lyingView->draw(0.01, identity);
    // Three pictures along x: red then green in each tile.
    for (int tile = 0; tile < 3; tile++) {
        SCOPED_TRACE(tile);
        // The points at a quarter and three quarters of a tile lie 2 pixels from the nearest
        // colour border at 8 pixels per tile, so rounding or filtering at a border can't change
        // the result.
        EXPECT_EQ(worldPixel(1.25f + tile, 1.5f), RED);
        EXPECT_EQ(worldPixel(1.75f + tile, 1.5f), GREEN);
    }
    EXPECT_EQ(worldPixel(4.25f, 1.5f), BLACK);

    surface->resize(64, 64);
    // Here x runs from 5 to 6 and y from 2 to 4: taller than wide, which makes the view turn the
    // picture.
    auto upright = DungeonDoorModel::create(room.get(), 9, {5, 6, 2, 4});
    auto uprightView = DungeonDoorView::create(upright.get(), resources.get());
    uprightView->draw(0.01, identity);
    // Two pictures along y, the picture's left side at the bottom of each.
    for (int tile = 0; tile < 2; tile++) {
        SCOPED_TRACE(tile);
        EXPECT_EQ(worldPixel(5.5f, 2.25f + tile), RED);
        EXPECT_EQ(worldPixel(5.5f, 2.75f + tile), GREEN);
    }
    EXPECT_EQ(worldPixel(5.5f, 4.25f), BLACK);
}

TEST_F(TexturedViewTest, KeysAndDoorsTakeTheirKeyColourAndUnknownIdsAreWhite) {
    // On a white texel the tint comes out unchanged, so the pixel is the key's colour itself.
    const uint8_t white[4] = {255, 255, 255, 255};
    addTexture("textures/gem.json", 1, 1, white);
    addTexture("textures/door.json", 1, 1, white);
    // Each key id's symbol a colour of its own: (30 k, 200, 90, 255) for id k.
    uint8_t symbols[8 * 4];
    // The largest red is 30 × 7 = 210, which fits a byte; the step of 30 keeps neighbouring
    // symbols apart.
    for (int k = 0; k < 8; k++) {
        const uint8_t pixel[4] = {static_cast<uint8_t>(30 * k), 200, 90, 255};
        std::copy(pixel, pixel + 4, symbols + 4 * k);
    }
    addTexture("textures/key_symbols.json", 8, 1, symbols);
    auto room = emptyRoom();
    struct Case {
        int32_t keyId;
        Rgba color;
    };
    // The ids 9 and -1 lie on either side of the eight symbols and must fall back to white without
    // reading beyond the table; 0 and 6 have colours of their own.
    const Case cases[] = {
        {9, WHITE}, {-1, WHITE}, {0, {0x63, 0xBB, 0xDE, 255}}, {6, {0x3F, 0x3F, 0x3F, 255}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.keyId);
        showWorld(64, 64, 8, 8);
        auto key = DungeonKeyModel::create(room.get(), test.keyId, {2, 2});
        auto keyView = DungeonKeyView::create(key.get(), resources.get());
        auto door = DungeonDoorModel::create(room.get(), test.keyId, {5, 6, 5, 6});
        auto doorView = DungeonDoorView::create(door.get(), resources.get());
        keyView->draw(0.01, identity);
        doorView->draw(0.01, identity);
        // The symbol of the key's colour on the gem and on the door; none for an id without a
        // colour of its own.
        const Rgba symbol = KeySymbols::hasSymbol(test.keyId)
                                ? Rgba{static_cast<uint8_t>(30 * test.keyId), 200, 90, 255}
                                : test.color;
        EXPECT_EQ(worldPixel(2, 2), symbol);
        EXPECT_EQ(worldPixel(5.5f, 5.5f), symbol);
        EXPECT_EQ(worldPixel(5.1f, 5.1f), test.color);
        // The key is 0.4375 wide and 0.875 high.
        EXPECT_EQ(worldPixel(2.3f, 2), BLACK);
        // Half of 0.875 is 0.4375, so a point 0.3 above the centre is still on the gem, while half
        // of 0.4375 is about 0.219, so 0.3 to the side is past it. The key's plain colour here
        // also shows that the symbol ends below this point.
        EXPECT_EQ(worldPixel(2, 2.3f), test.color);
    }
}

TEST_F(TexturedViewTest, PickupsAndStaircasesCoverTheirSizeAtTheirPosition) {
    // Left half red, right half green: the staircase's halves tell down from up.
    const uint8_t halves[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    addTexture("textures/staircase.json", 2, 1, halves);
    const uint8_t white[4] = {255, 255, 255, 255};
    addTexture("textures/apple.json", 1, 1, white);
    addTexture("textures/gem.json", 1, 1, white);
    auto room = emptyRoom();
    auto down = StaircaseModel::create(room.get(), true, {2.5f, 2.5f});
    auto up = StaircaseModel::create(room.get(), false, {5.5f, 2.5f});
    auto apple = HealPowerupModel::create(room.get(), 2, {2, 6});
    auto gem = RankUpPowerupModel::create(room.get(), {6, 6});
    auto downView = StaircaseView::create(down.get(), resources.get());
    auto upView = StaircaseView::create(up.get(), resources.get());
    auto appleView = HealPowerupView::create(apple.get(), resources.get());
    auto gemView = RankUpPowerupView::create(gem.get(), resources.get());
    EXPECT_EQ(downView->drawOrder, -2);
    EXPECT_EQ(appleView->drawOrder, -1);
    EXPECT_EQ(gemView->drawOrder, -1);
    showWorld(64, 64, 8, 8);
    // The element type is spelled out because the four pointers have different view types, from
    // which a braced list can't deduce a common one.
    for (GameObjectView* view : std::initializer_list<GameObjectView*>{
             downView.get(), upView.get(), appleView.get(), gemView.get()}) {
        view->draw(0.01, identity);
    }
    EXPECT_EQ(worldPixel(2.5f, 2.5f), RED);
    EXPECT_EQ(worldPixel(5.5f, 2.5f), GREEN);
    // A point near the tile's corner is still red, so the one half is stretched over the whole
    // tile; 3.1 is past its right edge at 2.5 + 0.5 = 3.
    EXPECT_EQ(worldPixel(2.1f, 2.9f), RED);
    EXPECT_EQ(worldPixel(3.1f, 2.5f), BLACK);
    // The large apple's radius is 0.34375.
    EXPECT_EQ(worldPixel(2.25f, 6), WHITE);
    EXPECT_EQ(worldPixel(2.5f, 6), BLACK);
    // The rank-up star is a square of 0.9.
    EXPECT_EQ(worldPixel(6, 6.4f), WHITE);
    EXPECT_EQ(worldPixel(6.4f, 6), WHITE);
    EXPECT_EQ(worldPixel(6.5f, 6), BLACK);
}

// The textures are broken before the views are created, so the views start with a null texture and
// draw must cope with it. The symbols' picture is left alone: a blank surface also means that no
// symbol is drawn by itself.
TEST_F(TexturedViewTest, ViewWithoutItsTextureDrawsNothing) {
    breakTexture("textures/door.json");
    breakTexture("textures/gem.json");
    auto room = emptyRoom();
    auto door = DungeonDoorModel::create(room.get(), 1, {1, 4, 1, 2});
    auto key = DungeonKeyModel::create(room.get(), 1, {6, 6});
    auto doorView = DungeonDoorView::create(door.get(), resources.get());
    auto keyView = DungeonKeyView::create(key.get(), resources.get());
    EXPECT_EQ(doorView->texture, nullptr);
    showWorld(64, 64, 8, 8);
    doorView->draw(0.01, identity);
    keyView->draw(0.01, identity);
    EXPECT_TRUE(surface->isBlank());
}

TEST_F(TexturedViewTest, ShippedTexturesAreReferencedWhileTheViewLives) {
    auto room = emptyRoom();
    auto key = DungeonKeyModel::create(room.get(), 2, {2, 2});
    // The key and the rank-up star share gem.json, hence a count of 2 while both views live. The
    // inner scope destroys the views but not the models, so the count of 0 afterwards comes from
    // the views letting go.
    auto gem = RankUpPowerupModel::create(room.get(), {6, 6});
    {
        auto keyView = DungeonKeyView::create(key.get(), resources.get());
        auto gemView = RankUpPowerupView::create(gem.get(), resources.get());
        EXPECT_NE(keyView->texture, nullptr);
        EXPECT_EQ(resources->referenceCount("texture", "textures/gem.json"), 2u);
        showWorld(64, 64, 8, 8);
        keyView->draw(0.01, identity);
        gemView->draw(0.01, identity);
        // The shipped pictures' colours are not fixed here, only that something was drawn.
        EXPECT_NE(worldPixel(2, 2), BLACK);
        EXPECT_NE(worldPixel(6, 6), BLACK);
    }
    EXPECT_EQ(resources->referenceCount("texture", "textures/gem.json"), 0u);
}

}  // namespace
