#pragma once

#include <functional>

#include "OffscreenSurface.h"

class GLBitmapFont;

// The pixel at a point of the screen in screen units: x from −aspect to aspect, y from −1 at
// the bottom to 1 at the top.
using ScreenPixel = std::function<Rgba(float x, float y)>;

// Checks the status bar of the crafted game the view and screen tests share: a speedster at 27
// of its 30 health, rank 1, carrying the keys 0 (blue, a circle) and 7 (red, a diamond), its dash
// half recovered. `font` is the game's, for the width of the special's line.
void expectCraftedStatusBar(const ScreenPixel& pixel, float aspect, const GLBitmapFont& font);
