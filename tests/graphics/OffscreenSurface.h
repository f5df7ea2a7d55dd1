#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GLFramebufferImage;

using Rgba = std::array<uint8_t, 4>;

// A drawing surface for tests and benchmarks: one OpenGL context for the whole program, made
// with a hidden window on the X display, and either an off-screen colour picture of the size
// asked for or the window's own back buffer. The context is made once and kept to the end of
// the program.
class OffscreenSurface {
  public:
    // Null without an X display or OpenGL (tests: REQUIRE_GL_SURFACE in RequireGL.h).
    static OffscreenSurface* shared();
    // Why shared() is null, in one line; empty when it is not.
    static const std::string& unavailableReason();
    // Makes a width × height picture current, as the viewport, cleared to `background`.
    void resize(int width, int height, Rgba background = {0, 0, 0, 255});
    // Makes the hidden window's back buffer current instead, its lower-left width × height
    // pixels as the viewport (at most WINDOW_WIDTH × WINDOW_HEIGHT), cleared to `background`.
    void showWindow(int width, int height, Rgba background = {0, 0, 0, 255});
    static constexpr int WINDOW_WIDTH = 1920;
    static constexpr int WINDOW_HEIGHT = 1080;
    // The pixel at (x, y), y counted from the bottom.
    Rgba pixel(int x, int y) const;
    // The whole picture as RGBA bytes, bottom row first.
    std::vector<uint8_t> readPixels() const;
    // Whether nothing was drawn on a black background: every pixel is black.
    bool isBlank() const;
    int width = 0;
    int height = 0;

  private:
    OffscreenSurface() = default;
    std::unique_ptr<GLFramebufferImage> image_;
};
