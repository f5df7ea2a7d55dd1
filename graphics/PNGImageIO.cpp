/*
 * Turns PNG bytes into bitmap images and back by driving libpng over in-memory readers and
 * writers. Decoding checks the signature, reads the header and chooses conversions, judges the
 * announced size, and only then allocates pixels and reads rows into them. Encoding converts the
 * layout first when needed, then feeds row pointers to libpng and collects the output. In both
 * directions a state struct in the outer function carries everything between the steps, since the
 * inner functions can be left by a longjmp. Flipping costs no extra pass, because it only reverses
 * the table of row pointers.
 */
#include "graphics/PNGImageIO.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/IOUtilities.h"

namespace {

// The reader and writer below are handed to libpng, which reports its errors by longjmp back
// into the function that called setjmp. Those functions (readHeader, readRows, encodeRows) and
// the callbacks therefore hold no objects with destructors: everything that needs releasing
// lives in their callers.

void pngReadFnMemread(png_structp png, png_bytep out, size_t length) {
    memreadContext* reader = static_cast<memreadContext*>(png_get_io_ptr(png));
    if (!memread(reader, length, out)) {
        // png_error does not return: it jumps to the setjmp of whichever function is running
        // libpng, so a short read ends the decode there.
        png_error(png, "Failed to read bytes in pngReadFnMemread.");
    }
}

void pngWriteFnMemwrite(png_structp png, png_bytep data, size_t length) {
    memwriteContext* writer = static_cast<memwriteContext*>(png_get_io_ptr(png));
    bool written = false;
    // A C++ exception must not travel through libpng's C frames, so running out of memory becomes
    // a plain flag. The error is raised after the handler has finished, because jumping out of a
    // catch block would skip the exception's cleanup.
    try {
        written = memwrite(writer, length, data);
    } catch (const std::bad_alloc&) {
        written = false;
    }
    if (!written) {
        png_error(png, "Failed to write bytes in pngWriteFnMemwrite.");
    }
}

// Memory output has nothing to flush. A function is still passed because libpng replaces a null
// one with its stdio flush, which would treat the memory writer as a FILE.
void pngFlushFnNoOp(png_structp) {}

// Deflate cannot expand data by more than this factor, so a file of n bytes holds at most
// n times this many bytes of rows; a header announcing more describes an image that is not there.
constexpr uint64_t maxDeflateRatio = 1032;

// One third in single precision, widened: libpng gives blue the rest of the weight.
constexpr double oneThird = static_cast<double>(1.0f / 3.0f);

// Lives in loadPNGData's frame and is reached by pointer, so values stored before a longjmp are
// still defined afterwards; changed locals of the function that called setjmp would not be.
struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The read position is shared: loadPNGData consumes the signature from it and libpng's
    // callback continues from there.
    memreadContext reader;
    PixelFormat requested = PIXEL_FORMAT_NATIVE;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // Row size as stored in the file, before any conversion; decodedSize weighs it against the
    // length of the data.
    size_t fileBytesPerRow = 0;
    // Row size after the conversions, which is also the distance between rows in the pixel buffer.
    size_t decodedBytesPerRow = 0;
    PixelFormat format = PIXEL_FORMAT_NATIVE;
};

// Frees libpng's structs on every way out of loadPNGData, including when the info struct was never
// created and is still null.
struct ReadStructs {
    DecodeState& state;
    ~ReadStructs() { png_destroy_read_struct(&state.png, &state.info, nullptr); }
};

