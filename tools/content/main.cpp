// content_generator: writes every file of the game's resource folder.
//
//   content_generator [resource folder]     (default: Resources)
//
// The output depends only on this program and the font it renders, so running it twice gives
// identical files.
#include <cstdio>
#include <string>

#include "tools/content/DungeonBuilder.h"
#include "tools/content/FontBaker.h"
#include "tools/content/MusicComposer.h"
#include "tools/content/ResourceWriter.h"
#include "tools/content/SoundEffects.h"
#include "tools/content/SpritePainter.h"
#include "tools/content/TileAtlasPainter.h"

namespace {
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "Usage: %s [resource folder]\n", argv[0]);
        return 2;
    }
    ResourceWriter writer(argc == 2 ? argv[1] : "Resources");

    writeSpriteTextures(writer);
    writeTileAtlas(writer, TileStyle::Keep, "tiles/keep");
    writeTileAtlas(writer, TileStyle::Cavern, "tiles/cavern");
    writeTileAtlas(writer, TileStyle::Crypt, "tiles/crypt");
    bool ok = writeBitmapFont(writer, kFontFile);
    ok = writeDungeon(writer) && ok;
    writeSoundEffects(writer);
    writeDungeonMusic(writer);

    if (!ok || !writer.ok()) {
        return 1;
    }
    std::printf("Wrote the content into %s\n", writer.root().c_str());
    return 0;
}
