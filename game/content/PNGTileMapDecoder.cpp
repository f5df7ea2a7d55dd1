/*
 * Adapts the PNG reader to the tile map interface: readSize() asks for the dimensions alone, while
 * decode() loads the pixels and lends them to a callback.
 */
#include "game/content/PNGTileMapDecoder.h"

#include <memory>

#include "graphics/BitmapImage.h"
#include "graphics/PNGImageIO.h"

// Built on the first call, which C++ makes safe even from several threads.
PNGTileMapDecoder& PNGTileMapDecoder::shared() {
    static PNGTileMapDecoder decoder;
    return decoder;
}

std::optional<TileMapDecoder::Size> PNGTileMapDecoder::readSize(const std::string& path) const {
    const std::optional<PNGImageIO::PNGSize> size = PNGImageIO::readPNGSize(path);
    if (!size) {
        return std::nullopt;
    }
    return Size{size->width, size->height};
}

bool PNGTileMapDecoder::decode(const std::string& path,
                               const std::function<bool(const Picture&)>& use) const {
    // Bottom row first, as the rooms count their rows.
    const std::unique_ptr<BitmapImage> image =
        PNGImageIO::loadPNGFile(path, PIXEL_FORMAT_NATIVE, true);
    if (!image) {
        return false;
    }
    // Borrows the image's pixels, which are freed when decode() returns, so `use` must copy what
    // it wants to keep.
    Picture picture;
    picture.pixels = image->pixels;
    picture.width = image->width;
    picture.height = image->height;
    picture.bytesPerRow = image->bytesPerRow;
    picture.bytesPerPixel = PixelFormat_bytesPerPixel(image->pixelFormat);
    // False can therefore mean an unreadable file or a refusal by `use`.
    return use(picture);
}