// Reads the header and requests the transformations that turn the file's layout into the
// requested one; the result's layout ends up in state->format.
bool readHeader(DecodeState* state) {
    png_structp png = state->png;
    png_infop info = state->info;
    // Returns 0 when first called; a libpng error in any call below comes back here with a nonzero
    // value. The jump target is valid only while this function is active, so readRows has to set
    // its own.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, &state->reader, pngReadFnMemread);
    // loadPNGData has already taken the eight signature bytes from the reader, so libpng must
    // start at the first chunk.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    state->width = png_get_image_width(png, info);
    state->height = png_get_image_height(png, info);
    // Taken before the conversions are requested, since it must describe the compressed data: a
    // 10-pixel row of 1-bit gray is 2 bytes here but 10 once expanded.
    state->fileBytesPerRow = png_get_rowbytes(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    bool hasColor = (colorType & PNG_COLOR_MASK_COLOR) != 0;
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;

    // The palette colour type includes the colour bit, so hasColor is already true for these files
    // and matches the RGB they expand to.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    } else if (!hasColor && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    // Transparency may be stored beside the pixels, as palette alphas or one transparent colour.
    // It becomes a real alpha channel, and hasAlpha must say so before the switch decides whether
    // to add or strip one.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        hasAlpha = true;
    }
    // The bitmap layouts have one byte per channel, so only the high byte of each 16-bit sample is
    // kept.
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    png_set_gamma(png, 100000.0, 100000.0);

    switch (state->requested) {
        case PIXEL_FORMAT_RGBA:
            if (!hasAlpha) {
                // Opaque alpha placed after the colour bytes. A palette file without transparency
                // requested as RGBA thus goes from index to RGB to RGB plus 0xFF.
                png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            }
            if (!hasColor) {
                png_set_gray_to_rgb(png);
            }
            break;
        case PIXEL_FORMAT_RGB:
            if (hasAlpha) {
                png_set_strip_alpha(png);
            }
            if (!hasColor) {
                png_set_gray_to_rgb(png);
            }
            break;
        case PIXEL_FORMAT_GRAY_ALPHA:
            if (!hasAlpha) {
                png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            }
            if (hasColor) {
                // The 1 makes libpng convert silently even when pixels really are coloured; other
                // values would warn or fail. Red and green get a third each and blue the
                // remainder, close to the plain average used by convertPixels.
                png_set_rgb_to_gray(png, 1, oneThird, oneThird);
            }
            break;
        case PIXEL_FORMAT_GRAY:
            if (hasAlpha) {
                png_set_strip_alpha(png);
            }
            if (hasColor) {
                png_set_rgb_to_gray(png, 1, oneThird, oneThird);
            }
            break;
        case PIXEL_FORMAT_NATIVE:
            break;
    }
    // Native means the file's channels, not its exact storage: a palette file reports RGB, or RGBA
    // with transparency, and 2-bit gray reports 8-bit gray.
    if (state->requested == PIXEL_FORMAT_NATIVE) {
        state->format = hasColor ? (hasAlpha ? PIXEL_FORMAT_RGBA : PIXEL_FORMAT_RGB)
                                 : (hasAlpha ? PIXEL_FORMAT_GRAY_ALPHA : PIXEL_FORMAT_GRAY);
    } else {
        state->format = state->requested;
    }
    // Interlaced files are decoded completely: all passes are combined into the rows.
    png_set_interlace_handling(png);
    // Applies the requests made above, so it must follow all of them; only after it does the row
    // size describe the converted layout.
    png_read_update_info(png, info);
    state->decodedBytesPerRow = png_get_rowbytes(png, info);
    return true;
}

// Needs one pointer per image row, each with room for decodedBytesPerRow bytes. Returning false
// can leave the rows partly filled.
bool readRows(DecodeState* state, png_bytepp rows) {
    if (setjmp(png_jmpbuf(state->png))) {
        return false;
    }
    png_read_image(state->png, rows);
    // Reads on to the end chunk, so data cut off after the last pixel still counts as a failure.
    png_read_end(state->png, nullptr);
    return true;
}

