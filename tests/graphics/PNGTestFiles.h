#pragma once

#include <cstdint>
#include <vector>

// Builds small PNG files of any colour type and bit depth with libpng, so that the decoder can
// be tried on layouts the game's own encoder never writes.
struct PNGTestFile {
    uint32_t width = 1;
    uint32_t height = 1;
    int colorType = 0;  // PNG colour type: 0 gray, 2 RGB, 3 palette, 4 gray+alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;     // the file's rows, packed as the PNG stores them, top first
    std::vector<uint8_t> palette;  // RGB triples
    std::vector<uint8_t> paletteAlpha;
    bool grayTransparent = false;
    uint16_t transparentGray = 0;

    std::vector<uint8_t> encode() const;
};
