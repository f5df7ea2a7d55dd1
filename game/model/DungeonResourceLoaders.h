#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/model/DungeonProblem.h"

class DungeonModel;
class DungeonRoomModel;
class TileMapDecoder;

// The resource manager's loaders of the "dungeon" and "dungeonRoom" resource types. Both take
// the resource name as the path of the JSON file; the rooms' loader takes the TileMapDecoder of
// their tile map pictures as its context. Failures are reported on standard error and give null.
namespace DungeonResourceLoaders {

// A DungeonModel.
void* loadDungeon(const char* path, void* context);
void unloadDungeon(void* dungeon, void* context);

// A DungeonRoomModel with its tiles: the room file, then its tile colour map file, then its
// tile map picture through the decoder, kept only while the tiles are made. The picture's size
// is read from its header first, so a picture larger than a room can hold is refused before it
// is decoded. The room's warnings (adjusted ranks, unmapped colours) are printed, each naming the
// room file.
void* loadDungeonRoom(const char* path, void* tileMapDecoder);
void unloadDungeonRoom(void* room, void* tileMapDecoder);

// What the loaders above do, without printing: the model, or null with `failure` telling which
// file failed and why and `message` the line the loader prints for it ("Error: Couldn't load
// ... (error 3: unknown value "dragon" for "type" in enemies[0])").
std::unique_ptr<DungeonModel> readDungeon(const std::string& path, DungeonProblem& failure,
                                          std::string& message);
std::unique_ptr<DungeonRoomModel> readRoom(const std::string& path, const TileMapDecoder& tileMaps,
                                           DungeonProblem& failure, std::string& message);

}  // namespace DungeonResourceLoaders
