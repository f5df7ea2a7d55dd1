/*
 * Draws anti-aliased shapes into a floating-point picture and saves it as PNG. fillShape counts
 * the samples of a pixel that lie inside a shape and passes the share to `blend`, which composites
 * the colour over what is already there, so later shapes cover earlier ones. Values stay floats
 * until toBytes rounds them, which avoids adding up rounding errors between layers.
 */
#include "tools/content/RgbaCanvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Alpha is mixed like the colours, and `t` isn't clamped: values outside 0 to 1 extrapolate.
Rgba mixColor(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// 0xFF8000 becomes red 1, green 128 / 255 (about 0.502) and blue 0.
Rgba rgbaFromHex(uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            alpha};
}

// Pixels start as transparent black, from the defaults in Rgba.
RgbaCanvas::RgbaCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

// Pixels outside the canvas are ignored, so callers may draw past its edges.
void RgbaCanvas::blend(int x, int y, const Rgba& color, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    float srcA = std::clamp(color.a * coverage, 0.0f, 1.0f);
    // Besides saving work, this keeps outA above zero for the division below.
    if (srcA <= 0.0f) {
        return;
    }
    Rgba& dst = at(x, y);
    float outA = srcA + dst.a * (1.0f - srcA);
    // Dividing by outA keeps the colour unpremultiplied. White at coverage 0.5 over an empty pixel
    // stays white with alpha 0.5, so edges get no dark fringe; over opaque black it gives grey 0.5
    // with alpha 1.
    auto channel = [&](float s, float d) { return (s * srcA + d * dst.a * (1.0f - srcA)) / outA; };
    dst = {channel(color.r, dst.r), channel(color.g, dst.g), channel(color.b, dst.b), outA};
}

static uint8_t toByte(float value) {
    // Rounds to the nearest step instead of cutting off: 0.5 becomes 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

std::vector<uint8_t> RgbaCanvas::toBytes(int channels) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels_.size() * static_cast<size_t>(channels));
    for (const Rgba& p : pixels_) {
        if (channels == 2) {
            bytes.push_back(toByte((p.r + p.g + p.b) / 3.0f));
            bytes.push_back(toByte(p.a));
            continue;
        }
        bytes.push_back(toByte(p.r));
        bytes.push_back(toByte(p.g));
        bytes.push_back(toByte(p.b));
        if (channels == 4) {
            bytes.push_back(toByte(p.a));
        }
    }
    return bytes;
}

bool RgbaCanvas::writePng(const std::string& path, int channels) const {
    std::vector<uint8_t> bytes = toBytes(channels);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Reached in two ways: creating the structs failed, or a later libpng call hit an error and
    // jumped back to setjmp. Both release the structs and close the file.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    int colorType = channels == 4   ? PNG_COLOR_TYPE_RGB_ALPHA
                    : channels == 3 ? PNG_COLOR_TYPE_RGB
                                    : PNG_COLOR_TYPE_GRAY_ALPHA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Must match the packing of toBytes, which puts no padding between rows.
    size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(channels);
    for (int y = 0; y < height_; ++y) {
        png_write_row(png, bytes.data() + rowBytes * static_cast<size_t>(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// The sign of the cross product tells on which side of an edge the point lies; mixed signs mean
// outside. For a square from (0, 0) to (4, 4), the point (2, 2) gives 8 on all four edges, while
// (5, 2) gives -4 on the right one. Zero sets neither flag, which is why edge points count as
// inside.
bool insideConvex(const std::vector<Point>& polygon, float x, float y) {
    size_t n = polygon.size();
    bool positive = false, negative = false;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        positive = positive || cross > 0;
        negative = negative || cross < 0;
    }
    return !(positive && negative);
}

void fillShape(RgbaCanvas& canvas, const std::function<bool(float, float)>& inside,
               const std::function<Rgba(float, float)>& shade) {
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 in each direction, and each hit
                    // adds 1.
                    hits += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                                   static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f);
                }
            }
            if (hits > 0) {
                float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                // 8 hits of 16 give coverage 0.5. `shade` is called only for pixels with at least
                // one hit.
                canvas.blend(x, y, shade(cx, cy), static_cast<float>(hits) / 16.0f);
            }
        }
    }
}
