#include "tools/content/SpritePainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/content/ProceduralNoise.h"

namespace {

// Eases from 0 at e0 to 1 at e1. The edges may be given in reverse for a falling ramp, but must
// differ, since their difference is the divisor.
float smoothStep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A faceted gem: the polygon is split into triangles from `centre`, each facet lit by how much
// it faces the upper left; `tint(facet, light)` gives its colour. A bright rim outlines it.
void paintGem(RgbaCanvas& canvas, const std::vector<Point>& outline, Point centre,
              const std::function<Rgba(size_t, float)>& tint, Rgba rim) {
    // The outline must be convex around the centre, with its top vertex first, because the facets,
    // the shrunk copies and the sparkle are all placed relative to those points.
    size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        Point a = outline[i], b = outline[(i + 1) % n];
        float mx = (a.x + b.x) / 2 - centre.x, my = (a.y + b.y) / 2 - centre.y;
        float len = std::hypot(mx, my);
        // The direction (0.6, 0.8) has length 1, so light runs from 0.1 for an edge facing the
        // lower right to 1.0 for one facing the upper left. An edge whose midpoint is the centre
        // would divide by zero.
        float light = 0.55f + 0.45f * (-(mx * 0.6f + my * 0.8f) / len);
        std::vector<Point> facet{centre, a, b};
        fillShape(
            canvas, [&](float x, float y) { return insideConvex(facet, x, y); },
            [&](float, float) { return tint(i, light); });
    }
    // Inner table: a smaller copy of the outline, brighter.
    std::vector<Point> table;
    for (const Point& p : outline) {
        table.push_back({centre.x + (p.x - centre.x) * 0.45f, centre.y + (p.y - centre.y) * 0.45f});
    }
    fillShape(
        canvas, [&](float x, float y) { return insideConvex(table, x, y); },
        [&](float x, float y) {
            float t = std::clamp((x - centre.x + y - centre.y) / 40.0f + 0.5f, 0.0f, 1.0f);
            // The table passes n as its facet number, one past the real facets, so a tint can
            // recognise it. Its light falls from 1.05 to 0.8 along the diagonal.
            return tint(n, 1.05f - 0.25f * t);
        });
    // Rim: pixels inside the outline but outside a slightly shrunk copy.
    std::vector<Point> inner;
    for (const Point& p : outline) {
        float dx = p.x - centre.x, dy = p.y - centre.y;
        float len = std::hypot(dx, dy);
        // Each vertex moves 2 pixels towards the centre, so the rim is slightly thinner than that
        // along the sides.
        inner.push_back({p.x - dx / len * 2.0f, p.y - dy / len * 2.0f});
    }
    fillShape(
        canvas,
        [&](float x, float y) { return insideConvex(outline, x, y) && !insideConvex(inner, x, y); },
        [&](float, float) { return rim; });
    // A sparkle near the top left.
    Point glint{centre.x - (centre.x - outline[0].x) * 0.2f - 6.0f,
                centre.y + (outline[0].y - centre.y) * 0.45f};
    fillShape(
        canvas,
        [&](float x, float y) {
            float dx = std::fabs(x - glint.x), dy = std::fabs(y - glint.y);
            // Limiting the product dx * dy gives a four-pointed star with thin arms along the
            // axes; the other two tests cut the arms at 7 pixels, before the alpha below could
            // reach zero.
            return dx * dy < 2.0f && dx < 7.0f && dy < 7.0f;
        },
        [&](float x, float y) {
            float d = std::hypot(x - glint.x, y - glint.y);
            return Rgba{1, 1, 1, 1.0f - d / 8.0f};
        });
}

// Whether (x, y) lies inside the polygon (any shape, either winding), by the even-odd rule.
bool insidePolygon(const std::vector<Point>& polygon, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// The corners of a five-pointed star around `centre`, the first point straight up.
std::vector<Point> starOutline(Point centre, float outer, float inner) {
    std::vector<Point> corners;
    for (int i = 0; i < 10; ++i) {
        float angle = static_cast<float>(i) * 3.14159265f / 5.0f;
        float radius = (i % 2 == 0) ? outer : inner;
        corners.push_back(
            {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)});
    }
    return corners;
}

