#include "StatusBarProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/view/StatusBar.h"
#include "graphics/GLBitmapFont.h"

namespace {

int brightness(Rgba color) {
    return color[0] + color[1] + color[2];
}

// Pixels that `matches` picks among the points of a text line `width` wide from `left`,
// centred on `y`.
template <class Match>
int countInText(const ScreenPixel& pixel, float left, float width, float y, Match matches) {
    int count = 0;
    for (float dy = -0.4f; dy <= 0.4f; dy += 0.1f) {
        for (float at = left; at < left + width; at += 0.002f) {
            count += matches(pixel(at, y + dy * StatusBar::TEXT_SIZE)) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

Rgba rgbaOf(uint32_t color) {
    return {static_cast<uint8_t>(color >> 24), static_cast<uint8_t>(color >> 16),
            static_cast<uint8_t>(color >> 8), 255};
}

void expectCraftedStatusBar(const ScreenPixel& pixel, float aspect, const GLBitmapFont& font,
                            int health) {
    using S = StatusBar;
    const float x = -aspect + S::MARGIN + S::PADDING;
    const float barTop = 1.0f - S::MARGIN - S::PADDING;
    const float barBottom = barTop - S::HEALTH_BAR_HEIGHT;
    const float barY = (barTop + barBottom) / 2.0f;

    // Health: its share of the bar, the rest dark, then the figures in white.
    const float share = static_cast<float>(health) / 30.0f;
    EXPECT_EQ(pixel(x + 0.05f * S::HEALTH_BAR_WIDTH, barY), rgbaOf(S::HEALTH_COLOR));
    EXPECT_EQ(pixel(x + (share - 0.05f) * S::HEALTH_BAR_WIDTH, barY), rgbaOf(S::HEALTH_COLOR));
    if (share < 0.95f) {
        EXPECT_EQ(pixel(x + (share + 0.05f) * S::HEALTH_BAR_WIDTH, barY),
                  rgbaOf(S::MISSING_HEALTH_COLOR));
    }
    const float figuresX = x + S::HEALTH_BAR_WIDTH + S::PADDING;
    const float figuresWidth = font.measureString(std::to_string(health) + "/30") * S::TEXT_SIZE;
    EXPECT_GT(countInText(pixel, figuresX, figuresWidth, barY,
                          [](Rgba seen) { return brightness(seen) > 600; }),
              10)
        << "no figures beside the bar";

    // Rank 1: the first two of three stars lit in gold, the third dim.
    const float rowY = barBottom - S::ROW_GAP;
    Rgba stars[3];
    for (int star = 0; star < 3; star++) {
        stars[star] = pixel(x + S::PIP_HALF_SIZE + static_cast<float>(star) * S::PIP_SPACING,
                            rowY - S::PIP_HALF_SIZE * 0.2f);
    }
    for (int lit : {0, 1}) {
        SCOPED_TRACE(lit);
        EXPECT_GT(stars[lit][0], stars[lit][2] + 60) << "not gold";
        EXPECT_GT(brightness(stars[lit]), brightness(stars[2]) + 200);
    }

    // Two keys, each a gem in its colour with its symbol, white, in the middle.
    const float firstKey =
        x + S::PIP_HALF_SIZE + 3 * S::PIP_SPACING + S::PADDING + S::KEY_SPACING / 2.0f;
    for (int key = 0; key < 2; key++) {
        SCOPED_TRACE(key);
        const float cx = firstKey + static_cast<float>(key) * S::KEY_SPACING;
        EXPECT_GT(brightness(pixel(cx, rowY)), 690) << "no symbol";
        const Rgba gem = pixel(cx, rowY + (S::KEY_SYMBOL_HALF_SIZE + S::KEY_HALF_HEIGHT) / 2.0f);
        if (key == 0) {
            EXPECT_GT(gem[2], gem[0] + 40) << "not blue";
        } else {
            EXPECT_GT(gem[0], gem[2] + 80) << "not red";
        }
    }
    // Nothing after the second key.
    EXPECT_LT(brightness(pixel(firstKey + 2 * S::KEY_SPACING, rowY)), 100);

    // The dash recovering: its line in grey, then a meter filled halfway.
    const std::string special = "Dash: recovering";
    const float specialY = rowY - S::ROW_GAP;
    const float specialWidth = font.measureString(special) * S::TEXT_SIZE;
    EXPECT_GT(countInText(pixel, x, specialWidth, specialY,
                          [](Rgba seen) {
                              return std::abs(seen[0] - 0xA8) < 16 && seen[0] == seen[1] &&
                                     seen[1] == seen[2];
                          }),
              10)
        << "no grey special line";
    const float meter = x + specialWidth + S::PADDING;
    EXPECT_EQ(pixel(meter + 0.1f * S::METER_WIDTH, specialY), rgbaOf(S::RECOVERING_COLOR));
    EXPECT_EQ(pixel(meter + 0.95f * S::METER_WIDTH, specialY), rgbaOf(S::METER_BACK_COLOR));
}
