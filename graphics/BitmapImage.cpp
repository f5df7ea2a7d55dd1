/*
 * Builds images over pixel buffers they own or borrow, after one shared size check. Each factory
 * runs checkedSize before constructing and returns null when it fails; the private constructor
 * just stores what it is given. Pixels are reached through the raw pointer in both cases, while
 * ownedPixels_ decides whether the memory is freed with the image and stays empty for a borrowed
 * buffer.
 */
#include "graphics/BitmapImage.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Images larger than this are refused: more than any picture the game draws or saves, and small
// enough that every offset into the buffer fits comfortably in signed arithmetic.
constexpr size_t maxBufferSize = size_t{1} << 32;

bool checkedSize(PixelFormat pixelFormat, uint32_t width, uint32_t height, uint32_t bytesPerRow,
                 size_t& outSize) {
    if (!PixelFormat_isConcrete(pixelFormat)) {
        return false;
    }
    // A row takes the larger of its packed size and bytesPerRow: 5 RGB pixels pack into 15 bytes,
    // so with bytesPerRow 16 the stride is 16 and 3 rows take 48 bytes.
    uint64_t packed = uint64_t{width} * PixelFormat_bytesPerPixel(pixelFormat);
    uint64_t stride = packed > bytesPerRow ? packed : uint64_t{bytesPerRow};
    // stride < 2^34 and height < 2^32, so the product cannot wrap before the comparison.
    if (stride != 0 && height > maxBufferSize / stride) {
        // With 32768 packed RGBA pixels a row the stride is 131072, so at most 4294967296 / 131072
        // = 32768 rows are accepted.
        return false;
    }
    // A zero stride skips the division and arrives here with size 0, which counts as success.
    outSize = static_cast<size_t>(stride * height);
    return true;
}

void reportTooLarge(uint32_t width, uint32_t height) {
    std::fprintf(stderr, "Error: Bitmap image of %u x %u pixels is too large\n", width, height);
}

// The trailing parentheses zero the bytes, and nothrow turns a failed allocation into a null that
// create tests for.
std::unique_ptr<uint8_t[]> allocateZeroed(size_t size) {
    // At least one byte so that an empty image still has a valid, unique buffer.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size == 0 ? 1 : size]());
}

}  // namespace

BitmapImage::BitmapImage(PixelFormat pixelFormat, uint32_t width, uint32_t height,
                         uint32_t bytesPerRow, uint8_t* pixels,
                         std::unique_ptr<uint8_t[]> ownedPixels)
    : pixelFormat(pixelFormat),
      width(width),
      height(height),
      bytesPerRow(bytesPerRow),
      pixels(pixels),
      ownedPixels_(std::move(ownedPixels)) {}

// Unlike the factories this prints nothing on refusal. An empty image yields 0, which is distinct
// from no value.
std::optional<size_t> BitmapImage::bufferSize(PixelFormat pixelFormat, uint32_t width,
                                              uint32_t height, uint32_t bytesPerRow) {
    size_t size = 0;
    if (!checkedSize(pixelFormat, width, height, bytesPerRow, size)) {
        return std::nullopt;
    }
    return size;
}

size_t BitmapImage::packedBytesPerRow() const {
    return size_t{width} * PixelFormat_bytesPerPixel(pixelFormat);
}

std::unique_ptr<BitmapImage> BitmapImage::create(PixelFormat pixelFormat, uint32_t width,
                                                 uint32_t height, uint32_t bytesPerRow) {
    size_t size = 0;
    if (!checkedSize(pixelFormat, width, height, bytesPerRow, size)) {
        reportTooLarge(width, height);
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> buffer = allocateZeroed(size);
    if (!buffer) {
        reportTooLarge(width, height);
        return nullptr;
    }
    // The address is taken before the buffer is moved; inside the argument list the move could
    // happen first and leave get() returning null.
    uint8_t* pixels = buffer.get();
    return std::unique_ptr<BitmapImage>(
        new BitmapImage(pixelFormat, width, height, bytesPerRow, pixels, std::move(buffer)));
}

std::unique_ptr<BitmapImage> BitmapImage::createWithPixels(PixelFormat pixelFormat, uint32_t width,
                                                           uint32_t height, uint32_t bytesPerRow,
                                                           const uint8_t* pixels) {
    std::unique_ptr<BitmapImage> image = create(pixelFormat, width, height, bytesPerRow);
    if (image && pixels != nullptr) {
        // The copy fits because the buffer's rows are at least bytesPerRow long; the source must
        // hold as many bytes. With a null source the pixels stay zero.
        std::memcpy(image->pixels, pixels, size_t{height} * bytesPerRow);
    }
    return image;
}

std::unique_ptr<BitmapImage> BitmapImage::createWithPixelsNoCopy(PixelFormat pixelFormat,
                                                                 uint32_t width, uint32_t height,
                                                                 uint32_t bytesPerRow,
                                                                 uint8_t* pixels) {
    size_t size = 0;
    // Only the dimensions and format are checked here, so the caller must supply a buffer long
    // enough for them.
    if (!checkedSize(pixelFormat, width, height, bytesPerRow, size)) {
        reportTooLarge(width, height);
        return nullptr;
    }
    return std::unique_ptr<BitmapImage>(
        new BitmapImage(pixelFormat, width, height, bytesPerRow, pixels, nullptr));
}

std::unique_ptr<BitmapImage> BitmapImage::createWithPixelsNoCopy(
    PixelFormat pixelFormat, uint32_t width, uint32_t height, uint32_t bytesPerRow,
    std::unique_ptr<uint8_t[]> pixels) {
    size_t size = 0;
    // A refusal also frees the caller's buffer, since the parameter already owns it.
    if (!checkedSize(pixelFormat, width, height, bytesPerRow, size)) {
        reportTooLarge(width, height);
        return nullptr;
    }
    uint8_t* raw = pixels.get();
    return std::unique_ptr<BitmapImage>(
        new BitmapImage(pixelFormat, width, height, bytesPerRow, raw, std::move(pixels)));
}
