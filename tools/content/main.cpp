// content_generator: writes every file of the game's resource folder, and with --icons the
// desktop icon at every size into an icon theme folder.
//
//   content_generator [resource folder] [--icons icon folder] [--rooms room folder] [--dungeon]
//
// --dungeon writes the dungeon alone, which is quick: for trying out a room.
// The resource folder defaults to Resources; the icons of a checkout live in dist/icons; the
// dungeon's room files are read from tools/content/rooms of the checkout it was built from.
//
// The output depends only on this program and the font it renders, so running it twice gives
// identical files.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/content/DungeonBuilder.h"
#include "tools/content/FigurePainter.h"
#include "tools/content/FontBaker.h"
#include "tools/content/IconPainter.h"
#include "tools/content/MusicComposer.h"
#include "tools/content/ResourceWriter.h"
#include "tools/content/SoundEffects.h"
#include "tools/content/SpritePainter.h"
#include "tools/content/TileAtlasPainter.h"
#include "tools/content/TitlePainter.h"

namespace {
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

int main(int argc, char** argv) {
    const char* resources = nullptr;
    const char* icons = nullptr;
    const char* rooms = nullptr;
    bool dungeonOnly = false;
    for (int index = 1; index < argc; index++) {
        if (std::strcmp(argv[index], "--icons") == 0 && index + 1 < argc && icons == nullptr) {
            icons = argv[++index];
        } else if (std::strcmp(argv[index], "--rooms") == 0 && index + 1 < argc &&
                   rooms == nullptr) {
            rooms = argv[++index];
        } else if (std::strcmp(argv[index], "--dungeon") == 0) {
            dungeonOnly = true;
        } else if (argv[index][0] != '-' && resources == nullptr) {
            resources = argv[index];
        } else {
            std::fprintf(stderr,
                         "Usage: %s [resource folder] [--icons icon folder] [--rooms room folder] "
                         "[--dungeon]\n",
                         argv[0]);
            return 2;
        }
    }
    ResourceWriter writer(resources != nullptr ? resources : "Resources");

    bool ok = writeDungeon(writer, rooms != nullptr ? rooms : DRIFTMOOR_ROOMS_DIR);
    if (!dungeonOnly) {
        writeSpriteTextures(writer);
        writeFigureSheet(writer);
        writeTitlePicture(writer);
        writeTileAtlas(writer, TileStyle::Keep, "tiles/keep");
        writeTileAtlas(writer, TileStyle::Cavern, "tiles/cavern");
        writeTileAtlas(writer, TileStyle::Crypt, "tiles/crypt");
        writeTileAtlas(writer, TileStyle::Forge, "tiles/forge");
        writeTileAtlas(writer, TileStyle::Sanctum, "tiles/sanctum");
        ok = writeBitmapFont(writer, kFontFile) && ok;
        writeSoundEffects(writer);
        ok = writeMusic(writer, rooms != nullptr ? rooms : DRIFTMOOR_ROOMS_DIR) && ok;
    }

    if (!ok || !writer.ok()) {
        return 1;
    }
    std::printf("Wrote the content into %s\n", writer.root().c_str());
    if (icons != nullptr) {
        ResourceWriter iconWriter(icons);
        writeIcons(iconWriter);
        if (!iconWriter.ok()) {
            return 1;
        }
        std::printf("Wrote the icons into %s\n", iconWriter.root().c_str());
    }
    return 0;
}
