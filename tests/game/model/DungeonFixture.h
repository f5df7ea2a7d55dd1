#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "framework/ResourceManager.h"
#include "game/content/PNGTileMapDecoder.h"
#include "game/model/DungeonResourceLoaders.h"
#include "graphics/BitmapImage.h"
#include "graphics/PNGImageIO.h"
#include "serialization/JSONDeserializationContext.h"

// The folder that the fixture dungeon's resource names are relative to.
inline const std::string kFixtureResources = std::string(DRIFTMOOR_FIXTURES_DIR);
inline const std::string kGameResources = std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources";
inline const char* const kFixtureDungeon = "dungeon/dungeon.json";

// Makes `folder` the working directory for the lifetime of the object, as the game does with
// its resource folder.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::string& folder) {
        char* previous = getcwd(nullptr, 0);
        previous_ = previous != nullptr ? previous : ".";
        std::free(previous);
        changed_ = chdir(folder.c_str()) == 0;
    }
    ~ScopedWorkingDirectory() {
        if (changed_ && chdir(previous_.c_str()) != 0) {
            std::perror(previous_.c_str());
        }
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;
    bool changed() const { return changed_; }

  private:
    std::string previous_;
    bool changed_ = false;
};

// A resource manager that loads dungeons and rooms, with their tile map pictures, the way the game
// does.
inline std::unique_ptr<ResourceManager> makeDungeonResourceManager() {
    std::unique_ptr<ResourceManager> manager = ResourceManager::create();
    manager->addTypeHandler("dungeon", DungeonResourceLoaders::loadDungeon,
                            DungeonResourceLoaders::unloadDungeon, manager.get());
    manager->addTypeHandler("dungeonRoom", DungeonResourceLoaders::loadDungeonRoom,
                            DungeonResourceLoaders::unloadDungeonRoom,
                            &PNGTileMapDecoder::shared());
    return manager;
}

inline std::unique_ptr<JSONDeserializationContext> readerFor(std::string_view json) {
    return JSONDeserializationContext::createWithString(json);
}
