#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "shell/Shell.h"

// The game's icon on its window, read from the icon theme folder that comes with the content: a
// checkout's "dist/icons" beside its "Resources", or an install's "share/icons" two levels above
// "share/driftmoor/Resources". Sizes that are missing or cannot be read are left out quietly.
namespace WindowIcon {

inline constexpr uint32_t SIZES[] = {16, 32, 48, 64, 128};

// The theme folders to look in for a resource folder, in order.
std::vector<std::filesystem::path> themeFolders(const std::filesystem::path& resourceFolder);

// "<theme folder>/hicolor/<size>x<size>/apps/driftmoor.png".
std::filesystem::path iconFile(const std::filesystem::path& themeFolder, uint32_t size);

// Every size found in the first theme folder that has any, as 0xAARRGGBB pixels. A file whose
// picture is not of its size is left out.
std::vector<Shell::Icon> load(const std::filesystem::path& resourceFolder);

}  // namespace WindowIcon
