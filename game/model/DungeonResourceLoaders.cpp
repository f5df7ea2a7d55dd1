/*
 * Builds dungeon and room models from files named by path. readDungeon and readRoom do the work
 * and report through failure and message; loadDungeon and loadDungeonRoom wrap them, print to
 * standard error and hand the model out as a void pointer, which the matching unload function
 * destroys. readRoom follows a fixed order, because the room document names both the colour map
 * and the picture, and the tiles need both. The first step that fails ends the load with null.
 */
#include "game/model/DungeonResourceLoaders.h"

#include <cstdio>
#include <memory>

#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/DungeonTileColorMap.h"
#include "game/model/TileMapDecoder.h"
#include "serialization/JSONDeserializationContext.h"

namespace {

// The reader of a JSON file, or null with the failure filled in.
std::unique_ptr<JSONDeserializationContext> openJSON(const std::string& path,
                                                     DungeonProblem& failure,
                                                     std::string& message) {
    std::unique_ptr<JSONDeserializationContext> context =
        JSONDeserializationContext::createWithFile(path);
    if (context->status == SERIALIZATION_ERROR_OK) {
        return context;
    }
    // The field stays empty because the failure concerns the file as a whole, and false marks it
    // as an error, not a warning.
    failure = {path, "", context->failureReason, false};
    message =
        "Error: Couldn't load " + path + " as a json file (error " + context->statusText() + ")";
    return nullptr;
}

// Fills the failure of a document that was read but is not what `kind` needs.
void refuse(const std::string& path, const char* kind, const DeserializationContext& context,
            DungeonProblem& failure, std::string& message) {
    // When the context gives no reason of its own, one is made from the kind: "dungeon room"
    // becomes "not a dungeon room file".
    failure = {path, "",
               context.failureReason.empty() ? "not a " + std::string(kind) + " file"
                                             : context.failureReason,
               false};
    message = "Error: Couldn't load " + path + " as a " + kind + " file (error " +
              context.statusText() + ")";
}

}  // namespace

namespace DungeonResourceLoaders {

std::unique_ptr<DungeonModel> readDungeon(const std::string& path, DungeonProblem& failure,
                                          std::string& message) {
    std::unique_ptr<JSONDeserializationContext> context = openJSON(path, failure, message);
    if (!context) {
        return nullptr;
    }
    std::unique_ptr<DungeonModel> dungeon = DungeonModel::deserialize(*context);
    if (!dungeon) {
        // refuse only fills in the texts; the null model is then returned below.
        refuse(path, "dungeon", *context, failure, message);
    }
    return dungeon;
}

std::unique_ptr<DungeonRoomModel> readRoom(const std::string& path, const TileMapDecoder& tileMaps,
                                           DungeonProblem& failure, std::string& message) {
    std::unique_ptr<DungeonRoomModel> room;
    {
        // Each document's context lives in a block of its own, so it is destroyed before the next
        // file is opened; only the model made from it goes on.
        std::unique_ptr<JSONDeserializationContext> context = openJSON(path, failure, message);
        if (!context) {
            return nullptr;
        }
        room = DungeonRoomModel::deserialize(*context);
        if (!room) {
            refuse(path, "dungeon room", *context, failure, message);
            return nullptr;
        }
    }

    std::unique_ptr<DungeonTileColorMap> colorMap;
    {
        // A failure in this block is reported against the colour map's path, not the room's.
        std::unique_ptr<JSONDeserializationContext> context =
            openJSON(room->colorMapFile, failure, message);
        if (!context) {
            return nullptr;
        }
        colorMap = DungeonTileColorMap::deserialize(*context);
        if (!colorMap) {
            refuse(room->colorMapFile, "dungeon tile color map", *context, failure, message);
            return nullptr;
        }
    }

    // The size first: a picture too large for a room is refused before it is decoded.
    const std::string& imagePath = room->tileMapFile;
    // Files the failure under the room document and its field that names the picture, while
    // message names the picture itself. It returns nullptr so that a caller can refuse and return
    // in one statement.
    auto refuseImage = [&](const std::string& reason) {
        failure = {path, "tile_map.file", imagePath + ": " + reason, false};
        message = "Error: Couldn't load " + imagePath + " as a png file (" + reason + ")";
        return nullptr;
    };
    const std::optional<TileMapDecoder::Size> size = tileMaps.readSize(imagePath);
    if (!size) {
        // readSize gives no reason for an empty result, so opening the file once tells a missing
        // or unreadable file from one that is not a PNG.
        std::FILE* probe = std::fopen(imagePath.c_str(), "rb");
        if (probe == nullptr) {
            return refuseImage("the file is missing or cannot be read");
        }
        std::fclose(probe);
        return refuseImage("not a PNG file");
    }
    // Widened before multiplying: in 32 bits, 65536 x 65536 would come out as 0. A picture without
    // tiles is refused here, although loadTileMap itself would accept an empty grid.
    const uint64_t tiles = static_cast<uint64_t>(size->width) * size->height;
    if (tiles == 0 || tiles > DungeonRoomModel::MAX_TILES) {
        return refuseImage(std::to_string(size->width) + " x " + std::to_string(size->height) +
                           " tiles; a room holds 1 to " +
                           std::to_string(DungeonRoomModel::MAX_TILES));
    }
    // The two flags tell the failures apart afterwards: decoded stays false if the callback never
    // ran, and colour stays false for a picture without 3 or 4 bytes per pixel.
    bool decoded = false;
    bool colour = false;
    const bool loaded = tileMaps.decode(imagePath, [&](const TileMapDecoder::Picture& picture) {
        decoded = true;
        colour = picture.bytesPerPixel == 3 || picture.bytesPerPixel == 4;
        return colour && room->loadTileMap(*colorMap, picture.pixels, picture.width, picture.height,
                                           picture.bytesPerRow, picture.bytesPerPixel);
    });
    if (!loaded) {
        return refuseImage(!decoded ? "the picture cannot be decoded"
                           : colour ? "its rows cannot be read"
                                    : "a grey picture; tile maps are RGB or RGBA pictures");
    }
    return room;
}

void* loadDungeon(const char* path, void* /*context*/) {
    DungeonProblem failure;
    std::string message;
    std::unique_ptr<DungeonModel> dungeon = readDungeon(path, failure, message);
    if (!dungeon) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    // Ownership passes to the caller, who gives it back through unloadDungeon. After a failure
    // this returns null.
    return dungeon.release();
}

void unloadDungeon(void* dungeon, void* /*context*/) {
    // Taking the model back over destroys it.
    std::unique_ptr<DungeonModel>(static_cast<DungeonModel*>(dungeon));
}

// The decoder pointer is dereferenced at once, so it must point to a live TileMapDecoder.
void* loadDungeonRoom(const char* path, void* tileMapDecoder) {
    DungeonProblem failure;
    std::string message;
    std::unique_ptr<DungeonRoomModel> room =
        readRoom(path, *static_cast<const TileMapDecoder*>(tileMapDecoder), failure, message);
    if (!room) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return nullptr;
    }
    // Notes from reading the document come first, then those from matching the picture's colours;
    // neither kind stops the load.
    for (const auto* lines : {&room->adjustedValues, &room->warnings}) {
        for (const std::string& warning : *lines) {
            std::fprintf(stderr, "Warning: %s: %s\n", path, warning.c_str());
        }
    }
    return room.release();
}

void unloadDungeonRoom(void* room, void* /*tileMapDecoder*/) {
    std::unique_ptr<DungeonRoomModel>(static_cast<DungeonRoomModel*>(room));
}

}  // namespace DungeonResourceLoaders
