#pragma once

#include <string_view>

#include "graphics/Color4f.h"

class GLBitmapFont;

// Text on the menu screens and overlays: one line, centred horizontally on x = 0, its baseline
// at height `y`, drawn at once with the font's texture in `color`.
namespace MenuText {

inline constexpr Color4f WHITE = {1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4f ORANGE = {1.0f, 0.5f, 0.0f, 1.0f};
// Something the player should see is wrong, for example an action that nothing triggers.
inline constexpr Color4f WARNING_RED = {1.0f, 0.25f, 0.25f, 1.0f};

// Does nothing without a font (it failed to load, and said so).
void drawCentered(const GLBitmapFont* font, std::string_view text, float size, float y,
                  Color4f color);

// Centred on `centerX` instead of 0.
void drawCenteredAt(const GLBitmapFont* font, std::string_view text, float size, float centerX,
                    float y, Color4f color);

}  // namespace MenuText
