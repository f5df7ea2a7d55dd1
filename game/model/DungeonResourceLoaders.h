#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/model/DungeonProblem.h"

class DungeonModel;
class DungeonRoomModel;
class ResourceManager;

// The resource manager's loaders of the "dungeon" and "dungeonRoom" resource types. Both take
// the resource name as the path of the JSON file and the ResourceManager itself as their
// context; failures are reported on standard error and give null.
namespace DungeonResourceLoaders {

// A DungeonModel.
void* loadDungeon(const char* path, void* resourceManager);
void unloadDungeon(void* dungeon, void* resourceManager);

// A DungeonRoomModel with its tiles: the room file, then its tile colour map file, then its
// tile map image through the manager's "png_flip" resource (a BitmapImage whose first row in
// memory is the bottom row), released again once the tiles are made. The image's size is read
// from its header first, so a picture larger than a room can hold is refused before it is
// decoded. The room's warnings (adjusted ranks, unmapped colours) are printed, each naming the
// room file.
void* loadDungeonRoom(const char* path, void* resourceManager);
void unloadDungeonRoom(void* room, void* resourceManager);

// What the loaders above do, without printing: the model, or null with `failure` telling which
// file failed and why and `message` the line the loader prints for it ("Error: Couldn't load
// ... (error 3: unknown value "dragon" for "type" in enemies[0])").
std::unique_ptr<DungeonModel> readDungeon(const std::string& path, DungeonProblem& failure,
                                          std::string& message);
std::unique_ptr<DungeonRoomModel> readRoom(const std::string& path, ResourceManager& manager,
                                           DungeonProblem& failure, std::string& message);

}  // namespace DungeonResourceLoaders