// Signed distances (negative inside) of the key symbols, in units of the symbol's radius, with
// y up.
float lengthOf(float x, float y) {
    return std::sqrt(x * x + y * y);
}
float boxDistance(float x, float y, float halfWidth, float halfHeight) {
    float qx = std::fabs(x) - halfWidth, qy = std::fabs(y) - halfHeight;
    return lengthOf(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
}
float triangleDistance(float x, float y, float r) {
    // An upright equilateral triangle whose incircle has radius r / 2.
    const float k = std::sqrt(3.0f);
    x = std::fabs(x) - r;
    y = y + r / k;
    if (x + k * y > 0.0f) {
        float nx = (x - k * y) / 2.0f, ny = (-k * x - y) / 2.0f;
        x = nx;
        y = ny;
    }
    x -= std::clamp(x, -2.0f * r, 0.0f);
    return -lengthOf(x, y) * (y < 0.0f ? -1.0f : 1.0f);
}
float plusDistance(float x, float y) {
    return std::min(boxDistance(x, y, 0.9f, 0.3f), boxDistance(x, y, 0.3f, 0.9f));
}
float keySymbolDistance(int keyId, float x, float y) {
    const float diagonalX = (x + y) * 0.70710678f, diagonalY = (y - x) * 0.70710678f;
    switch (keyId) {
        case 0:  // circle
            return lengthOf(x, y) - 0.82f;
        case 1:  // triangle
            return triangleDistance(x, y + 0.12f, 0.95f);
        case 2:  // plus
            return plusDistance(x, y);
        case 3:  // hourglass: two triangles tip to tip
            return std::min(triangleDistance(x, y + 0.58f, 0.5f),
                            triangleDistance(x, 0.58f - y, 0.5f));
        case 4:  // square
            return boxDistance(x, y, 0.7f, 0.7f);
        case 5:  // crescent
            return std::max(lengthOf(x, y) - 0.85f, -(lengthOf(x - 0.42f, y + 0.12f) - 0.62f));
        case 6:  // saltire
            return plusDistance(diagonalX, diagonalY);
        default:  // 7: diamond
            return boxDistance(diagonalX, diagonalY, 0.64f, 0.64f);
    }
}

void writeApple(ResourceWriter& writer) {
    RgbaCanvas canvas(64, 64);
    auto inBody = [](float x, float y) {
        // Stretching y before the distance test flattens the circles: a radius of 19.5 reaches
        // only about 18 pixels up and down. Two such circles side by side make the lobes and the
        // middle block fills the gap between them.
        float sy = (y - 37.0f) * 1.08f;
        return std::hypot(x - 25.0f, sy) < 19.5f || std::hypot(x - 39.0f, sy) < 19.5f ||
               (std::fabs(x - 32.0f) < 14.0f && sy > -14.0f && sy < 15.0f);
    };
    // Dark outline first, then the body slightly inset.
    fillShape(canvas, inBody, [](float, float) { return rgbaFromHex(0x4A0A0C); });
    // The same shape with radii 1.7 pixels smaller, which leaves the dark colour beneath showing
    // as an outline.
    auto inInner = [](float x, float y) {
        float sy = (y - 37.0f) * 1.08f;
        return std::hypot(x - 25.0f, sy) < 17.8f || std::hypot(x - 39.0f, sy) < 17.8f ||
               (std::fabs(x - 32.0f) < 13.0f && sy > -12.5f && sy < 13.5f);
    };
    fillShape(canvas, inInner, [](float x, float y) {
        float d = std::hypot(x - 26.0f, y - 30.0f) / 30.0f;
        Rgba c = mixColor(rgbaFromHex(0xF0443A), rgbaFromHex(0x8E1418), std::clamp(d, 0.0f, 1.0f));
        // Noise is sampled four times more finely across than down, which draws it out into
        // vertical streaks. They weaken away from the lit spot.
        float streak = ProceduralNoise::fractal(x / 3.0f, y / 12.0f, 71, 2);
        return mixColor(c, rgbaFromHex(0xFFB040), 0.18f * streak * (1.0f - d));
    });
    // Highlight.
    fillShape(
        canvas,
        [](float x, float y) {
            float dx = (x - 22.0f) / 5.0f, dy = (y - 29.0f) / 8.0f;
            return dx * dx + dy * dy < 1.0f;
        },
        [](float x, float y) {
            float d = std::hypot((x - 22.0f) / 5.0f, (y - 29.0f) / 8.0f);
            return Rgba{1, 1, 1, 0.75f * (1.0f - d)};
        });
    // Stem and leaf.
    fillShape(
        canvas,
        [](float x, float y) {
            // t is 0 at the foot of the stem and 1 near its top, so the stem leans 3 pixels to the
            // right as it rises.
            float t = std::clamp((21.0f - y) / 14.0f, 0.0f, 1.0f);
            float cx = 32.0f + 3.0f * t;
            return y > 6.0f && y < 22.0f && std::fabs(x - cx) < 2.0f;
        },
        [](float, float) { return rgbaFromHex(0x5B3A1E); });
    fillShape(
        canvas,
        [](float x, float y) {
            float a = -0.5f;
            float dx = x - 44.0f, dy = y - 11.0f;
            // Rotating the point into the leaf's own axes lets a plain ellipse test work, with
            // half-lengths 9 and 4.
            float rx = dx * std::cos(a) - dy * std::sin(a),
                  ry = dx * std::sin(a) + dy * std::cos(a);
            return (rx * rx) / 81.0f + (ry * ry) / 16.0f < 1.0f;
        },
        [](float x, float y) {
            return mixColor(rgbaFromHex(0x6BC24A), rgbaFromHex(0x2F7A2A),
                            std::clamp((y - 7.0f) / 9.0f + (x - 44.0f) / 30.0f, 0.0f, 1.0f));
        });
    writer.writeTexture("textures/apple.json", "textures/apple.png", canvas, TextureSettings{});
}

void writeCloud(ResourceWriter& writer) {
    RgbaCanvas canvas(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // Dividing by 31 rather than 32 makes r reach 1 inside the canvas, so the cloud is
            // fully clear before the border and shows no square edge.
            float r = std::hypot(fx - 32.0f, fy - 32.0f) / 31.0f;
            float puff = ProceduralNoise::fractal(fx / 10.0f, fy / 10.0f, 81, 4);
            float alpha = (1.0f - r * r) * (0.45f + 0.9f * puff);
            // The reversed edges make this factor 1 up to r = 0.8 and 0 from r = 1, whatever the
            // noise does.
            alpha = std::clamp(alpha, 0.0f, 1.0f) * smoothStep(1.0f, 0.8f, r);
            float shade = 0.8f + 0.2f * (1.0f - fy / 64.0f) + 0.1f * puff;
            canvas.at(x, y) = {std::min(shade, 1.0f), std::min(shade, 1.0f),
                               std::min(shade * 1.02f, 1.0f), alpha};
        }
    }
    writer.writeTexture("textures/cloud.json", "textures/cloud.png", canvas, TextureSettings{});
}

