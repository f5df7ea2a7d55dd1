/*
 * Turns a PNGTestFile description into the bytes of a PNG file in memory by driving libpng's
 * writer. The method copies the rows, builds the row pointers and owns the libpng structs, while
 * the free function makes the calls that may jump back on an error. The method destroys the
 * structs whichever way that function ended, and throws if it reported failure.
 */
#include "PNGTestFiles.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace {

struct Encoding {
    const PNGTestFile* file;
    std::vector<uint8_t>* output;
    png_structp png;
    png_infop info;
    png_bytepp rows;
};

void append(png_structp png, png_bytep data, size_t length) {
    auto* output = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    output->insert(output->end(), data, data + length);
}

void flush(png_structp) {}

bool encode(Encoding* encoding) {
    // libpng reports an error by jumping back to this point, which runs no destructors. So this
    // function keeps only plain values as locals, and the vectors belong to the caller.
    if (setjmp(png_jmpbuf(encoding->png))) {
        return false;
    }
    const PNGTestFile* file = encoding->file;
    png_set_write_fn(encoding->png, encoding->output, append, flush);
    png_set_IHDR(encoding->png, encoding->info, file->width, file->height, file->bitDepth,
                 file->colorType, file->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!file->palette.empty()) {
        png_set_PLTE(encoding->png, encoding->info,
                     reinterpret_cast<png_const_colorp>(file->palette.data()),
                     static_cast<int>(file->palette.size() / 3));
    }
    if (!file->paletteAlpha.empty()) {
        png_set_tRNS(encoding->png, encoding->info, file->paletteAlpha.data(),
                     static_cast<int>(file->paletteAlpha.size()), nullptr);
    }
    if (file->grayTransparent) {
        png_color_16 color = {};
        color.gray = file->transparentGray;
        png_set_tRNS(encoding->png, encoding->info, nullptr, 0, &color);
    }
    png_set_rows(encoding->png, encoding->info, encoding->rows);
    png_write_png(encoding->png, encoding->info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> PNGTestFile::encode() const {
    std::vector<uint8_t> output;
    // libpng takes non-const row pointers, so this const method hands it a copy. The copy must
    // live until encoding ends, since the pointers refer into it.
    std::vector<uint8_t> data = rows;
    // The row length follows from the data: 12 bytes at height 3 give 4 bytes a row, with pointers
    // at offsets 0, 4 and 8. The height must not be 0.
    size_t rowBytes = data.size() / height;
    std::vector<png_bytep> rowPointers(height);
    for (uint32_t row = 0; row < height; row++) {
        rowPointers[row] = data.data() + row * rowBytes;
    }
    Encoding encoding{this, &output, nullptr, nullptr, rowPointers.data()};
    encoding.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    encoding.info = png_create_info_struct(encoding.png);
    bool encoded = ::encode(&encoding);
    png_destroy_write_struct(&encoding.png, &encoding.info);
    if (!encoded) {
        throw std::runtime_error("test PNG could not be encoded");
    }
    return output;
}
