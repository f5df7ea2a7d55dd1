/*
 * Formats the amount once, when the effect is made, and then draws that text a little higher as
 * the progress from advance() grows. The font is a counted resource: the constructor references it
 * and the destructor gives it back if it was loaded.
 */
#include "game/view/DamageNumberEffect.h"

#include <cstdio>

#include "framework/ResourceManager.h"
#include "graphics/GLBitmapFont.h"

DamageNumberEffect::DamageNumberEffect(int32_t amount, bool isPlayer,
                                       ResourceManager* resourceManager, Vector2f position)
    : VisualEffect(DURATION, 2),
      resourceManager(resourceManager),
      amount(amount),
      isPlayer(isPlayer),
      position(position) {
    font = resourceManager->referenceResource<GLBitmapFont>("bitmapfont", "font.json");
    // A negative number brings its own sign. The buffer has room for three characters and the
    // terminator, so "+100" is cut to "+10".
    std::snprintf(text, sizeof(text), "%s%d", amount > 0 ? "+" : "", static_cast<int>(amount));
}

DamageNumberEffect::~DamageNumberEffect() {
    if (font != nullptr) {
        resourceManager->releaseResource("bitmapfont", "font.json");
    }
}

uint32_t DamageNumberEffect::color() const {
    if (amount > 0) {
        return 0x7FFF7FFF;
    }
    if (amount == 0) {
        return 0xFFFFFFFF;
    }
    return isPlayer ? 0xFF3F3FFF : 0xFFFF0FFF;
}

void DamageNumberEffect::draw(double interval, const Matrix& viewMatrix) {
    float p = advance(interval);
    if (font == nullptr) {
        return;
    }
    float width = font->measureString(text);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix.m);
    setColor(color());
    // The measured width is in ems, so it is scaled by EM_HEIGHT before being halved to centre the
    // text. The baseline goes from 0.1875 below the position to 1.5625 above it.
    font->drawString_legacy(text, EM_HEIGHT, position.x - width * EM_HEIGHT / 2.0f,
                            position.y - 0.1875f + RISE * p);
}
