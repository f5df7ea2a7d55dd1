// Decodes arbitrary bytes as PNG in every layout, flipped and not; a decoded image is written
// back, so both directions see whatever the decoder accepts.
#include <cstddef>
#include <cstdint>

#include "graphics/PNGImageIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    PixelFormat format = static_cast<PixelFormat>(static_cast<int>(data[0] % 5) - 1);
    bool flip = (data[0] & 0x80) != 0;
    std::unique_ptr<BitmapImage> image = PNGImageIO::loadPNGData(data + 1, size - 1, format, flip);
    if (image) {
        PNGImageIO::writePNGData(*image, PIXEL_FORMAT_NATIVE, flip);
    }
    return 0;
}