void writeDoor(ResourceWriter& writer) {
    RgbaCanvas canvas(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // The 64 pixels span 4 cells here and 8 in the glow noise below, matching the last
            // argument of each call. Change scale and last argument together, because the texture
            // is set to repeat.
            auto cell = ProceduralNoise::cellular(fx / 16.0f, fy / 16.0f, 91, 4);
            // Brightness comes from the lowest byte of the id and the tilt direction from the
            // next, so the two vary separately from facet to facet.
            float facet = static_cast<float>(cell.cellId & 0xFF) / 255.0f;
            float edge = cell.second - cell.nearest;
            float glow = ProceduralNoise::fractal(fx / 8.0f, fy / 8.0f, 92, 3, 8);
            // Each facet is a plane tilted its own way: brighter on one side of its centre.
            float angle = static_cast<float>((cell.cellId >> 8) & 0xFF) / 255.0f * 6.2831853f;
            float tilt = cell.offsetX * std::cos(angle) + cell.offsetY * std::sin(angle);
            float v = 0.55f + 0.2f * facet + 0.1f * glow + 0.35f * std::clamp(tilt, -0.5f, 0.5f);
            // The two nearest cell points are almost equally far away along a boundary, so a small
            // difference marks the seams. They get a white core with a softer band beside it.
            if (edge < 0.06f) {
                v = 1.0f;
            } else if (edge < 0.12f) {
                v = std::max(v, 0.85f);
            }
            canvas.at(x, y) = {v, v, v, 1.0f};
        }
    }
    TextureSettings settings;
    settings.format = "GL_RGB";
    settings.wrapS = "GL_REPEAT";
    settings.wrapT = "GL_REPEAT";
    settings.blendMode = "AUTO_BLEND_MODE_OPAQUE";
    writer.writeTexture("textures/door.json", "textures/door.png", canvas, settings);
}

void writeDoorCrystal(ResourceWriter& writer) {
    // One shard of 33 x 49 pixels in the top-left corner; the rest stays clear.
    RgbaCanvas canvas(64, 64);
    std::vector<Point> shard{{16.5f, 1.0f},  {30.0f, 14.0f}, {27.0f, 40.0f},
                             {16.5f, 48.0f}, {4.0f, 36.0f},  {3.0f, 12.0f}};
    paintGem(
        canvas, shard, {16.5f, 24.0f},
        [](size_t, float light) {
            // Facet light of 0.1 to 1.0 becomes a grey of 0.64 to 1.0, keeping even the shaded
            // side pale.
            float v = std::clamp(0.6f + 0.4f * light, 0.0f, 1.0f);
            return Rgba{v, v, v, 0.95f};
        },
        Rgba{1, 1, 1, 1});
    writer.writeTexture("textures/door_crystal.json", "textures/door_crystal.png", canvas,
                        TextureSettings{});
}

