#include "tools/replay/HeadlessGame.h"

#include <cstdio>
#include <system_error>

#include "framework/ResourceFolder.h"
#include "game/model/DungeonModel.h"
#include "game/screens/GameSession.h"
#include "input/InputController.h"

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
    game->startDirectory_ = std::filesystem::current_path(error);
    std::filesystem::current_path(resourceDirectory, error);
    if (error) {
        std::fprintf(stderr, "Error: Couldn't open the resource folder %s: %s\n",
                     resourceDirectory.c_str(), error.message().c_str());
        return nullptr;
    }
    game->session_ = GameSession::create();
    if (game->session_ != nullptr) {
        game->dungeon_ = game->session_->resourceManager->referenceResource<DungeonModel>(
            "dungeon", DUNGEON_PATH);
    }
    if (game->dungeon_ == nullptr) {
        std::fprintf(stderr, "Error: Couldn't load the dungeon %s from %s\n", DUNGEON_PATH,
                     resourceDirectory.c_str());
        return nullptr;
    }
    return game;
}

HeadlessGame::~HeadlessGame() {
    if (dungeon_ != nullptr) {
        session_->resourceManager->releaseResource("dungeon", DUNGEON_PATH);
    }
    session_.reset();
    std::error_code ignored;
    std::filesystem::current_path(startDirectory_, ignored);
}

std::unique_ptr<GameplaySimulation> HeadlessGame::start(int32_t playerClass,
                                                        const InputSession* playback,
                                                        const std::filesystem::path& recordPath) {
    session_->inputController->reset();
    GameplaySimulation::Setup setup;
    setup.dungeon = dungeon_;
    setup.resourceManager = session_->resourceManager.get();
    setup.playerClass = playerClass;
    setup.inputController = session_->inputController.get();
    if (!recordPath.empty()) {
        setup.recordPath = (startDirectory_ / recordPath).string();
    }
    setup.playbackSession = playback;
    return GameplaySimulation::create(setup);
}

InputController& HeadlessGame::inputController() {
    return *session_->inputController;
}
