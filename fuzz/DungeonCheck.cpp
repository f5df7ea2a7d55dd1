// Writes arbitrary text as the start room of a small dungeon (the dungeon file, a second room,
// the colour map and both tile maps stay sound) and runs the whole dungeon check over it, as the
// game does before it starts a game.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/content/PNGTileMapDecoder.h"
#include "game/model/DungeonCheck.h"
#include "graphics/BitmapImage.h"
#include "graphics/PNGImageIO.h"

namespace {

// Set once by LLVMFuzzerInitialize, then read by each run. At namespace scope the atexit lambda,
// which can capture nothing, still reaches it.
std::filesystem::path folder;

// Black pixels are walls and white ones floor, as tiles.json maps them. Column 5 splits the 12 by
// 6 hall into floor columns 1 to 4 and 6 to 10; the 5 wide vault has no such column, so its floor
// is one 3 by 2 block.
void writeTileMap(const std::filesystem::path& path, uint32_t width, uint32_t height) {
    std::unique_ptr<BitmapImage> image =
        BitmapImage::create(PIXEL_FORMAT_RGB, width, height, width * 3);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const bool wall = x == 0 || y == 0 || x == width - 1 || y == height - 1 || x == 5;
            uint8_t* pixel = image->pixels + static_cast<size_t>(y) * width * 3 + x * 3;
            pixel[0] = pixel[1] = pixel[2] = wall ? 0 : 255;
        }
    }
    PNGImageIO::writePNGFile(*image, path.string(), PIXEL_FORMAT_RGB, true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A writable array, because mkdtemp puts the final name over the X's.
    char pattern[] = "/tmp/driftmoor-fuzz-dungeon.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    folder = pattern;
    atexit([] { std::filesystem::remove_all(folder); });
    // The JSON below names its files as "d/...", relative to the folder handed to checkDungeon, so
    // this directory's name must match.
    const std::filesystem::path dungeon = folder / "d";
    std::filesystem::create_directories(dungeon);
    std::ofstream(dungeon / "dungeon.json") << R"({"format_version": 1,
        "start": {"room": "hall", "position": {"x": 2.5, "y": 2.5}, "facing": "EAST"},
        "rooms": ["d/hall.json", "d/vault.json"],
        "exits": {"east": {"room": "vault", "position": {"x": 1.5, "y": 1.5}},
                  "end": {"room": "__DUNGEON_COMPLETE__"}}})";
    std::ofstream(dungeon / "vault.json") << R"({"format_version": 5, "name": "vault",
        "tile_map": {"file": "d/vault.png", "color_map": "d/tiles.json", "canvas": "c"},
        "enemies": [], "objects": [],
        "exits": {"end": {"bounds": {"left": 3, "right": 4, "bottom": 1, "top": 2}}}})";
    std::ofstream(dungeon / "tiles.json") << R"({"format_version": 0, "colors": {
        "0x000000": {"type": "wall", "tile": "w"}, "0xFFFFFF": {"type": "floor", "tile": "f"}}})";
    // Only the hall's image is made here; its hall.json comes from the input of each run.
    writeTileMap(dungeon / "hall.png", 12, 6);
    writeTileMap(dungeon / "vault.png", 5, 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The inner scope closes the stream, so the text is on disk before the check opens it;
        // truncating drops the tail of a longer previous input.
        std::ofstream room(folder / "d" / "hall.json", std::ios::binary | std::ios::trunc);
        room.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The outcome is ignored, so a room that is merely rejected does not fail the run.
    DungeonCheck::checkDungeon(folder, PNGTileMapDecoder::shared(), "d/dungeon.json");
    return 0;
}