// The size a decode would need, or nothing (with a message) when it cannot be done safely.
std::optional<size_t> decodedSize(const DecodeState& state) {
    // Each stored row carries one filter byte besides its pixels. For 1000 x 1000 RGB at 8 bits
    // that is 1000 * 3001 = 3,001,000 bytes; divided by 1032 this gives 2907, so shorter data is
    // refused before any pixel memory is taken.
    uint64_t fileRows = uint64_t{state.height} * (uint64_t{state.fileBytesPerRow} + 1);
    if (fileRows / maxDeflateRatio > state.reader.length) {
        std::fprintf(stderr,
                     "Error: PNG image of %u x %u pixels is too large for its %zu bytes of data\n",
                     static_cast<unsigned int>(state.width),
                     static_cast<unsigned int>(state.height), state.reader.length);
        return std::nullopt;
    }
    std::optional<size_t> size =
        BitmapImage::bufferSize(state.format, state.width, state.height, 0);
    if (!size) {
        std::fprintf(stderr, "Error: PNG image of %u x %u pixels is too large\n",
                     static_cast<unsigned int>(state.width),
                     static_cast<unsigned int>(state.height));
        return std::nullopt;
    }
    // The buffer is sized from the format but rows are placed by libpng's row size. If the two
    // disagreed, rows could run past the end of the buffer; 100 RGBA pixels must give exactly 400
    // bytes.
    if (state.decodedBytesPerRow != size_t{state.width} * PixelFormat_bytesPerPixel(state.format)) {
        std::fprintf(stderr, "Error: PNG image layout could not be converted\n");
        return std::nullopt;
    }
    return size;
}

// Borrows the output writer and the row table from writePNGData, which must keep both alive until
// encodeRows returns.
struct EncodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    memwriteContext* output = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
    png_bytepp rows = nullptr;
    PNGImageIO::Compression compression = PNGImageIO::Compression::STANDARD;
};

struct WriteStructs {
    EncodeState& state;
    ~WriteStructs() { png_destroy_write_struct(&state.png, &state.info); }
};

bool encodeRows(EncodeState* state) {
    png_structp png = state->png;
    png_infop info = state->info;
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, state->output, pngWriteFnMemwrite, pngFlushFnNoOp);
    png_set_IHDR(png, info, state->width, state->height, 8, state->colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Both settings must be made before writing begins, because the compressor is set up from
    // them.
    if (state->compression == PNGImageIO::Compression::FAST) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, 1);
    }
    png_set_rows(png, info, state->rows);
    // Writes the header, all rows and the end chunk in one call, passing the bytes to
    // pngWriteFnMemwrite as they are produced.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// The default case stands for plain gray; writePNGData has already turned away formats that are
// not concrete.
int pngColorType(PixelFormat format) {
    switch (format) {
        case PIXEL_FORMAT_RGBA:
            return PNG_COLOR_TYPE_RGB_ALPHA;
        case PIXEL_FORMAT_RGB:
            return PNG_COLOR_TYPE_RGB;
        case PIXEL_FORMAT_GRAY_ALPHA:
            return PNG_COLOR_TYPE_GRAY_ALPHA;
        default:
            return PNG_COLOR_TYPE_GRAY;
    }
}