void writeGems(ResourceWriter& writer) {
    RgbaCanvas canvas(128, 128);
    // Key gem: pixels 2 to 64 across, rows 2 to 124; drawn in greys so the key colour tints it.
    std::vector<Point> key{{33.0f, 3.0f},   {60.0f, 30.0f}, {60.0f, 96.0f},
                           {33.0f, 123.0f}, {6.0f, 96.0f},  {6.0f, 30.0f}};
    paintGem(
        canvas, key, {33.0f, 63.0f},
        [](size_t, float light) {
            float v = std::clamp(0.45f + 0.5f * light, 0.0f, 1.0f);
            return Rgba{v, v, v, 1};
        },
        Rgba{1, 1, 1, 1});
    // Rank-up gem: a faceted gold star in the square of pixels 64 to 128 across, rows 32 to 96,
    // a shape no key gem has. Each point has a lit and a shaded half; a dark rim keeps it clear
    // on any floor.
    const Point centre{96.0f, 66.0f};
    const std::vector<Point> rim = starOutline(centre, 31.5f, 14.5f);
    fillShape(
        canvas, [&](float x, float y) { return insidePolygon(rim, x, y); },
        [](float, float) { return rgbaFromHex(0x4A2E00); });
    const std::vector<Point> star = starOutline(centre, 28.0f, 12.5f);
    for (size_t i = 0; i < star.size(); ++i) {
        const Point& a = star[i];
        const Point& b = star[(i + 1) % star.size()];
        // The halves facing the upper left catch the light.
        float mx = (a.x + b.x) / 2 - centre.x, my = (a.y + b.y) / 2 - centre.y;
        float light = 0.5f + 0.5f * (-(mx * 0.6f + my * 0.8f) / std::hypot(mx, my));
        std::vector<Point> facet{centre, a, b};
        Rgba color = mixColor(rgbaFromHex(0xC77E12), rgbaFromHex(0xFFE68A), light);
        fillShape(
            canvas, [&](float x, float y) { return insideConvex(facet, x, y); },
            [&](float, float) { return color; });
    }
    fillShape(
        canvas,
        [&](float x, float y) {
            return std::hypot(x - centre.x + 5.0f, y - centre.y + 6.0f) < 3.0f;
        },
        [](float, float) {
            return Rgba{1, 1, 1, 0.9f};
        });
    writer.writeTexture("textures/gem.json", "textures/gem.png", canvas, TextureSettings{});
}

void writeKeySymbols(ResourceWriter& writer) {
    // One white symbol with a dark rim per key id, in cells of 64 x 64 pixels from left to
    // right, so that a key's colour is never the only thing that tells it apart.
    constexpr int CELL = 64;
    constexpr float RADIUS = 24.0f;
    constexpr float RIM = 4.5f / RADIUS;
    RgbaCanvas canvas(CELL * 8, CELL);
    for (int keyId = 0; keyId < 8; ++keyId) {
        const float cx = static_cast<float>(keyId * CELL + CELL / 2);
        const float cy = static_cast<float>(CELL / 2);
        auto distance = [&](float x, float y) {
            return keySymbolDistance(keyId, (x - cx) / RADIUS, (cy - y) / RADIUS);
        };
        fillShape(
            canvas, [&](float x, float y) { return distance(x, y) < RIM; },
            [](float, float) { return rgbaFromHex(0x141414); });
        fillShape(
            canvas, [&](float x, float y) { return distance(x, y) < 0.0f; },
            [](float, float) {
                return Rgba{1, 1, 1, 1};
            });
    }
    writer.writeTexture("textures/key_symbols.json", "textures/key_symbols.png", canvas,
                        TextureSettings{});
}

