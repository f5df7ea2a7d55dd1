#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "framework/BurlObject.h"

// Channel layouts of a bitmap image. The bytes per pixel are 4 minus the value.
enum PixelFormat : int32_t {
    PIXEL_FORMAT_NATIVE = -1,  // PNG operations only: keep the layout the file or image has
    PIXEL_FORMAT_RGBA = 0,
    PIXEL_FORMAT_RGB = 1,
    PIXEL_FORMAT_GRAY_ALPHA = 2,
    PIXEL_FORMAT_GRAY = 3,
};

constexpr unsigned int PixelFormat_bytesPerPixel(PixelFormat format) {
    return static_cast<unsigned int>(4 - format);
}
constexpr bool PixelFormat_hasAlpha(PixelFormat format) {
    return format == PIXEL_FORMAT_RGBA || format == PIXEL_FORMAT_GRAY_ALPHA;
}
constexpr bool PixelFormat_hasColor(PixelFormat format) {
    return format == PIXEL_FORMAT_RGBA || format == PIXEL_FORMAT_RGB;
}
constexpr bool PixelFormat_isConcrete(PixelFormat format) {
    return format >= PIXEL_FORMAT_RGBA && format <= PIXEL_FORMAT_GRAY;
}

// An uncompressed picture with one byte per channel, rows one after the other from `pixels`.
//
// The buffer of an image that allocates or copies its pixels holds `height` rows of
// max(bytesPerRow, width x bytes per pixel) bytes, so that both tightly packed rows and rows
// `bytesPerRow` apart stay inside it. Every `create` form returns nullptr (with a message) for a
// size whose byte count cannot be represented, or a format outside RGBA to GRAY.
class BitmapImage : public BurlObject {
  public:
    // A zero-filled buffer owned by the image.
    static std::unique_ptr<BitmapImage> create(PixelFormat pixelFormat, uint32_t width,
                                               uint32_t height, uint32_t bytesPerRow);
    // Copies height x bytesPerRow bytes from `pixels` into a buffer owned by the image.
    static std::unique_ptr<BitmapImage> createWithPixels(PixelFormat pixelFormat, uint32_t width,
                                                         uint32_t height, uint32_t bytesPerRow,
                                                         const uint8_t* pixels);
    // Keeps the caller's buffer, which must outlive the image.
    static std::unique_ptr<BitmapImage> createWithPixelsNoCopy(PixelFormat pixelFormat,
                                                               uint32_t width, uint32_t height,
                                                               uint32_t bytesPerRow,
                                                               uint8_t* pixels);
    // Takes over the caller's buffer and releases it with the image.
    static std::unique_ptr<BitmapImage> createWithPixelsNoCopy(PixelFormat pixelFormat,
                                                               uint32_t width, uint32_t height,
                                                               uint32_t bytesPerRow,
                                                               std::unique_ptr<uint8_t[]> pixels);

    ~BitmapImage() override = default;

    bool freePixelsOnDispose() const { return ownedPixels_ != nullptr; }
    // Bytes in one tightly packed row: width x bytes per pixel.
    size_t packedBytesPerRow() const;

    // Bytes in a buffer of `height` rows of max(bytesPerRow, width x bytes per pixel), or nothing
    // when the image would be too large to allocate safely or the format is not a concrete one.
    static std::optional<size_t> bufferSize(PixelFormat pixelFormat, uint32_t width,
                                            uint32_t height, uint32_t bytesPerRow);

    PixelFormat pixelFormat = PIXEL_FORMAT_RGBA;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerRow = 0;
    uint8_t* pixels = nullptr;

  private:
    BitmapImage(PixelFormat pixelFormat, uint32_t width, uint32_t height, uint32_t bytesPerRow,
                uint8_t* pixels, std::unique_ptr<uint8_t[]> ownedPixels);

    std::unique_ptr<uint8_t[]> ownedPixels_;
};
