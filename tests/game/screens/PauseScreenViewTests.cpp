/*
 * Draws the pause view over a plain grey scene and checks the dimming, the item colours and the
 * release of the font. The view is given a pointer to the selection, so the test changes its own
 * variable and draws again to move the highlight.
 */
#include <gtest/gtest.h>

#include "ScreenTestFixture.h"
#include "game/screens/PauseScreenView.h"
#include "shell/Shell.h"

namespace {

class PauseScreenViewTest : public ViewTest {
  protected:
    // Fixes the window at 640 by 360 with heights from -1 to 1, so one unit is 180 pixels and the
    // row numbers below hold.
    void SetUpView() override {
        surface->resize(640, 360);
        g_windowWidth = 640;
        g_windowHeight = 360;
        Matrix projection;
        projection.applyOrtho(-640.0f / 360.0f, 640.0f / 360.0f, -1, 1, -1, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
        glMatrixMode(GL_MODELVIEW);
        paintScene();
    }
    // A grey scene to dim.
    void paintScene() {
        glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Puts the clear colour back to black, so the grey stays limited to this scene.
        glClearColor(0, 0, 0, 1);
    }
    // Pixel rows of the two items: "Resume" on -0.03125, "End game" on -0.15625, 0.0625 high.
    static constexpr int RESUME_ROWS[2] = {174, 186};
    // A row is (y + 1) * 180: -0.15625 gives 151.9 and the top edge, -0.09375, gives 163.1.
    static constexpr int END_GAME_ROWS[2] = {152, 164};
};

TEST_F(PauseScreenViewTest, DimsTheSceneAndHighlightsTheSelectedItem) {
    // The view reads this through the pointer, so it must outlive the view.
    int32_t selection = 0;
    auto view = PauseScreenView::create(resources.get(), &selection);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(resources->referenceCount("bitmapfont", "font.json"), 1u);

    view->draw();
    // The scene behind is darkened to a quarter everywhere, corners included.
    for (auto [x, y] : {std::pair{0, 0}, {639, 359}, {320, 300}}) {
        Rgba pixel = surface->pixel(x, y);
        // 0.8 * 0.25 * 255 is 51.
        EXPECT_NEAR(pixel[0], 0.8 * 0.25 * 255, 3) << x << "," << y;
    }
    EXPECT_GT(countPixels(*surface, RESUME_ROWS[0], RESUME_ROWS[1], ORANGE_PIXEL), 10);
    EXPECT_EQ(countPixels(*surface, END_GAME_ROWS[0], END_GAME_ROWS[1], ORANGE_PIXEL), 0);
    EXPECT_GT(countPixels(*surface, END_GAME_ROWS[0], END_GAME_ROWS[1], WHITE_PIXEL), 10);
    // The title is white.
    EXPECT_GT(countPixels(*surface, 213, 226, WHITE_PIXEL), 10);

    // The view follows the owner's selection.
    selection = 1;
    // Painted afresh, as the first drawing's orange "Resume" would otherwise still be there.
    paintScene();
    view->draw();
    EXPECT_EQ(countPixels(*surface, RESUME_ROWS[0], RESUME_ROWS[1], ORANGE_PIXEL), 0);
    EXPECT_GT(countPixels(*surface, END_GAME_ROWS[0], END_GAME_ROWS[1], ORANGE_PIXEL), 10);

    view.reset();
    EXPECT_EQ(resources->referenceCount("bitmapfont", "font.json"), 0u);
}

}  // namespace
