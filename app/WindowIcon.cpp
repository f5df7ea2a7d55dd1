/*
 * Turns PNG files into the pixel lists a window icon needs: load walks the folders from
 * themeFolders, asks iconFile for each size's path, and decodes and repacks what it finds. Nothing
 * is kept between calls.
 */
#include "app/WindowIcon.h"

#include <string>

#include "graphics/BitmapImage.h"
#include "graphics/PNGImageIO.h"

namespace WindowIcon {

std::vector<std::filesystem::path> themeFolders(const std::filesystem::path& resourceFolder) {
    // A bare relative "Resources" has an empty parent path, so it is anchored to the current
    // directory before its parents are taken.
    const std::filesystem::path resources = std::filesystem::absolute(resourceFolder);
    return {resources.parent_path() / "dist" / "icons",
            resources.parent_path().parent_path() / "icons"};
}

std::filesystem::path iconFile(const std::filesystem::path& themeFolder, uint32_t size) {
    const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
    return themeFolder / "hicolor" / dimensions / "apps" / "driftmoor.png";
}

std::vector<Shell::Icon> load(const std::filesystem::path& resourceFolder) {
    for (const std::filesystem::path& folder : themeFolders(resourceFolder)) {
        std::vector<Shell::Icon> icons;
        for (uint32_t size : SIZES) {
            std::error_code error;
            const std::filesystem::path file = iconFile(folder, size);
            // With the error code passed, an unreadable path counts as missing instead of
            // throwing.
            if (!std::filesystem::is_regular_file(file, error)) {
                continue;
            }
            std::unique_ptr<BitmapImage> image =
                PNGImageIO::loadPNGFile(file.string(), PIXEL_FORMAT_RGBA, false);
            // The exact size match also keeps the loops below within the picture's rows.
            if (image == nullptr || image->width != size || image->height != size) {
                continue;
            }
            Shell::Icon icon;
            icon.width = size;
            icon.height = size;
            icon.argb.reserve(size_t{size} * size);
            for (uint32_t y = 0; y < size; y++) {
                const uint8_t* row = image->pixels + size_t{y} * image->bytesPerRow;
                for (uint32_t x = 0; x < size; x++) {
                    const uint8_t* pixel = row + 4 * x;
                    // Bytes R=0x10, G=0x20, B=0x30, A=0xFF become 0xFF102030.
                    icon.argb.push_back(uint32_t{pixel[3]} << 24 | uint32_t{pixel[0]} << 16 |
                                        uint32_t{pixel[1]} << 8 | pixel[2]);
                }
            }
            icons.push_back(std::move(icon));
        }
        // Sizes from two folders are never mixed; one usable picture settles the choice.
        if (!icons.empty()) {
            return icons;
        }
    }
    return {};
}

}  // namespace WindowIcon