// Converts `height` rows `sourceStride` bytes apart into tightly packed rows of `target`.
std::vector<uint8_t> convertPixels(const BitmapImage& image, size_t sourceStride,
                                   PixelFormat target) {
    PixelFormat source = image.pixelFormat;
    unsigned int sourceBytes = PixelFormat_bytesPerPixel(source);
    unsigned int targetBytes = PixelFormat_bytesPerPixel(target);
    bool sourceColor = PixelFormat_hasColor(source);
    bool sourceAlpha = PixelFormat_hasAlpha(source);
    // The caller has checked with bufferSize that the target layout fits before this size is
    // computed.
    std::vector<uint8_t> converted(size_t{image.width} * targetBytes * image.height);
    uint8_t* out = converted.data();
    for (uint32_t row = 0; row < image.height; row++) {
        const uint8_t* in = image.pixels + row * sourceStride;
        for (uint32_t column = 0; column < image.width; column++, in += sourceBytes) {
            uint8_t red = in[0];
            uint8_t green = sourceColor ? in[1] : in[0];
            uint8_t blue = sourceColor ? in[2] : in[0];
            // The sum is computed as int, so three bytes cannot overflow; the division rounds
            // down, making 10, 20, 31 into 61 / 3 = 20.
            uint8_t gray = sourceColor ? static_cast<uint8_t>((in[0] + in[1] + in[2]) / 3) : in[0];
            // Alpha is the last channel: index 3 in RGBA and index 1 in gray with alpha. Sources
            // without it become opaque.
            uint8_t alpha = sourceAlpha ? in[sourceBytes - 1] : 0xFF;
            switch (target) {
                case PIXEL_FORMAT_RGBA:
                    *out++ = red;
                    *out++ = green;
                    *out++ = blue;
                    *out++ = alpha;
                    break;
                case PIXEL_FORMAT_RGB:
                    *out++ = red;
                    *out++ = green;
                    *out++ = blue;
                    break;
                case PIXEL_FORMAT_GRAY_ALPHA:
                    *out++ = gray;
                    *out++ = alpha;
                    break;
                default:
                    *out++ = gray;
                    break;
            }
        }
    }
    return converted;
}

}  // namespace

namespace PNGImageIO {

std::unique_ptr<BitmapImage> loadPNGFile(const std::string& path, PixelFormat pixelFormat,
                                         bool flipVertical) {
    std::optional<std::vector<uint8_t>> bytes = readFileSimple(path);
    if (!bytes) {
        return nullptr;
    }
    return loadPNGData(bytes->data(), bytes->size(), pixelFormat, flipVertical);
}

std::unique_ptr<BitmapImage> loadPNGData(const void* bytes, size_t length, PixelFormat pixelFormat,
                                         bool flipVertical) {
    DecodeState state;
    state.reader = memreadContextInit(bytes, length);
    uint8_t signature[8];
    // Data shorter than eight bytes or with another signature is rejected before libpng is
    // involved, so no message is printed.
    if (!memread(&state.reader, sizeof signature, signature) ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        return nullptr;
    }
    state.requested = pixelFormat;
    // With no error handlers given, libpng prints its message to standard error and then jumps to
    // the active setjmp.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png == nullptr) {
        return nullptr;
    }
    // Declared after the state it refers to, so it is destroyed first, while the pointers it frees
    // still exist.
    ReadStructs structs{state};
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr || !readHeader(&state)) {
        return nullptr;
    }
    std::optional<size_t> size = decodedSize(state);
    if (!size) {
        return nullptr;
    }
    // Zero-filled, and allocated without throwing so that a huge image ends in a message and
    // nullptr. The pointer owns the buffer until it is handed to the image, so a failed decode
    // releases it.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[*size == 0 ? 1 : *size]());
    if (!pixels) {
        std::fprintf(stderr, "Error: Out of memory decoding a PNG image of %u x %u pixels\n",
                     static_cast<unsigned int>(state.width),
                     static_cast<unsigned int>(state.height));
        return nullptr;
    }
    std::vector<png_bytep> rows(state.height);
    for (png_uint_32 row = 0; row < state.height; row++) {
        // With a height of 3, flipping sends file rows 0, 1, 2 to memory rows 2, 1, 0.
        png_uint_32 target = flipVertical ? state.height - 1 - row : row;
        rows[row] = pixels.get() + size_t{target} * state.decodedBytesPerRow;
    }
    if (!readRows(&state, rows.data())) {
        return nullptr;
    }
    return BitmapImage::createWithPixelsNoCopy(state.format, state.width, state.height,
                                               static_cast<uint32_t>(state.decodedBytesPerRow),
                                               std::move(pixels));
}

