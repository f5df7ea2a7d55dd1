/*
 * Builds dungeon and room models from JSON files for a manager that handles them as void pointers.
 * A loader gives up ownership with release() on success, and the unload function of the same type
 * takes it back to destroy the model. A room needs its colour map and image as well before it is
 * handed over. When a step fails, the smart pointers free what had been built so far.
 */
#include "game/model/DungeonResourceLoaders.h"

#include <cstdio>
#include <memory>

#include "framework/ResourceManager.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonTileColorMap.h"
#include "graphics/BitmapImage.h"
#include "serialization/JSONDeserializationContext.h"

namespace {

std::unique_ptr<DungeonTileColorMap> loadColorMap(const char* path) {
    std::unique_ptr<JSONDeserializationContext> context =
        JSONDeserializationContext::openResourceFile(path);
    // Returns without a message of its own; the one below is for a file that opened but did not
    // deserialize.
    if (!context) {
        return nullptr;
    }
    std::unique_ptr<DungeonTileColorMap> colorMap = DungeonTileColorMap::deserialize(*context);
    if (!colorMap) {
        std::fprintf(stderr,
                     "Error: Couldn't load %s as a dungeon tile color map file (error %d)\n", path,
                     context->status);
    }
    return colorMap;
}

}  // namespace

namespace DungeonResourceLoaders {

void* loadDungeon(const char* path, void* /*resourceManager*/) {
    std::unique_ptr<JSONDeserializationContext> context =
        JSONDeserializationContext::openResourceFile(path);
    if (!context) {
        return nullptr;
    }
    // A wrong format version fails with the status still OK, so it is reported below as error 0.
    std::unique_ptr<DungeonModel> dungeon = DungeonModel::deserialize(*context);
    if (!dungeon) {
        std::fprintf(stderr, "Error: Couldn't load %s as a dungeon file (error %d)\n", path,
                     context->status);
        return nullptr;
    }
    return dungeon.release();
}

void unloadDungeon(void* dungeon, void* /*resourceManager*/) {
    // Taking the model back over destroys it.
    std::unique_ptr<DungeonModel>(static_cast<DungeonModel*>(dungeon));
}

void* loadDungeonRoom(const char* path, void* resourceManager) {
    // Declared outside the block so that the room outlives the JSON context, which is closed
    // before the other two files are loaded. The room has its own copies of the strings by then.
    std::unique_ptr<DungeonRoomModel> room;
    {
        std::unique_ptr<JSONDeserializationContext> context =
            JSONDeserializationContext::openResourceFile(path);
        if (!context) {
            return nullptr;
        }
        room = DungeonRoomModel::deserialize(*context);
        if (!room) {
            std::fprintf(stderr, "Error: Couldn't load %s as a dungeon room file (error %d)\n",
                         path, context->status);
            return nullptr;
        }
    }

    std::unique_ptr<DungeonTileColorMap> colorMap = loadColorMap(room->colorMapFile.c_str());
    if (!colorMap) {
        return nullptr;
    }

    auto* manager = static_cast<ResourceManager*>(resourceManager);
    auto* image = manager->referenceResource<BitmapImage>("png_flip", room->tileMapFile);
    if (image == nullptr) {
        std::fprintf(stderr, "Error: Couldn't load %s as a png file\n", room->tileMapFile.c_str());
        return nullptr;
    }
    // loadTileMap stores tiles made from the pixels and keeps no pointer to them, so the image is
    // needed only during this call.
    bool loaded =
        room->loadTileMap(*colorMap, image->pixels, image->width, image->height, image->bytesPerRow,
                          PixelFormat_bytesPerPixel(image->pixelFormat));
    // Comes before the result is tested, so that success and failure both give the image reference
    // back.
    manager->releaseResource("png_flip", room->tileMapFile);
    if (!loaded) {
        return nullptr;
    }
    return room.release();
}

void unloadDungeonRoom(void* room, void* /*resourceManager*/) {
    // The cast is unchecked: the pointer must be one that loadDungeonRoom returned. The temporary
    // destroys the room at the end of the statement.
    std::unique_ptr<DungeonRoomModel>(static_cast<DungeonRoomModel*>(room));
}

}  // namespace DungeonResourceLoaders
