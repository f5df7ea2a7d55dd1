#pragma once

#include <cstdint>
#include <functional>

#include "OffscreenSurface.h"

class GLBitmapFont;

// The pixel at a point of the screen in screen units: x from −aspect to aspect, y from −1 at
// the bottom to 1 at the top.
using ScreenPixel = std::function<Rgba(float x, float y)>;

// An 0xRRGGBBAA colour as an opaque pixel.
Rgba rgbaOf(uint32_t color);

// Checks the status bar of the crafted games the view and screen tests make: a speedster at
// `health` of 30, rank 1, carrying the keys 0 (blue, a circle) and 7 (red, a diamond), its dash
// recovering (more than a tenth done, less than nineteen twentieths). `font` is the game's, for
// the widths of the texts.
void expectCraftedStatusBar(const ScreenPixel& pixel, float aspect, const GLBitmapFont& font,
                            int health);
