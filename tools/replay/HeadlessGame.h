#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/model/GameplaySimulation.h"

class DungeonModel;
class InputController;
class InputMap;
class ResourceManager;
struct InputSession;

// The game without window, drawing or sound: a resource manager with the simulation's resource
// types (the dungeon, its rooms and their tile maps) opened on a resource folder and the shipped
// dungeon, from which games are started as the gameplay screen starts them. Nothing else of the
// game's session is needed: no preferences, no key bindings (actions arrive by name), no
// textures and no sounds, so the tools built on it link no GL or audio. The process works
// inside the resource folder while this object lives, because resource names are relative to
// it.
class HeadlessGame {
  public:
    static constexpr const char* DUNGEON_PATH = "dungeons/dungeon0/dungeon0.json";

    // Null, with a message on standard error, when the folder cannot be opened or its dungeon
    // fails the DungeonCheck (one "Error: " line per problem).
    // Without a folder, the game's content is found as the game finds it (ResourceFolder).
    static std::unique_ptr<HeadlessGame> open(std::filesystem::path resourceDirectory = {});
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // A fresh game of `playerClass`, every action released. With `playback`, the session's
    // records drive the player; with a non-empty `recordPath`, the actions are recorded there
    // (relative paths are taken from the folder the process started in).
    std::unique_ptr<GameplaySimulation> start(int32_t playerClass,
                                              const InputSession* playback = nullptr,
                                              const std::filesystem::path& recordPath = {});

    // What start() starts a game with, for a caller that adds to it (a restored snapshot).
    GameplaySimulation::Setup setup(int32_t playerClass, const InputSession* playback = nullptr);

    InputController& inputController();

  private:
    HeadlessGame();

    std::filesystem::path startDirectory_;
    std::unique_ptr<ResourceManager> resourceManager_;
    std::unique_ptr<InputMap> inputMap_;
    std::unique_ptr<InputController> inputController_;
    DungeonModel* dungeon_ = nullptr;
};
