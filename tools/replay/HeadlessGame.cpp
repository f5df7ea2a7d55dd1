/*
 * Loads and checks a dungeon from a resource folder, then hands out simulations of it that are
 * driven through one input controller. The process's working directory is moved to that folder
 * while the object lives, because the dungeon is opened by a relative path, and the destructor
 * moves it back. Every simulation started from one object is set up with the same dungeon,
 * resource manager and controller, which this object holds.
 */
#include "tools/replay/HeadlessGame.h"

#include <cstdio>
#include <iterator>
#include <system_error>
#include <vector>

#include "framework/ResourceFolder.h"
#include "framework/ResourceManager.h"
#include "game/content/PNGTileMapDecoder.h"
#include "game/model/DungeonCheck.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonResourceLoaders.h"
#include "input/InputController.h"
#include "input/InputMap.h"

// The controller is built from a raw pointer to the input map, so inputMap_ has to be declared
// before inputController_ in the class. The handlers must be registered before open() references a
// "dungeon" resource.
HeadlessGame::HeadlessGame()
    : resourceManager_(ResourceManager::create()),
      inputMap_(std::make_unique<InputMap>()),
      inputController_(std::make_unique<InputController>(
          inputMap_.get(), std::vector<std::string>(std::begin(GameplaySimulation::ACTION_NAMES),
                                                    std::end(GameplaySimulation::ACTION_NAMES)))) {
    ResourceManager* manager = resourceManager_.get();
    manager->addTypeHandler("dungeon", DungeonResourceLoaders::loadDungeon,
                            DungeonResourceLoaders::unloadDungeon, manager);
    manager->addTypeHandler("dungeonRoom", DungeonResourceLoaders::loadDungeonRoom,
                            DungeonResourceLoaders::unloadDungeonRoom,
                            &PNGTileMapDecoder::shared());
}

// Returns null on failure, after printing the reason to stderr. An empty path makes it look the
// folder up itself; a lookup warning is printed but does not stop it.
std::unique_ptr<HeadlessGame> HeadlessGame::open(std::filesystem::path resourceDirectory) {
    if (resourceDirectory.empty()) {
        const ResourceFolder::Lookup lookup = ResourceFolder::findForThisProcess(DUNGEON_PATH);
        if (!lookup.found()) {
            std::fprintf(stderr, "%s\n", lookup.notFoundMessage().c_str());
            return nullptr;
        }
        if (!lookup.warning.empty()) {
            std::fprintf(stderr, "%s\n", lookup.warning.c_str());
        }
        resourceDirectory = lookup.folder;
    }
    std::unique_ptr<HeadlessGame> game(new HeadlessGame());
    std::error_code error;
    // Has to be read before the directory changes. From here on, a failed return destroys the
    // object, and its destructor goes back to this directory.
    game->startDirectory_ = std::filesystem::current_path(error);
    std::filesystem::current_path(resourceDirectory, error);
    if (error) {
        std::fprintf(stderr, "Error: Couldn't open the resource folder %s: %s\n",
                     resourceDirectory.c_str(), error.message().c_str());
        return nullptr;
    }
    // A dungeon that cannot be played is refused whole, with every problem on its own line,
    // rather than played into a void.
    const std::vector<std::string> problems =
        DungeonCheck::checkDungeon(PNGTileMapDecoder::shared(), DUNGEON_PATH);
    if (!problems.empty()) {
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "Error: %s\n", problem.c_str());
        }
        std::fprintf(stderr, "Error: The dungeon %s in %s cannot be played\n", DUNGEON_PATH,
                     resourceDirectory.c_str());
        return nullptr;
    }
    // Takes a reference that the destructor gives back under the same type and path.
    game->dungeon_ =
        game->resourceManager_->referenceResource<DungeonModel>("dungeon", DUNGEON_PATH);
    if (game->dungeon_ == nullptr) {
        std::fprintf(stderr, "Error: Couldn't load the dungeon %s from %s\n", DUNGEON_PATH,
                     resourceDirectory.c_str());
        return nullptr;
    }
    return game;
}

// The order matters: the dungeon goes back while the manager still exists, and the directory is
// restored last. dungeon_ is null when open() gave up before loading it. The error_code overload
// keeps a failed change of directory from throwing out of the destructor.
HeadlessGame::~HeadlessGame() {
    if (dungeon_ != nullptr) {
        resourceManager_->releaseResource("dungeon", DUNGEON_PATH);
    }
    resourceManager_.reset();
    std::error_code ignored;
    std::filesystem::current_path(startDirectory_, ignored);
}

std::unique_ptr<GameplaySimulation> HeadlessGame::start(int32_t playerClass,
                                                        const InputSession* playback,
                                                        const std::filesystem::path& recordPath) {
    GameplaySimulation::Setup gameSetup = setup(playerClass, playback);
    if (!recordPath.empty()) {
        // The working directory is now the resource folder, so a relative path is joined to the
        // directory the process started in: "out/run" from "/work" becomes "/work/out/run". An
        // absolute path replaces the start directory entirely.
        gameSetup.recordPath = (startDirectory_ / recordPath).string();
    }
    return GameplaySimulation::create(gameSetup);
}

// Resets the controller first because successive simulations share it. The setup gets plain
// pointers to the manager and controller, whose ownership stays here.
GameplaySimulation::Setup HeadlessGame::setup(int32_t playerClass, const InputSession* playback) {
    inputController_->reset();
    GameplaySimulation::Setup setup;
    setup.dungeon = dungeon_;
    setup.resourceManager = resourceManager_.get();
    setup.playerClass = playerClass;
    setup.inputController = inputController_.get();
    setup.playbackSession = playback;
    return setup;
}

InputController& HeadlessGame::inputController() {
    return *inputController_;
}
