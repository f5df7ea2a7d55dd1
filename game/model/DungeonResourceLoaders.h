#pragma once

// The resource manager's loaders of the "dungeon" and "dungeonRoom" resource types. Both take
// the resource name as the path of the JSON file and the ResourceManager itself as their
// context; failures are reported on standard error and give null.
namespace DungeonResourceLoaders {

// A DungeonModel.
void* loadDungeon(const char* path, void* resourceManager);
void unloadDungeon(void* dungeon, void* resourceManager);

// A DungeonRoomModel with its tiles: the room file, then its tile colour map file, then its
// tile map image through the manager's "png_flip" resource (a BitmapImage whose first row in
// memory is the bottom row), released again once the tiles are made.
void* loadDungeonRoom(const char* path, void* resourceManager);
void unloadDungeonRoom(void* room, void* resourceManager);

}  // namespace DungeonResourceLoaders
