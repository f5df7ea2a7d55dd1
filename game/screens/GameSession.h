#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "framework/BurlObject.h"
#include "framework/EventDispatcher.h"
#include "framework/ResourceManager.h"
#include "game/runs/LiveRun.h"
#include "game/screens/LaunchOptions.h"
#include "game/settings/Settings.h"
#include "game/view/ViewLook.h"
#include "input/InputController.h"
#include "input/InputMap.h"
#include "input/InputSession.h"
#include "input/Preferences.h"

struct GamepadDevice;

// The one application-wide object every screen receives: the resource manager with the game's
// resource types, the preferences (defaults, the user's saved values and the stored control
// bindings), the input map and controller, the chosen player class and the settings from the
// command line. It writes the preferences file back whenever a setting or binding changes.
class GameSession : public BurlObject {
  public:
    static constexpr const char* PREFERENCES_FILE_NAME = "driftmoor_preferences.json";

    // Reads the preferences file (missing: defaults; damaged: what can be read of it, the file
    // kept beside, a notice) and the stored bindings (unreadable: the default bindings).
    static std::unique_ptr<GameSession> create();
    GameSession();
    ~GameSession() override;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Writes the preferences to the preferences file through PreferencesFile: replaced in one
    // step, never half written, through a symbolic link, and merged with what another copy of the
    // game saved meanwhile (only the preferences this copy changed are written over it). False,
    // with a message, when it cannot be written.
    bool savePreferences();
    // Stores the input map under "input_map", then writes the file.
    bool saveControlBindings();

    // Whether a boolean preference is set and true (the names and defaults are the Settings').
    bool preferenceIsTrue(const char* name) const;
    bool preferenceIsTrue(const BooleanPreference& preference) const {
        return preferenceIsTrue(preference.name);
    }
    void setBooleanPreference(const char* name, bool value);
    void setBooleanPreference(const BooleanPreference& preference, bool value) {
        setBooleanPreference(preference.name, value);
    }
    // A level preference as it reads (see LevelPreference); setting stores it within range.
    int32_t level(const LevelPreference& preference) const;
    void setLevel(const LevelPreference& preference, int32_t value);
    // "smoothing"; anything but "on" or "off" reads as auto.
    Settings::Smoothing smoothing() const;
    void setSmoothing(Settings::Smoothing smoothing);
    // Settings::LOOK: "classic" draws discs on bare tiles; anything else is the figures look,
    // the default.
    ViewLook look() const;
    void setLook(ViewLook look);

    // The speed factor of the run loop for a game played live: the command line's speed times
    // the game-speed assist.
    float liveSpeed() const;
    // What a run played at the game-speed assist below 100 % must say beside its time, for
    // example "at 70% speed"; empty at full speed. The gameplay screen sets runGameSpeed when a
    // live game starts.
    std::string runSpeedNote() const;
    int32_t runGameSpeed = 100;

    // False when there is no settings folder (HOME unset, and no absolute XDG_CONFIG_HOME): the
    // settings then live in memory only, as was said once at start, and saving writes nothing.
    bool settingsAreSaved() const { return settingsAreSaved_; }
    // Where a failed save is said in the window (the first failure only); set by start-up.
    std::function<void(const std::string& text)> showNotice;

    // Reads the input session to play back into launch.inputSession. When it cannot be read, prints
    // one warning naming the file and why, and leaves playback off: the game is played live.
    bool loadInputSession(const std::string& path);

    // From now on, every gamepad that attaches ("gamepad_attach" on `dispatcher`, whatever screen
    // is current) gets the default bindings of its layout when the input map holds none for its
    // model. They are not stored until the player changes them. The registration stays: the
    // dispatcher must not dispatch once the session is gone.
    void watchGamepads(EventDispatcher& dispatcher);
    // The bindings of a first start: the default keys, and the default layout of every attached
    // pad. Stored at the next save.
    void restoreDefaultBindings();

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
    LaunchOptions launch;
    // How a live game went, and the command line's speed it ran at.
    struct RunSummary : LiveRun::Summary {
        float speed = 1.0f;
    };
    // RunRecord::digestOfDungeon of the dungeon played, once a game has asked for it.
    std::string dungeonDigest;
    // What the player is told once, in the window, at start: a settings file that could not be
    // read and where its bytes are kept. Also printed on standard error.
    std::vector<std::string> notices;

  private:
    bool preferenceChanged(Atom eventID, void* eventData);
    void reportSaveFailure(const std::string& cause, int code);
    bool settingsAreSaved_ = true;
    bool saveFailureShown_ = false;

    void readPreferencesFile();
    void readStoredBindings();
    // Puts the input map under "input_map" (a change of this copy's).
    void storeBindings();
    // The file's stored bindings could not be read: the defaults that replace them are this
    // copy's change, written over them by the next save (the file is kept beside first).
    bool bindingsUnreadable_ = false;
    void makeDefaultBindings();
    // Actions that stored bindings leave without any key, modifier, button or axis get their
    // default keys back (those no other action has), with a warning.
    void restoreUnboundActions();

    // The preferences this copy of the game changed since it read the file.
    std::set<std::string> changedPreferences_;
    void giveDefaultBindings(const GamepadDevice& device);
    bool gamepadAttached(Atom eventID, void* eventData);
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
