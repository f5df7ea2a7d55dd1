/*
 * Checks PNG decoding and encoding on pictures small enough to work out by hand, along with the
 * ownership and size rules of BitmapImage. Decoding tests build a file in memory with PNGTestFile,
 * pass it to loadPNGData and compare the pixel bytes; encoding tests write an image and read it
 * back through the same loader, so they depend on decoding being right. Refusals are checked by
 * their result and, for damaged or oversized input, by the message on stderr.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PNGTestFiles.h"
#include "graphics/PNGImageIO.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies whole rows by their stride, so any padding would be included. The height is widened to
// size_t first, which keeps the product from being computed in 32 bits.
Bytes pixelsOf(const BitmapImage& image) {
    return Bytes(image.pixels, image.pixels + size_t{image.height} * image.bytesPerRow);
}

// One file and one requested format, with the layout and bytes that must come out. Under
// PIXEL_FORMAT_NATIVE the expected format shows which layout the file itself leads to.
struct DecodeCase {
    const char* name;
    PNGTestFile file;
    PixelFormat requested;
    PixelFormat expectedFormat;
    Bytes expectedPixels;
};

// Two pixels, red then blue, as indices into the palette. Only entry 0 has an alpha value; entry 1
// has none and must come out opaque, with 255.
PNGTestFile paletteWithTransparency() {
    PNGTestFile file;
    file.width = 2;
    file.colorType = PNG_COLOR_TYPE_PALETTE;
    file.rows = {0, 1};
    file.palette = {255, 0, 0, 0, 0, 255};
    file.paletteAlpha = {128};
    return file;
}

// One pixel of three 16-bit samples, high byte first: 0x1234, 0xABCD and 0xFF00. Decoding to 8
// bits keeps 0x12, 0xAB and 0xFF.
PNGTestFile rgb16() {
    PNGTestFile file;
    file.colorType = PNG_COLOR_TYPE_RGB;
    file.bitDepth = 16;
    file.rows = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00};
    return file;
}

// Four pixels packed into one byte, leftmost in the highest bits: 0, 1, 2, 3. Scaled to the full
// range by 255 / 3 = 85, they become 0, 85, 170 and 255.
PNGTestFile gray2() {
    PNGTestFile file;
    file.width = 4;
    file.colorType = PNG_COLOR_TYPE_GRAY;
    file.bitDepth = 2;
    file.rows = {0b00011011};
    return file;
}

// The gray value 7 is marked as transparent, so the first pixel gets alpha 0 and the second 255.
// The file has no alpha channel, yet its native layout becomes gray with alpha.
PNGTestFile gray8WithTransparentValue() {
    PNGTestFile file;
    file.width = 2;
    file.colorType = PNG_COLOR_TYPE_GRAY;
    file.rows = {7, 200};
    file.grayTransparent = true;
    file.transparentGray = 7;
    return file;
}

// Gray is the plain mean of the three colours: 255 / 3 = 85 for the first pixel and (30 + 60 + 90)
// / 3 = 60 for the second. Alpha is dropped for RGB, not blended in.
PNGTestFile rgbaPixels() {
    PNGTestFile file;
    file.width = 2;
    file.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    file.rows = {255, 0, 0, 10, 30, 60, 90, 250};
    return file;
}

PNGTestFile grayAlpha() {
    PNGTestFile file;
    file.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    file.rows = {99, 33};
    return file;
}

// Covers conversions in both directions, adding or dropping colour and alpha, starting from
// palette, packed, 16-bit and plain files.
TEST(PNGImageIO, DecodesEveryLayoutIntoTheRequestedFormat) {
    const DecodeCase cases[] = {
        {"palette+tRNS native",
         paletteWithTransparency(),
         PIXEL_FORMAT_NATIVE,
         PIXEL_FORMAT_RGBA,
         {255, 0, 0, 128, 0, 0, 255, 255}},
        {"palette+tRNS as RGB",
         paletteWithTransparency(),
         PIXEL_FORMAT_RGB,
         PIXEL_FORMAT_RGB,
         {255, 0, 0, 0, 0, 255}},
        {"16-bit RGB native", rgb16(), PIXEL_FORMAT_NATIVE, PIXEL_FORMAT_RGB, {0x12, 0xAB, 0xFF}},
        {"2-bit gray native", gray2(), PIXEL_FORMAT_NATIVE, PIXEL_FORMAT_GRAY, {0, 85, 170, 255}},
        {"2-bit gray as RGBA",
         gray2(),
         PIXEL_FORMAT_RGBA,
         PIXEL_FORMAT_RGBA,
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"gray tRNS native",
         gray8WithTransparentValue(),
         PIXEL_FORMAT_NATIVE,
         PIXEL_FORMAT_GRAY_ALPHA,
         {7, 0, 200, 255}},
        {"RGBA native",
         rgbaPixels(),
         PIXEL_FORMAT_NATIVE,
         PIXEL_FORMAT_RGBA,
         {255, 0, 0, 10, 30, 60, 90, 250}},
        {"RGBA as RGB", rgbaPixels(), PIXEL_FORMAT_RGB, PIXEL_FORMAT_RGB, {255, 0, 0, 30, 60, 90}},
        {"RGBA as gray+alpha",
         rgbaPixels(),
         PIXEL_FORMAT_GRAY_ALPHA,
         PIXEL_FORMAT_GRAY_ALPHA,
         {85, 10, 60, 250}},
        {"RGBA as gray", rgbaPixels(), PIXEL_FORMAT_GRAY, PIXEL_FORMAT_GRAY, {85, 60}},
        {"gray+alpha native", grayAlpha(), PIXEL_FORMAT_NATIVE, PIXEL_FORMAT_GRAY_ALPHA, {99, 33}},
        {"gray+alpha as RGB", grayAlpha(), PIXEL_FORMAT_RGB, PIXEL_FORMAT_RGB, {99, 99, 99}},
        {"gray+alpha as gray", grayAlpha(), PIXEL_FORMAT_GRAY, PIXEL_FORMAT_GRAY, {99}},
    };
    for (const DecodeCase& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes data = test.file.encode();
        auto image = PNGImageIO::loadPNGData(data.data(), data.size(), test.requested, false);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelFormat, test.expectedFormat);
        EXPECT_EQ(image->width, test.file.width);
        EXPECT_EQ(image->height, test.file.height);
        // Decoded rows follow each other without padding.
        EXPECT_EQ(image->bytesPerRow,
                  test.file.width * PixelFormat_bytesPerPixel(image->pixelFormat));
        EXPECT_TRUE(image->freePixelsOnDispose());
        Bytes pixels = pixelsOf(*image);
        // Has to stop the test on a mismatch, since the loop below indexes both vectors by the
        // length of the first.
        ASSERT_EQ(pixels.size(), test.expectedPixels.size());
        for (size_t index = 0; index < pixels.size(); index++) {
            // Colour-to-gray goes through libpng's fixed-point weights: allow one step.
            EXPECT_NEAR(pixels[index], test.expectedPixels[index], 1) << "byte " << index;
        }
    }
}

// Nine pixels a side go past one 8 × 8 interlacing block, so the passes also have to fill a
// partial block at the edges.
TEST(PNGImageIO, InterlacedFilesDecodeCompletely) {
    PNGTestFile file;
    file.width = 9;
    file.height = 9;
    file.colorType = PNG_COLOR_TYPE_GRAY;
    file.interlaced = true;
    for (int index = 0; index < 81; index++) {
        // The values run from 0 to 240 without wrapping, so no two pixels are equal and a
        // misplaced one shows up.
        file.rows.push_back(static_cast<uint8_t>(index * 3));
    }
    Bytes data = file.encode();
    auto image = PNGImageIO::loadPNGData(data.data(), data.size(), PIXEL_FORMAT_NATIVE, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelsOf(*image), file.rows);
}

TEST(PNGImageIO, FlippedRowsRoundTrip) {
    // Three rows, top to bottom in the file: 10, 20, 30.
    PNGTestFile file;
    file.height = 3;
    file.colorType = PNG_COLOR_TYPE_GRAY;
    file.rows = {10, 20, 30};
    Bytes data = file.encode();

    auto flipped = PNGImageIO::loadPNGData(data.data(), data.size(), PIXEL_FORMAT_NATIVE, true);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(pixelsOf(*flipped), (Bytes{30, 20, 10}));

    // Flipping again on the way out undoes the flip on loading: memory holds 30, 20, 10, and the
    // file has 10 on top once more. Reading it without a flip below shows the order in the file.
    auto written = PNGImageIO::writePNGData(*flipped, PIXEL_FORMAT_NATIVE, true);
    ASSERT_TRUE(written);
    auto reread =
        PNGImageIO::loadPNGData(written->data(), written->size(), PIXEL_FORMAT_NATIVE, false);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(pixelsOf(*reread), (Bytes{10, 20, 30}));
}

// A single source pixel, the format asked of the writer, and what the written file must hold.
struct EncodeCase {
    const char* name;
    PixelFormat source;
    Bytes sourcePixels;
    PixelFormat requested;
    PixelFormat expectedFormat;
    Bytes expectedPixels;
};

// Gray is again the mean, here without tolerance: (10 + 20 + 31) / 3 = 20.33 is stored as 20.
// Added alpha is 255, and dropped alpha leaves the colours unchanged.
TEST(PNGImageIO, EncodesWithTheRequestedConversion) {
    const EncodeCase cases[] = {
        {"red RGB as gray",
         PIXEL_FORMAT_RGB,
         {255, 0, 0},
         PIXEL_FORMAT_GRAY,
         PIXEL_FORMAT_GRAY,
         {85}},
        {"gray as RGBA",
         PIXEL_FORMAT_GRAY,
         {200},
         PIXEL_FORMAT_RGBA,
         PIXEL_FORMAT_RGBA,
         {200, 200, 200, 255}},
        {"gray as RGB",
         PIXEL_FORMAT_GRAY,
         {200},
         PIXEL_FORMAT_RGB,
         PIXEL_FORMAT_RGB,
         {200, 200, 200}},
        {"RGBA as gray+alpha",
         PIXEL_FORMAT_RGBA,
         {10, 20, 31, 77},
         PIXEL_FORMAT_GRAY_ALPHA,
         PIXEL_FORMAT_GRAY_ALPHA,
         {20, 77}},
        {"RGB as RGBA",
         PIXEL_FORMAT_RGB,
         {1, 2, 3},
         PIXEL_FORMAT_RGBA,
         PIXEL_FORMAT_RGBA,
         {1, 2, 3, 255}},
        {"gray+alpha as RGB",
         PIXEL_FORMAT_GRAY_ALPHA,
         {9, 8},
         PIXEL_FORMAT_RGB,
         PIXEL_FORMAT_RGB,
         {9, 9, 9}},
        {"gray+alpha as gray",
         PIXEL_FORMAT_GRAY_ALPHA,
         {9, 8},
         PIXEL_FORMAT_GRAY,
         PIXEL_FORMAT_GRAY,
         {9}},
        {"RGBA native",
         PIXEL_FORMAT_RGBA,
         {1, 2, 3, 4},
         PIXEL_FORMAT_NATIVE,
         PIXEL_FORMAT_RGBA,
         {1, 2, 3, 4}},
        {"RGB as itself",
         PIXEL_FORMAT_RGB,
         {7, 8, 9},
         PIXEL_FORMAT_RGB,
         PIXEL_FORMAT_RGB,
         {7, 8, 9}},
    };
    for (const EncodeCase& test : cases) {
        SCOPED_TRACE(test.name);
        unsigned int bytes = PixelFormat_bytesPerPixel(test.source);
        auto image =
            BitmapImage::createWithPixels(test.source, 1, 1, bytes, test.sourcePixels.data());
        ASSERT_NE(image, nullptr);
        auto written = PNGImageIO::writePNGData(*image, test.requested, false);
        ASSERT_TRUE(written);
        // Read back as native so that the loader reports the layout stored in the file; asking for
        // the expected format would hide a wrong one.
        auto reread =
            PNGImageIO::loadPNGData(written->data(), written->size(), PIXEL_FORMAT_NATIVE, false);
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(reread->pixelFormat, test.expectedFormat);
        EXPECT_EQ(pixelsOf(*reread), test.expectedPixels);
    }
}

TEST(PNGImageIO, EncodesPaddedRowsFromTheirStride) {
    // Two RGB pixels per row, rows 8 bytes apart with two bytes of padding.
    Bytes padded = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    auto image = BitmapImage::createWithPixels(PIXEL_FORMAT_RGB, 2, 2, 8, padded.data());
    ASSERT_NE(image, nullptr);
    // Once with the rows in their own layout and once through a conversion, as both have to step
    // by 8 bytes and use only 6.
    for (PixelFormat format : {PIXEL_FORMAT_NATIVE, PIXEL_FORMAT_RGBA}) {
        auto written = PNGImageIO::writePNGData(*image, format, false);
        ASSERT_TRUE(written);
        // Reading as RGB drops the alpha added by the second format, so both rounds share one
        // expected list. A 0xEE among the bytes would mean that padding was taken for pixels.
        auto reread =
            PNGImageIO::loadPNGData(written->data(), written->size(), PIXEL_FORMAT_RGB, false);
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(pixelsOf(*reread), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }
}

TEST(PNGImageIO, FastCompressionKeepsEveryPixelAndIsRepeatable) {
    // A picture with flat areas, gradients and noise, flipped on the way as exports do.
    constexpr uint32_t width = 61;
    constexpr uint32_t height = 37;
    Bytes pixels(width * height * 3);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pixels.size(); i++) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every run and
        // platform.
        noise = noise * 1103515245u + 12345u;
        const size_t row = i / (width * 3);
        // Rows 0 to 9 are flat, 10 to 19 count upward modulo 256, and the rest take the top byte
        // of the noise.
        pixels[i] = row < 10 ? 40 : row < 20 ? static_cast<uint8_t>(i) : uint8_t(noise >> 24);
    }
    auto image =
        BitmapImage::createWithPixels(PIXEL_FORMAT_RGB, width, height, width * 3, pixels.data());
    ASSERT_NE(image, nullptr);
    auto fast =
        PNGImageIO::writePNGData(*image, PIXEL_FORMAT_NATIVE, true, PNGImageIO::Compression::FAST);
    auto standard = PNGImageIO::writePNGData(*image, PIXEL_FORMAT_NATIVE, true);
    ASSERT_TRUE(fast && standard);
    // Different bytes for the same picture show that the compression choice reaches the encoder.
    EXPECT_NE(*fast, *standard);
    // A second run with the same settings has to give the same bytes.
    EXPECT_EQ(*fast, *PNGImageIO::writePNGData(*image, PIXEL_FORMAT_NATIVE, true,
                                               PNGImageIO::Compression::FAST));
    // Flipped on reading as well, which cancels the flip on writing and allows a direct comparison
    // with the source.
    auto reread = PNGImageIO::loadPNGData(fast->data(), fast->size(), PIXEL_FORMAT_NATIVE, true);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(pixelsOf(*reread), pixels);
}

TEST(PNGImageIO, FilesRoundTripAndUnwritablePathsFail) {
    Bytes pixels = {1, 2, 3, 4, 5, 6};
    auto image = BitmapImage::createWithPixels(PIXEL_FORMAT_RGB, 2, 1, 6, pixels.data());
    // The process id keeps runs of the suite at the same time from writing each other's file.
    std::string path =
        testing::TempDir() + "png_image_io_round_trip_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(PNGImageIO::writePNGFile(*image, path, PIXEL_FORMAT_NATIVE, false));
    auto reread = PNGImageIO::loadPNGFile(path, PIXEL_FORMAT_NATIVE, false);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(pixelsOf(*reread), pixels);
    std::filesystem::remove(path);

    // The folder is missing, so the file can be neither created nor opened; both calls report that
    // through their result instead of throwing.
    EXPECT_FALSE(PNGImageIO::writePNGFile(*image, "/nonexistent-folder/image.png",
                                          PIXEL_FORMAT_NATIVE, false));
    EXPECT_EQ(PNGImageIO::loadPNGFile("/nonexistent-folder/image.png", PIXEL_FORMAT_NATIVE, false),
              nullptr);
}

TEST(PNGImageIO, WritingRefusesFormatsOutsideTheFourLayouts) {
    uint8_t pixel[4] = {};
    auto image = BitmapImage::createWithPixels(PIXEL_FORMAT_RGBA, 1, 1, 4, pixel);
    // Values just outside the enumeration, one on each side, are refused as the requested format.
    EXPECT_FALSE(PNGImageIO::writePNGData(*image, static_cast<PixelFormat>(4), false));
    EXPECT_FALSE(PNGImageIO::writePNGData(*image, static_cast<PixelFormat>(-2), false));
    // With the native format the layout comes from the image itself, so a bad value there has to
    // be caught too.
    image->pixelFormat = static_cast<PixelFormat>(7);
    EXPECT_FALSE(PNGImageIO::writePNGData(*image, PIXEL_FORMAT_NATIVE, false));
}

TEST(PNGImageIO, NonPNGDataIsRefusedQuietly) {
    // No bytes at all, a signature cut after three bytes, and text of a reasonable length. None
    // starts with the full PNG signature. An empty vector may pass a null pointer, so the loader
    // must cope with that at size 0.
    const Bytes inputs[] = {{}, {0x89, 'P', 'N'}, Bytes(64, 'x')};
    for (const Bytes& input : inputs) {
        // googletest allows one stderr capture at a time, so each round has to end its own before
        // the next begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(PNGImageIO::loadPNGData(input.data(), input.size(), PIXEL_FORMAT_NATIVE, false),
                  nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// Unlike input that is no PNG at all, data with a valid signature that turns out broken must leave
// a message as well as return null.
TEST(PNGImageIO, DamagedDataIsRefusedWithAMessage) {
    PNGTestFile file;
    file.width = 16;
    file.height = 16;
    file.colorType = PNG_COLOR_TYPE_RGB;
    for (int index = 0; index < 16 * 16 * 3; index++) {
        file.rows.push_back(static_cast<uint8_t>(index * 7));
    }
    Bytes data = file.encode();

    // Every cut before the image data is complete: signature only, inside the header, inside
    // the pixel data.
    for (size_t length : {size_t{8}, size_t{20}, size_t{40}, data.size() / 2}) {
        // The signature takes 8 bytes and the header chunk another 25, so it ends at byte 33. A
        // cut at 20 falls inside it, and one at 40 leaves a whole header with no image data.
        SCOPED_TRACE(length);
        testing::internal::CaptureStderr();
        EXPECT_EQ(PNGImageIO::loadPNGData(data.data(), length, PIXEL_FORMAT_NATIVE, false),
                  nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    }

    Bytes corrupted = data;
    // Inverts one byte and keeps the length, so this tests damaged content and not a file that
    // ends early.
    corrupted[data.size() / 2] ^= 0xFF;
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        PNGImageIO::loadPNGData(corrupted.data(), corrupted.size(), PIXEL_FORMAT_NATIVE, false),
        nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST(PNGImageIO, HeadersAnnouncingMoreThanTheDataCanHoldAreRefused) {
    // A valid one-pixel file whose header then claims 1,000,000 x 1,000,000 RGBA pixels (the
    // header's checksum recomputed), which would need terabytes.
    PNGTestFile file;
    file.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    file.rows = {1, 2, 3, 4};
    Bytes data = file.encode();
    // Width and height as big-endian 32-bit numbers: 0x000F4240 is 1,000,000.
    const uint8_t size[8] = {0x00, 0x0F, 0x42, 0x40, 0x00, 0x0F, 0x42, 0x40};
    // The header's data starts at byte 16, after the 8-byte signature and the chunk's length and
    // type, 4 bytes each.
    std::copy(size, size + 8, data.begin() + 16);
    // The checksum covers the chunk type and its 13 data bytes, 17 from byte 12 on. If the old one
    // stayed, the file could be refused for its checksum and the size limit would not be tested.
    uint32_t crc = static_cast<uint32_t>(crc32(0, data.data() + 12, 17));
    for (int index = 0; index < 4; index++) {
        // Stored right after the data at byte 29, highest byte first: the shifts are 24, 16, 8 and
        // 0.
        data[29 + index] = static_cast<uint8_t>(crc >> (24 - 8 * index));
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(PNGImageIO::loadPNGData(data.data(), data.size(), PIXEL_FORMAT_NATIVE, false),
              nullptr);
    std::string message = testing::internal::GetCapturedStderr();
    // Checks the reason as well, since a null result alone could come from some other error.
    EXPECT_NE(message.find("too large"), std::string::npos) << message;
}

// Covers the three ways to get an image: new zeroed pixels that it owns, the caller's pixels
// borrowed by pointer, and a copy of them.
TEST(BitmapImage, OwnershipAndSizes) {
    auto blank = BitmapImage::create(PIXEL_FORMAT_GRAY_ALPHA, 3, 2, 6);
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->freePixelsOnDispose());
    EXPECT_EQ(pixelsOf(*blank), Bytes(12, 0));

    uint8_t callerPixels[3] = {1, 2, 3};
    // The image uses the caller's array directly and must not free it, so the array has to outlive
    // the image.
    auto borrowed = BitmapImage::createWithPixelsNoCopy(PIXEL_FORMAT_RGB, 1, 1, 3, callerPixels);
    ASSERT_NE(borrowed, nullptr);
    EXPECT_FALSE(borrowed->freePixelsOnDispose());
    EXPECT_EQ(borrowed->pixels, callerPixels);

    auto copied = BitmapImage::createWithPixels(PIXEL_FORMAT_RGB, 1, 1, 3, callerPixels);
    // Changing the source after the copy was made shows that the copy has its own memory.
    callerPixels[0] = 9;
    EXPECT_EQ(copied->pixels[0], 1);

    // Sizes whose byte count cannot be allocated are refused rather than wrapped.
    testing::internal::CaptureStderr();
    EXPECT_EQ(BitmapImage::create(PIXEL_FORMAT_RGBA, 0xFFFFFFFFu, 0xFFFFFFFFu, 0), nullptr);
    // 70000 × 70000 × 3 is 14,700,000,000 bytes. Computed in 32 bits it would wrap to
    // 1,815,098,112, a size that might well be allocated and would be far too small for the
    // picture.
    EXPECT_EQ(BitmapImage::create(PIXEL_FORMAT_RGB, 70000, 70000, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too large"), std::string::npos);
}

}  // namespace
