#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioManager.h"
#include "framework/BurlObject.h"
#include "framework/ResourceManager.h"
#include "input/InputController.h"
#include "input/InputMap.h"
#include "input/InputSession.h"
#include "input/Preferences.h"

// The one application-wide object every screen receives: the resource manager with the game's
// resource types, the preferences (defaults, the user's saved values and the stored control
// bindings), the input map and controller, the chosen player class and the settings from the
// command line. It writes the preferences file back whenever a setting or binding changes.
class GameSession : public BurlObject {
  public:
    static constexpr const char* PREFERENCES_FILE_NAME = "driftmoor_preferences.json";

    // Reads the preferences file (missing or malformed: defaults, no message) and the stored
    // bindings (unreadable: the default bindings).
    static std::unique_ptr<GameSession> create();
    GameSession();
    ~GameSession() override;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Writes every preference to the preferences file. The file is replaced in one step (a
    // temporary file in the same folder renamed over it), so it is never left half written.
    // False, with a message, when it cannot be written.
    bool savePreferences();
    // Stores the input map under "input_map", then writes the file.
    bool saveControlBindings();

    // Whether a boolean preference is set and true.
    bool preferenceIsTrue(const char* name) const;
    void setBooleanPreference(const char* name, bool value);

    // Reads the input session to play back into inputSession. When it cannot be read, prints one
    // warning naming the file and why, and leaves playback off: the game is played live.
    bool loadInputSession(const std::string& path);

    // What the audio manager needs from the session.
    AudioManager::Host audioHost();

    // The preferences file's path: "$XDG_CONFIG_HOME/driftmoor/" when that variable is an
    // absolute path, else HOME's ".config" folder.
    static std::string preferencesFilePath();
    // Where the file is kept without XDG_CONFIG_HOME: HOME's ".config" folder. With it, a file
    // there is still read while the new place has none.
    static std::string homePreferencesFilePath();

    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<InputMap> inputMap;
    std::unique_ptr<InputController> inputController;
    int32_t playerClass = 0;
    bool debugMode = false;
    bool skipFrames = false;
    float speed = 1.0f;
    std::string recordInputToFile;  // empty: no recording
    std::unique_ptr<InputSession> inputSession;
    std::string exportPlaybackToDirectory;  // empty: no export
    // Exported frames are encoded on a second thread while the next one is drawn; the files are
    // the same either way.
    bool exportEncoderThread = true;
    bool instructionsBeforeGame = false;
    // How often the player died in the game last won, for the win screen.
    uint32_t deathsInLastWin = 0;

  private:
    void readPreferencesFile();
    void readStoredBindings();
    void makeDefaultBindings();
};

// The resource loaders the session registers (the dungeon and room loaders live with their
// models, in DungeonResourceLoaders, the PNG loader in PNGImageIO). Each reads its file through a
// JSON reader, reports failures on standard error and returns null; `context` is the resource
// manager.
namespace GameSessionLoaders {
void* loadTexture(const char* path, void* context);
void unloadTexture(void* resource, void* context);
void* loadTextureAtlas(const char* path, void* context);
void unloadTextureAtlas(void* resource, void* context);
void* loadBitmapFont(const char* path, void* context);
void unloadBitmapFont(void* resource, void* context);
void* loadOggVorbis(const char* path, void* context);
void unloadOggVorbis(void* resource, void* context);
}  // namespace GameSessionLoaders
