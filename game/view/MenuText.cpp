/*
 * Draws one line of text centred on a given x, by starting it half its width to the left.
 */
#include "game/view/MenuText.h"

#include <GL/glew.h>

#include "graphics/GLBitmapFont.h"

namespace MenuText {

void drawCentered(const GLBitmapFont* font, std::string_view text, float size, float y,
                  Color4f color) {
    drawCenteredAt(font, text, size, 0.0f, y, color);
}

void drawCenteredAt(const GLBitmapFont* font, std::string_view text, float size, float centerX,
                    float y, Color4f color) {
    if (font == nullptr) {
        return;
    }
    glColor4f(color.r, color.g, color.b, color.a);
    // The measured width scales with size: 6 at size 0.5 around 0 starts at -1.5.
    font->drawString_legacy(text, size, centerX - font->measureString(text) * size / 2.0f, y);
}

}  // namespace MenuText
