#pragma once

#include <cstdint>
#include <memory>

class BitmapImage;

// Drawing a frame off screen at a fixed size, as playback exports and screenshots do: a
// 4-sample framebuffer to draw into and a plain one that it is resolved into and read from.
// While one exists the screens see its size as the window's (g_windowWidth, g_windowHeight) and
// the viewport covers it; destroying it puts the window's size, the viewport and drawing into the
// window back. Main thread only, with the window's GL context current.
class OffscreenFrame {
  public:
    // Never null: an incomplete framebuffer is reported ("Multisample framebuffer incomplete:
    // 0x%X", "Framebuffer incomplete: 0x%X") and drawing goes on.
    static std::unique_ptr<OffscreenFrame> create(int32_t width, int32_t height);
    OffscreenFrame(int32_t width, int32_t height);
    ~OffscreenFrame();
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    // Makes the frame the target of the next drawing.
    void bind() const;
    // Resolves what was drawn and reads it into `image`, an RGB picture of the frame's size with
    // rows of width × 3 bytes, bottom row first.
    void read(BitmapImage* image) const;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // Whether a frame is being drawn off screen now: screens then draw every frame in full.
    static bool active();

  private:
    int32_t width_;
    int32_t height_;
    int32_t savedWindowWidth_;
    int32_t savedWindowHeight_;
    uint32_t multisampleFramebuffer_ = 0;
    uint32_t multisampleRenderbuffer_ = 0;
    uint32_t framebuffer_ = 0;
    uint32_t renderbuffer_ = 0;
};
