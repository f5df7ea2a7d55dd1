#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A small double-buffered GLX window with a current context, for tests that draw and read pixels
// back. It is made once per test program and kept to the end (unloading the OpenGL driver in
// between would hide its allocations from the leak checker's suppressions). shared() returns
// nullptr when no context can be made, for example without an X display; the test then skips.
// The OpenGL layer is initialised with selector 0.
class GLTestContext {
  public:
    static GLTestContext* shared();

    // The back buffer as RGBA bytes, bottom row first.
    std::vector<uint8_t> readPixels() const;
    // The RGBA pixel at (x, y), y counted from the bottom.
    std::vector<uint8_t> pixel(int x, int y) const;

    int width;
    int height;

  private:
    GLTestContext() = default;
    static std::unique_ptr<GLTestContext> create(int width, int height);
};