std::optional<std::vector<uint8_t>> writePNGData(const BitmapImage& image, PixelFormat pixelFormat,
                                                 bool flipVertical, Compression compression) {
    if (!PixelFormat_isConcrete(image.pixelFormat) ||
        (pixelFormat != PIXEL_FORMAT_NATIVE && !PixelFormat_isConcrete(pixelFormat))) {
        return std::nullopt;
    }
    PixelFormat target = pixelFormat == PIXEL_FORMAT_NATIVE ? image.pixelFormat : pixelFormat;
    size_t packed = image.packedBytesPerRow();
    // A bytesPerRow smaller than a packed row, 0 included, means tightly packed. Three RGB pixels
    // pack into 9 bytes: a bytesPerRow of 12 is used as it is, while 0 gives 9.
    size_t stride = image.bytesPerRow > packed ? image.bytesPerRow : packed;
    std::vector<uint8_t> converted;
    uint8_t* source = image.pixels;
    if (target != image.pixelFormat) {
        if (!BitmapImage::bufferSize(target, image.width, image.height, 0)) {
            return std::nullopt;
        }
        converted = convertPixels(image, stride, target);
        // From here the rows come from the converted copy, which is tightly packed, so the stride
        // must change with the pointer. The copy is declared outside this block because the row
        // table points into it until encoding ends.
        source = converted.data();
        stride = size_t{image.width} * PixelFormat_bytesPerPixel(target);
    }
    std::vector<png_bytep> rows(image.height);
    for (uint32_t row = 0; row < image.height; row++) {
        // Conversion keeps the row order, so the flip is applied just once, here.
        uint32_t from = flipVertical ? image.height - 1 - row : row;
        rows[row] = source + size_t{from} * stride;
    }

    memwriteContext output = memwriteContextInit(nullptr, 0, 0, true);
    EncodeState state;
    state.output = &output;
    state.width = image.width;
    state.height = image.height;
    state.colorType = pngColorType(target);
    state.rows = rows.data();
    state.compression = compression;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png == nullptr) {
        return std::nullopt;
    }
    WriteStructs structs{state};
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr || !encodeRows(&state)) {
        return std::nullopt;
    }
    return output.takeData();
}

bool writePNGFile(const BitmapImage& image, const std::string& path, PixelFormat pixelFormat,
                  bool flipVertical, Compression compression) {
    // The whole file is encoded in memory first, so a failed encoding never touches what is
    // already at the path.
    std::optional<std::vector<uint8_t>> data =
        writePNGData(image, pixelFormat, flipVertical, compression);
    if (!data) {
        errno = EINVAL;  // the image cannot be encoded in that layout
        return false;
    }
    return writeFileSimple(path, data->data(), data->size());
}

std::optional<PNGSize> readPNGSize(const std::string& path) {
    // The signature, then the IHDR chunk: its length, its type and the two 32-bit sizes.
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each for width and height.
    uint8_t header[24];
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    const size_t count = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    // A file shorter than the header gives a smaller count, which is tested first so that unread
    // bytes are never compared.
    if (count != sizeof header || std::memcmp(header, SIGNATURE, 8) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    // PNG stores numbers with the highest byte first: 00 00 04 00 is 4 * 256 = 1024. The bytes are
    // widened to unsigned before shifting, since a top byte of 128 or more would not fit a signed
    // int.
    auto bigEndian = [](const uint8_t* bytes) {
        return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
               (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    };
    return PNGSize{bigEndian(header + 16), bigEndian(header + 20)};
}

// Ownership leaves the smart pointer here; the image must later go to unloadResource to be freed.
void* loadFlippedResource(const char* path, void* /*context*/) {
    return loadPNGFile(path, PIXEL_FORMAT_NATIVE, true).release();
}

void unloadResource(void* image, void* /*context*/) {
    // The cast back to the real type is needed for the destructor to run, and a null image from a
    // failed load is harmless to delete.
    delete static_cast<BitmapImage*>(image);
}

}  // namespace PNGImageIO
