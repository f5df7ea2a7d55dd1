#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// How the simulation reads the picture of a room's tile map, one pixel a tile, without knowing
// its file format: the game and the tools hand the loaders one that reads PNG files
// (game/content/PNGTileMapDecoder).
class TileMapDecoder {
  public:
    struct Size {
        uint32_t width = 0;
        uint32_t height = 0;
    };

    // A decoded picture: `height` rows of `bytesPerRow` bytes from `pixels`, the first row in
    // memory the bottom row of the picture, `bytesPerPixel` bytes a pixel (3 for RGB, 4 for
    // RGBA; other counts are pictures a room refuses).
    struct Picture {
        const uint8_t* pixels = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bytesPerRow = 0;
        uint32_t bytesPerPixel = 0;
    };

    virtual ~TileMapDecoder() = default;

    // The picture's size from its header alone, so that a picture too large for a room is
    // refused before it is decoded; nothing when the file cannot be read or is no picture.
    virtual std::optional<Size> readSize(const std::string& path) const = 0;

    // Decodes the picture and hands it to `use`, whose result is returned; false, without
    // calling `use`, when it cannot be decoded. The picture lives only during the call.
    virtual bool decode(const std::string& path,
                        const std::function<bool(const Picture&)>& use) const = 0;
};
