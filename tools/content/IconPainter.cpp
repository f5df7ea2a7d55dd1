#include "tools/content/IconPainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/content/TileAtlasPainter.h"

namespace {

// The player as the game draws it, a berserker's colours: a disc with a darker ring and a
// pointer in the ring's colour, facing up.
const Rgba PLAYER_FILL = rgbaFromHex(0xEF6F1F);
const Rgba PLAYER_RING = rgbaFromHex(0xC75D1A);
// In the game the disc's radius is 7/16 of a tile, its ring 1/16, and its pointer's tip is
// 1/4 beyond the disc, its base 1/8 beyond and 1/4 wide.
constexpr float RING = 1.0f / 7.0f;
constexpr float POINTER_TIP = 11.0f / 7.0f;
constexpr float POINTER_BASE = 9.0f / 7.0f;
constexpr float POINTER_HALF_WIDTH = 2.0f / 7.0f;

float roundedSquareDistance(float x, float y, float size, float corner) {
    // Distance inside (negative) or outside (positive) a square of side `size` at the origin
    // whose corners are rounded with radius `corner`.
    float half = size / 2.0f;
    float qx = std::fabs(x - half) - (half - corner);
    float qy = std::fabs(y - half) - (half - corner);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - corner;
}

RgbaCanvas paintIcon(int pixels) {
    const float size = static_cast<float>(pixels);
    RgbaCanvas canvas(pixels, pixels);

    // One floor tile (four flagstones) fills a rounded square, averaged over 4 x 4 samples per
    // pixel so the small sizes stay calm, and darkened towards its rim.
    const float corner = size * 0.18f;
    const float tileScale = 32.0f / size;
    fillShape(
        canvas, [&](float x, float y) { return roundedSquareDistance(x, y, size, corner) <= 0.0f; },
        [&](float cx, float cy) {
            Rgba sum;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    float x = cx - 0.5f + (static_cast<float>(sx) + 0.5f) / 4.0f;
                    float y = cy - 0.5f + (static_cast<float>(sy) + 0.5f) / 4.0f;
                    Rgba c = floorColor(TileStyle::Keep, x * tileScale, y * tileScale);
                    sum = {sum.r + c.r / 16.0f, sum.g + c.g / 16.0f, sum.b + c.b / 16.0f, 1.0f};
                }
            }
            float depth = -roundedSquareDistance(cx, cy, size, corner) / size;
            float shade = 0.55f + 0.45f * std::clamp(depth * 6.0f, 0.0f, 1.0f);
            return Rgba{sum.r * shade, sum.g * shade, sum.b * shade, 1.0f};
        });

    // The player, a little below the centre so that disc and pointer sit in the middle.
    const Point centre{size * 0.5f, size * 0.57f};
    const float radius = size * 0.27f;
    const float ring = std::max(radius * RING, 1.0f);
    fillShape(
        canvas,
        [&](float x, float y) {
            return std::hypot(x - centre.x - size * 0.03f, y - centre.y - size * 0.04f) < radius;
        },
        [](float, float) {
            return Rgba{0.0f, 0.0f, 0.0f, 0.35f};
        });
    fillShape(
        canvas, [&](float x, float y) { return std::hypot(x - centre.x, y - centre.y) < radius; },
        [&](float x, float y) {
            return std::hypot(x - centre.x, y - centre.y) < radius - ring ? PLAYER_FILL
                                                                          : PLAYER_RING;
        });
    const std::vector<Point> pointer = {
        {centre.x, centre.y - radius * POINTER_TIP},
        {centre.x - radius * POINTER_HALF_WIDTH, centre.y - radius * POINTER_BASE},
        {centre.x + radius * POINTER_HALF_WIDTH, centre.y - radius * POINTER_BASE},
    };
    fillShape(
        canvas, [&](float x, float y) { return insideConvex(pointer, x, y); },
        [](float, float) { return PLAYER_RING; });
    return canvas;
}

}  // namespace

void writeIcons(ResourceWriter& writer) {
    for (int size : ICON_SIZES) {
        const std::string side = std::to_string(size);
        writer.writePng("hicolor/" + side + "x" + side + "/apps/driftmoor.png", paintIcon(size), 4);
    }
}
