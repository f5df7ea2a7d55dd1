#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A picture being drawn by the content generator: floating-point RGBA pixels, rows from the top,
// every channel 0 to 1, colour not premultiplied.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba mixColor(const Rgba& a, const Rgba& b, float t);
Rgba rgbaFromHex(uint32_t rgb, float alpha = 1.0f);

class RgbaCanvas {
  public:
    RgbaCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Paints `color` over the pixel with the given coverage (source-over compositing).
    void blend(int x, int y, const Rgba& color, float coverage);

    // Eight bits per channel, rows from the top; channels 4 (RGBA), 3 (RGB) or 2 (grey, alpha).
    std::vector<uint8_t> toBytes(int channels) const;
    // Writes the picture as a PNG file with 4, 3 or 2 channels; false when the file can't be
    // written.
    bool writePng(const std::string& path, int channels) const;

  private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// A point in canvas pixels: x to the right, y down.
struct Point {
    float x, y;
};

// Whether (x, y) lies inside the convex polygon (either winding) or on its edge.
bool insideConvex(const std::vector<Point>& polygon, float x, float y);

// Paints every pixel where `shade` returns a colour, anti-aliased with 4 x 4 samples per pixel:
// `inside` decides coverage per sample, `shade` gives the colour at the pixel centre.
void fillShape(RgbaCanvas& canvas, const std::function<bool(float, float)>& inside,
               const std::function<Rgba(float, float)>& shade);