void writeRainbow(ResourceWriter& writer) {
    // Colour bands across s; t does not matter.
    RgbaCanvas canvas(64, 8);
    const uint32_t bands[] = {0xFF3B3B, 0xFF9A2E, 0xFFE53B, 0x4CD964, 0x3BA7FF, 0x5856D6, 0xB44CFF};
    for (int x = 0; x < 64; ++x) {
        // Places the seven bands along s from -0.5 to 6.5. Band i is solid from i to i + 0.6, then
        // blends into the next by i + 1.
        float s = (static_cast<float>(x) + 0.5f) / 64.0f * 7.0f - 0.5f;
        int i = std::clamp(static_cast<int>(std::floor(s)), 0, 6);
        int j = std::min(i + 1, 6);
        float t = smoothStep(0.6f, 1.0f, s - std::floor(s));
        // Left of the first band the fraction is measured from -1, so at x = 4 (s about -0.008)
        // the blend would jump to the second colour. Holding t at 0 keeps the first.
        if (s < 0) {
            t = 0;
        }
        Rgba c = mixColor(rgbaFromHex(bands[i]), rgbaFromHex(bands[j]), t);
        float edge = std::min(static_cast<float>(x) + 0.5f, 63.5f - static_cast<float>(x));
        // Both ends fade over 6 pixels, and the 0.9 leaves the middle slightly see-through.
        c.a = smoothStep(0.0f, 6.0f, edge) * 0.9f;
        for (int y = 0; y < 8; ++y) {
            canvas.at(x, y) = c;
        }
    }
    TextureSettings settings;
    settings.autoMipmap = false;
    // With no mipmaps generated, the filter must be one that does not read them, or the texture
    // would be incomplete.
    settings.minFilter = "GL_LINEAR";
    writer.writeTexture("textures/rainbow.json", "textures/rainbow.png", canvas, settings);
}

void writeStaircase(ResourceWriter& writer) {
    // Left half: steps going down into darkness; right half: steps rising towards the light.
    RgbaCanvas canvas(128, 64);
    for (int half = 0; half < 2; ++half) {
        bool down = half == 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                float edge = std::min({fx, fy, 64.0f - fx, 64.0f - fy});
                Rgba c;
                if (edge < 6.0f) {
                    // Stone frame.
                    float n = ProceduralNoise::fractal(fx / 4.0f, fy / 4.0f, 101, 2);
                    c = mixColor(rgbaFromHex(0x5A5650), rgbaFromHex(0x8E887C), n);
                    if (edge < 1.5f) {
                        c = rgbaFromHex(0x222018);
                    }
                } else {
                    // The frame leaves 52 rows, and 52 / 8.7 is just under 6, so step stays within
                    // 0 to 5 and depth within 0 to 1.
                    int step = static_cast<int>((fy - 6.0f) / 8.7f);  // 6 steps, top to bottom
                    float inStep = std::fmod(fy - 6.0f, 8.7f);
                    // Down: the far (top) steps are darkest. Up: the far steps are brightest.
                    float depth = static_cast<float>(step) / 5.0f;
                    // Going down, light rises from 0.15 at the top step to 0.9 at the bottom;
                    // going up, it falls from 1.0 to 0.4.
                    float light = down ? 0.15f + 0.75f * depth : 1.0f - 0.6f * depth;
                    Rgba stone = rgbaFromHex(down ? 0x9C9488 : 0xB8B0A0);
                    c = {stone.r * light, stone.g * light, stone.b * light, 1};
                    if (inStep < 1.5f) {
                        c = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1};  // riser shadow
                    } else if (inStep < 3.0f) {
                        c = mixColor(c, Rgba{1, 1, 1, 1}, 0.18f);  // nosing catches light
                    }
                }
                // Only the outermost ring of pixels is affected: its edge distance of 0.5 gives an
                // alpha of 0.5, which softens the border.
                c.a = smoothStep(0.0f, 1.0f, edge);
                canvas.at(x + half * 64, y) = c;
            }
        }
        // An arrow on the steps showing the way.
        float baseX = static_cast<float>(half * 64) + 32.0f;
        fillShape(
            canvas,
            [&](float x, float y) {
                float dx = std::fabs(x - baseX);
                // Measuring from the base lets one shape serve both directions. The shaft is 14
                // pixels long and the head tapers over the next 12, ending at y = 46 going down
                // and y = 18 going up.
                float v = down ? (y - 20.0f) : (44.0f - y);  // distance from the arrow's base
                return (v > 0 && v < 14.0f && dx < 4.0f) ||
                       (v >= 14.0f && v < 26.0f && dx < (26.0f - v) * 0.9f);
            },
            [&](float, float) {
                return Rgba{1.0f, 0.86f, 0.4f, 0.85f};
            });
    }
    writer.writeTexture("textures/staircase.json", "textures/staircase.png", canvas,
                        TextureSettings{});
}

}  // namespace

void writeSpriteTextures(ResourceWriter& writer) {
    writeApple(writer);
    writeCloud(writer);
    writeDoor(writer);
    writeDoorCrystal(writer);
    writeGems(writer);
    writeKeySymbols(writer);
    writeRainbow(writer);
    writeStaircase(writer);
}
