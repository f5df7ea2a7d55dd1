#include "tools/content/TitlePainter.h"

#include <algorithm>
#include <cmath>

#include "tools/content/ProceduralNoise.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

using ProceduralNoise::fractal;
using ProceduralNoise::hash01;

Rgba scaled(const Rgba& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The height of a ridge of hills at x (0 to 1 of the width), as a share of the height from the
// top.
float ridge(float x, float base, float roughness, uint32_t seed) {
    return base - roughness * (fractal(x * 6.0f, 0.5f, seed, 4) - 0.5f) -
           0.03f * std::sin(x * 9.0f + static_cast<float>(seed));
}

// Inside the gate's stone: two towers and the wall between them, an arch cut through.
bool gateStone(float x, float y) {
    const float cx = 0.5f;
    const float dx = std::fabs(x - cx);
    const bool wall = dx < 0.16f && y > 0.43f && y < 0.74f;
    const bool towers = dx > 0.12f && dx < 0.2f && y > 0.36f && y < 0.74f;
    // Battlements along the tops.
    const bool merlons =
        (dx < 0.16f && y > 0.41f && y <= 0.43f && std::fmod(dx + 0.4f, 0.04f) < 0.022f) ||
        (dx > 0.12f && dx < 0.2f && y > 0.335f && y <= 0.36f &&
         std::fmod(dx + 0.4f, 0.027f) < 0.014f);
    return wall || towers || merlons;
}

bool gateOpening(float x, float y) {
    const float dx = (x - 0.5f) / 0.07f;
    const float dy = (y - 0.6f) / 0.1f;
    return (y > 0.6f && y < 0.74f && std::fabs(dx) < 1.0f) || dx * dx + dy * dy < 1.0f;
}

Rgba pixel(int px, int py) {
    const float x = (static_cast<float>(px) + 0.5f) / kWidth;
    const float y = (static_cast<float>(py) + 0.5f) / kHeight;
    // The sky at dusk: night above, a last glow of embers at the horizon.
    const float sky = std::clamp(y / 0.62f, 0.0f, 1.0f);
    Rgba color = mixColor(rgbaFromHex(0x0B0F24), rgbaFromHex(0x5A2E3A), sky * sky);
    // Stars in the high sky.
    if (y < 0.4f && hash01(px, py, 3) > 0.9975f) {
        color = mixColor(color, rgbaFromHex(0xF4F0E0), 0.6f + 0.4f * hash01(px, py, 5));
    }
    // The moon and its halo.
    const float mx = (x - 0.78f) * (static_cast<float>(kWidth) / kHeight), my = y - 0.18f;
    const float moon = std::sqrt(mx * mx + my * my);
    color = mixColor(color, rgbaFromHex(0xC9C4E0), std::clamp(0.35f - moon * 1.6f, 0.0f, 0.35f));
    if (moon < 0.055f) {
        color = mixColor(rgbaFromHex(0xEDE8D8), rgbaFromHex(0xBDB6A0),
                         fractal(x * 60.0f, y * 60.0f, 7, 3) * 0.6f);
    }
    // Far hills, then near ones, each darker and closer.
    if (y > ridge(x, 0.58f, 0.09f, 11)) {
        color = scaled(rgbaFromHex(0x2A2236), 0.9f + 0.2f * fractal(x * 30, y * 30, 13, 2));
    }
    if (y > ridge(x + 0.3f, 0.66f, 0.07f, 17)) {
        color = scaled(rgbaFromHex(0x1D1A22), 0.85f + 0.25f * fractal(x * 40, y * 40, 19, 3));
    }
    // The gate, dark stone lit from within.
    if (gateStone(x, y)) {
        const float grain = fractal(x * 120.0f, y * 120.0f, 23, 3);
        const bool joint = std::fmod(y * 80.0f, 1.0f) < 0.12f ||
                           std::fmod(x * 60.0f + std::floor(y * 80.0f) * 0.5f, 1.0f) < 0.08f;
        color = scaled(rgbaFromHex(0x3A3640), (joint ? 0.65f : 0.95f) * (0.8f + 0.35f * grain));
        if (gateOpening(x, y)) {
            const float depth = std::clamp((0.74f - y) / 0.14f, 0.0f, 1.0f);
            color = mixColor(rgbaFromHex(0x6A3014), rgbaFromHex(0x120705), 0.3f + depth * 0.7f);
        }
    }
    // The moor in front: heather and peat, rising to the viewer.
    const float ground =
        0.74f + 0.02f * std::sin(x * 7.0f) - 0.03f * (fractal(x * 4, 0, 29, 3) - 0.5f);
    if (y > ground) {
        const float n = fractal(x * 90.0f, y * 160.0f, 31, 4);
        const float heather = fractal(x * 14.0f, y * 20.0f, 37, 3);
        color = mixColor(rgbaFromHex(0x1F2414), rgbaFromHex(0x3A1F34), heather);
        color = scaled(color, 0.7f + 0.5f * n);
        // A path to the gate.
        const float path = std::fabs(x - 0.5f) - (y - ground) * 0.9f - 0.025f;
        if (path < 0.0f) {
            color = mixColor(color, rgbaFromHex(0x34302A), 0.6f);
        }
    }
    // Torchlight on either side of the gate, warm on everything near.
    for (float tx : {0.405f, 0.595f}) {
        const float dx = (x - tx) * (static_cast<float>(kWidth) / kHeight), dy = y - 0.6f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float glow = std::clamp(1.0f - d / 0.16f, 0.0f, 1.0f);
        color = {color.r + glow * glow * 0.55f, color.g + glow * glow * 0.26f,
                 color.b + glow * glow * 0.06f, 1.0f};
        if (d < 0.012f) {
            color = rgbaFromHex(0xFFE3A0);
        }
    }
    // A vignette keeps the corners dark and the menu readable.
    const float vx = x - 0.5f, vy = y - 0.5f;
    const float vignette = std::clamp(1.05f - (vx * vx + vy * vy) * 1.5f, 0.0f, 1.0f);
    color = scaled(color, vignette);
    color.a = 1.0f;
    return color;
}

}  // namespace

void writeTitlePicture(ResourceWriter& writer) {
    RgbaCanvas picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            picture.at(x, y) = pixel(x, y);
        }
    }
    TextureSettings settings;
    settings.format = "GL_RGB";
    settings.blendMode = "AUTO_BLEND_MODE_OPAQUE";
    settings.minFilter = "GL_LINEAR";
    settings.autoMipmap = false;
    writer.writeTexture("textures/title.json", "textures/title.png", picture, settings);
}
