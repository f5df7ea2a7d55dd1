#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/WindowIcon.h"
#include "graphics/BitmapImage.h"
#include "graphics/PNGImageIO.h"

namespace {

// A square RGBA picture of one colour, written where the icon of that size belongs.
void writeIcon(const std::filesystem::path& theme, uint32_t size, uint32_t pictureSize) {
    auto image = BitmapImage::create(PIXEL_FORMAT_RGBA, pictureSize, pictureSize, pictureSize * 4);
    for (uint32_t i = 0; i < pictureSize * pictureSize; i++) {
        const uint8_t rgba[] = {0x11, 0x22, 0x33, 0x80};
        std::copy(rgba, rgba + 4, image->pixels + 4 * i);
    }
    const std::filesystem::path file = WindowIcon::iconFile(theme, size);
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(PNGImageIO::writePNGFile(*image, file.string(), PIXEL_FORMAT_NATIVE, false));
}

TEST(WindowIconTest, ReadsTheSizesThatExistAndFitFromTheFirstThemeFolderThatHasAny) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("window-icon-" + std::to_string(getpid()));
    // A checkout: Resources beside dist/icons. 48 is missing, 64 is not of its size, the rest
    // are read; the installed place is not looked at once the checkout's has icons.
    const std::filesystem::path checkout = root / "checkout";
    std::filesystem::create_directories(checkout / "Resources");
    for (uint32_t size : {16u, 32u, 128u}) {
        writeIcon(checkout / "dist" / "icons", size, size);
    }
    writeIcon(checkout / "dist" / "icons", 64, 32);
    std::vector<Shell::Icon> icons = WindowIcon::load(checkout / "Resources");
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0].width, 16u);
    EXPECT_EQ(icons[1].width, 32u);
    EXPECT_EQ(icons[2].width, 128u);
    ASSERT_EQ(icons[0].argb.size(), 16u * 16u);
    EXPECT_EQ(icons[0].argb[0], 0x80112233u);

    // An install: share/driftmoor/Resources and share/icons.
    const std::filesystem::path share = root / "prefix" / "share";
    std::filesystem::create_directories(share / "driftmoor" / "Resources");
    writeIcon(share / "icons", 48, 48);
    icons = WindowIcon::load(share / "driftmoor" / "Resources");
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].height, 48u);

    // No icons anywhere: nothing, quietly.
    std::filesystem::create_directories(root / "bare" / "Resources");
    EXPECT_TRUE(WindowIcon::load(root / "bare" / "Resources").empty());
    std::filesystem::remove_all(root);
}

}  // namespace
