#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/BitmapImage.h"

// PNG decoding and encoding between files or memory blocks and bitmap images, converting to a
// requested channel layout (PIXEL_FORMAT_NATIVE keeps the layout the source has) and optionally
// flipping the rows, so that the first row in memory is the bottom row of the picture.
namespace PNGImageIO {

// How hard the encoder works. STANDARD is libpng's default (a filter chosen per row, zlib level
// 6); FAST filters every row against the one above and compresses at zlib level 1, several times
// quicker on rendered frames for files about a third larger. Either decodes to the same pixels.
enum class Compression { STANDARD, FAST };

// Every decoded image owns its tightly packed pixels. Failures return nullptr: data that is not
// PNG quietly, everything else (damaged or truncated data, sizes that cannot be decoded) with a
// message on standard error.
std::unique_ptr<BitmapImage> loadPNGFile(const std::string& path, PixelFormat pixelFormat,
                                         bool flipVertical);
std::unique_ptr<BitmapImage> loadPNGData(const void* bytes, size_t length, PixelFormat pixelFormat,
                                         bool flipVertical);

// A PNG file's width and height as its header states them, read without decoding anything (so a
// picture too large to decode can be refused before memory is taken for it); nothing when the
// file cannot be read or does not start as a PNG file does.
struct PNGSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
std::optional<PNGSize> readPNGSize(const std::string& path);

// The encoded file, or nothing when the requested format or the image's own format is not one
// of the layouts, or encoding fails. Rows are read `bytesPerRow` apart when that is more than
// width x bytes per pixel, otherwise tightly packed.
std::optional<std::vector<uint8_t>> writePNGData(const BitmapImage& image, PixelFormat pixelFormat,
                                                 bool flipVertical,
                                                 Compression compression = Compression::STANDARD);
// False when encoding fails or the file cannot be written whole; errno then tells why.
bool writePNGFile(const BitmapImage& image, const std::string& path, PixelFormat pixelFormat,
                  bool flipVertical, Compression compression = Compression::STANDARD);

// The resource manager's handlers of the type "png_flip": a PNG file as a BitmapImage in its own
// layout, bottom row first (null on failure). The context is not used.
void* loadFlippedResource(const char* path, void* context);
void unloadResource(void* image, void* context);

}  // namespace PNGImageIO
