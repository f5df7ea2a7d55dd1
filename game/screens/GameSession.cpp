/*
 * Sets up and holds what the screens share: the resource manager with its loaders, the
 * preferences, the input map and the input controller. Settings start from defaults, are overlaid
 * with what the preferences file holds, and are then changed through setters that go through the
 * preferences' change event, which drives the audio and records what a save has to write. Bindings
 * live in the input map while the game runs and become a preference only when they are stored. The
 * loaders at the end turn resource files into objects that the manager owns, each taking what it
 * builds on from the same manager.
 */
#include "game/screens/GameSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "audio/VorbisAudioIO.h"
#include "framework/HashTable.h"
#include "framework/IOUtilities.h"
#include "game/content/PNGTileMapDecoder.h"
#include "game/model/DungeonResourceLoaders.h"
#include "game/model/GameplaySimulation.h"
#include "game/settings/PreferencesFile.h"
#include "graphics/BitmapImage.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/PNGImageIO.h"
#include "input/DefaultBindings.h"
#include "serialization/DataDeserializationContext.h"
#include "serialization/DataSerializationContext.h"
#include "serialization/DataValueSerialization.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"
#include "shell/Gamepad.h"
#include "shell/GamepadDevice.h"

namespace {

// The context is the last argument given to addTypeHandler, and the cast does not check it. Only
// handlers registered with the manager itself may use this; "dungeonRoom" gets a tile map decoder
// there instead.
ResourceManager& managerOf(void* context) {
    return *static_cast<ResourceManager*>(context);
}

}  // namespace

std::unique_ptr<GameSession> GameSession::create() {
    return std::make_unique<GameSession>();
}

// The order matters: defaults before the file, because reading compares each stored value with its
// default; the file before the bindings, because they are one of its values; and the recorder of
// changes after both, so that loading does not count as a change.
GameSession::GameSession() {
    using namespace GameSessionLoaders;
    resourceManager = ResourceManager::create();
    ResourceManager* manager = resourceManager.get();
    // The kinds build on each other: a "bitmapfont" references a "texture_atlas", that a
    // "texture", and that a "png_flip" while it loads. Renaming a kind here means renaming it in
    // those loaders too.
    manager->addTypeHandler("png_flip", PNGImageIO::loadFlippedResource, PNGImageIO::unloadResource,
                            manager);
    manager->addTypeHandler("texture", loadTexture, unloadTexture, manager);
    manager->addTypeHandler("texture_atlas", loadTextureAtlas, unloadTextureAtlas, manager);
    manager->addTypeHandler("bitmapfont", loadBitmapFont, unloadBitmapFont, manager);
    manager->addTypeHandler("dungeon", DungeonResourceLoaders::loadDungeon,
                            DungeonResourceLoaders::unloadDungeon, manager);
    manager->addTypeHandler("dungeonRoom", DungeonResourceLoaders::loadDungeonRoom,
                            DungeonResourceLoaders::unloadDungeonRoom,
                            &PNGTileMapDecoder::shared());
    manager->addTypeHandler("vorbis", loadOggVorbis, unloadOggVorbis, manager);

    preferences = Preferences::create();
    // The mixer follows the volume levels from the defaults on.
    preferences->eventDispatcher.registerForEvent<&GameSession::preferenceChanged>(
        PREFERENCES_EVENT_VALUE_CHANGED, this);
    for (const BooleanPreference& preference : Settings::BOOLEANS) {
        preferences->set(preference.name, valueCreateBoolean(preference.defaultValue));
    }
    for (const LevelPreference& preference : Settings::LEVELS) {
        preferences->set(preference.name, valueCreateInt32(preference.defaultValue));
    }
    preferences->set(Settings::SMOOTHING,
                     valueCreateString(Settings::smoothingName(Settings::Smoothing::AUTO)));
    preferences->set(Settings::LOOK, valueCreateString(ViewLooks::name(ViewLook::FIGURES)));
    settingsAreSaved_ = userConfigFolder().has_value();
    if (settingsAreSaved_) {
        readPreferencesFile();
    } else {
        std::fprintf(stderr,
                     "Warning: HOME is not set: the settings are kept only until the game ends\n");
    }
    // Leaves inputMap null when no bindings are stored or they cannot be read, and only then does
    // the player get the full default keys. A stored map is kept and just has actions without any
    // binding filled in.
    readStoredBindings();
    if (!inputMap) {
        inputMap = std::make_unique<InputMap>();
        makeDefaultBindings();
    } else {
        restoreUnboundActions();
    }
    // From here on every change is this copy's: a save writes those over what the file holds
    // then, and leaves what another copy of the game saved meanwhile.
    preferences->eventDispatcher.registerForEvent(
        PREFERENCES_EVENT_VALUE_CHANGED,
        [](Atom, void* eventData, void* context) {
            static_cast<GameSession*>(context)->changedPreferences_.insert(
                static_cast<PreferencesEventData*>(eventData)->name);
            return false;
        },
        this);
    // Done only now that the recorder above is registered, so that the bindings count as changed
    // and the next save replaces the unreadable ones in the file.
    if (bindingsUnreadable_) {
        storeBindings();
    }
    // The controller is handed a plain pointer to the map, so the map has to exist by now; later
    // changes, such as restoring the defaults, are made inside that map and do not replace it.
    inputController = std::make_unique<InputController>(
        inputMap.get(), std::vector<std::string>(std::begin(GameplaySimulation::ACTION_NAMES),
                                                 std::end(GameplaySimulation::ACTION_NAMES)));
}

GameSession::~GameSession() = default;

std::string GameSession::preferencesFilePath() {
    if (std::optional<std::string> folder = xdgConfigHome()) {
        return *folder + "/driftmoor/" + PREFERENCES_FILE_NAME;
    }
    return homePreferencesFilePath();
}

std::string GameSession::homePreferencesFilePath() {
    char buffer[4096];
    int length = Preferences::getFilePath(PREFERENCES_FILE_NAME, buffer, sizeof buffer);
    // A length equal to the buffer size is already too long, because the terminating zero needs a
    // byte: 4095 characters fit in the 4096 bytes, 4096 do not. A negative length takes the same
    // way out.
    if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) {
        // Longer than the buffer: build it whole rather than use a cut-off path.
        const char* home = std::getenv("HOME");
        return std::string(home ? home : "") + "/.config/" + PREFERENCES_FILE_NAME;
    }
    return buffer;
}

namespace {

// Whether a stored value can stand for a default: of the same type, or both numbers (a level
// written as 60 may read back as any number type, and 42.5 still reads as a level).
bool sameKind(const DataValue& standard, const DataValue& stored) {
    // Relies on the number types standing next to each other in DataValueType, from DATA_TYPE_INT8
    // to DATA_TYPE_DOUBLE; a type put between them would count as a number here and in the level
    // checks.
    auto isNumber = [](DataValueType type) {
        return type >= DATA_TYPE_INT8 && type <= DATA_TYPE_DOUBLE;
    };
    return standard.type() == stored.type() ||
           (isNumber(standard.type()) && isNumber(stored.type()));
}

// The stored bindings, which have no default value to compare with.
using Settings::INPUT_MAP;

// Makes a trial map and throws it away. The steps are those of readStoredBindings, so bindings
// that pass here give a map there.
bool bindingsReadable(const DataValue& stored) {
    DataDeserializationContext context(stored);
    return context.status == SERIALIZATION_ERROR_OK && InputMap::deserialize(context) != nullptr;
}

}  // namespace

// Lays the stored values over the defaults already set. Trouble never stops the start: a damaged
// file, a value of the wrong type and a level out of range each give a warning on stderr and an
// entry in `notices`, and the game goes on with what is usable.
void GameSession::readPreferencesFile() {
    std::string path = preferencesFilePath();
    // Settings saved where the game kept them before it followed XDG_CONFIG_HOME are read from
    // there until the first save writes them to the new place.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        const std::string previous = homePreferencesFilePath();
        if (previous != path && std::filesystem::exists(previous, error)) {
            path = previous;
        }
    }
    PreferencesFile file(path);
    file.removeStaleTemporaries();
    PreferencesFile::Contents contents = file.read();
    // Damage and missing values are looked at separately, so whatever values a damaged file still
    // yielded are used below.
    if (contents.damaged) {
        std::string notice = "The settings in " + path + " could not be read: " + contents.reason;
        notice += contents.backupPath.empty() ? "; they could not be kept elsewhere"
                                              : "; the file is kept as " + contents.backupPath;
        std::fprintf(stderr, "Warning: %s\n", notice.c_str());
        notices.push_back(notice);
    }
    if (!contents.values) {
        return;
    }
    // A value of another type than the default's, or bindings that cannot be read, is not used:
    // the default stays in force. The next save writes the default over it, so the file is kept
    // beside first.
    const HashTable& stored = *contents.values;
    std::unique_ptr<HashTable> usable = hashCreate();
    std::string mistyped;
    // Sorts the stored values into usable and mistyped ones. A key without a default is kept as it
    // is, except the bindings, which are tested by reading them.
    for (const char* key : hashGetKeys(&stored)) {
        const DataValue* value = hashGet(&stored, key);
        const DataValue* standard = preferences->get(key);
        if ((standard != nullptr && !sameKind(*standard, *value)) ||
            (std::strcmp(key, INPUT_MAP) == 0 && !bindingsReadable(*value))) {
            bindingsUnreadable_ = bindingsUnreadable_ || std::strcmp(key, INPUT_MAP) == 0;
            mistyped += std::string(mistyped.empty() ? "" : ", ") + "\"" + key + "\"";
            continue;
        }
        hashSet(usable.get(), key, valueCopy(*value));
    }
    preferences->importValues(*usable);
    // A level outside its range is used as the nearest end of it, and said.
    for (const LevelPreference& range : Settings::LEVELS) {
        const DataValue* value = hashGet(usable.get(), range.name);
        if (value == nullptr || value->type() < DATA_TYPE_INT8 ||
            value->type() > DATA_TYPE_DOUBLE) {
            continue;
        }
        const double stored = valueGetDouble(value);
        // Written as a negation so that a stored NaN, for which every comparison is false, is
        // reported as well.
        if (!(stored >= range.minimum && stored <= range.maximum)) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", stored);
            const std::string notice =
                "The setting \"" + std::string(range.name) + "\" in " + path + " is " + number +
                ", outside " + std::to_string(range.minimum) + " to " +
                std::to_string(range.maximum) + "; " + std::to_string(level(range)) + " is used";
            std::fprintf(stderr, "Warning: %s\n", notice.c_str());
            notices.push_back(notice);
        }
    }
    // For a damaged file the notice above has already said whether a copy was kept, so no second
    // one is made here.
    if (!mistyped.empty() && !contents.damaged) {
        const std::string backup = file.keepCopy();
        std::string notice = "The settings " + mistyped + " in " + path +
                             " are of the wrong type; their defaults are used";
        notice += backup.empty() ? "" : " and the file is kept as " + backup;
        std::fprintf(stderr, "Warning: %s\n", notice.c_str());
        notices.push_back(notice);
    }
}

// Needs the file's values to be imported first. On any failure inputMap stays null, which the
// constructor takes as the sign to make the default bindings.
void GameSession::readStoredBindings() {
    const DataValue* stored = preferences->get(INPUT_MAP);
    if (stored == nullptr) {
        return;
    }
    DataDeserializationContext context(*stored);
    if (context.status != SERIALIZATION_ERROR_OK) {
        return;
    }
    inputMap = InputMap::deserialize(context);
}

// Binds keys only. A pad's defaults depend on its model and its button and axis codes, so they are
// added by giveDefaultBindings once the pad is known.
void GameSession::makeDefaultBindings() {
    DefaultBindings::bindKeys(*inputMap);
}

void GameSession::watchGamepads(EventDispatcher& dispatcher) {
    dispatcher.registerForEvent<&GameSession::gamepadAttached>(Atom::fromString("gamepad_attach"),
                                                               this);
}

// The vendor and product IDs name the model, so two attached pads of one model share their
// bindings.
void GameSession::giveDefaultBindings(const GamepadDevice& device) {
    DefaultBindings::bindGamepad(*inputMap, device.vendorID, device.productID, device.buttonCodes,
                                 device.axisCodes);
}

bool GameSession::gamepadAttached(Atom, void* eventData) {
    giveDefaultBindings(*static_cast<const GamepadDevice*>(eventData));
    // Screens that show the pads hear of it too.
    return false;
}

// Empties and refills the existing map, since the controller was given its address. Pads attached
// now get their defaults at once, because their attach event has already passed; others get them
// when they are next attached. Nothing is stored here: that takes saveControlBindings.
void GameSession::restoreDefaultBindings() {
    inputMap->keyboardBindings.clear();
    inputMap->keyModifierBindings.clear();
    inputMap->gamepadMaps.clear();
    makeDefaultBindings();
    for (unsigned index = 0; index < Gamepad::numDevices(); index++) {
        if (const GamepadDevice* device = Gamepad::deviceAtIndex(index)) {
            giveDefaultBindings(*device);
        }
    }
    inputController->reset();
}

// Gives default keys to each action that has no binding at all. A binding on any pad model counts,
// even if no such pad is attached. An action whose bindings were all cleared and saved therefore
// has its default keys again at the next start.
void GameSession::restoreUnboundActions() {
    for (const char* name : GameplaySimulation::ACTION_NAMES) {
        const Atom action = Atom::fromString(name);
        // Generic because keys, modifiers, pad buttons and pad axes have binding types of their
        // own, which share the actionID member.
        auto ofAction = [action](const auto& binding) { return binding.actionID == action; };
        bool bound = std::any_of(inputMap->keyboardBindings.begin(),
                                 inputMap->keyboardBindings.end(), ofAction) ||
                     std::any_of(inputMap->keyModifierBindings.begin(),
                                 inputMap->keyModifierBindings.end(), ofAction);
        for (const InputMap::GamepadMap& pad : inputMap->gamepadMaps) {
            bound = bound ||
                    std::any_of(pad.buttonBindings.begin(), pad.buttonBindings.end(), ofAction) ||
                    std::any_of(pad.axisBindings.begin(), pad.axisBindings.end(), ofAction);
        }
        if (bound) {
            continue;
        }
        DefaultBindings::bindFreeKeysOf(*inputMap, name);
        std::fprintf(stderr,
                     "Warning: The action \"%s\" had no key or button; it has its default keys "
                     "again\n",
                     name);
    }
}

// Without a home folder there is nowhere to write; that counts as success, since the constructor
// has already warned about it. Otherwise the names of the changed preferences go along with the
// values, so that the save can tell this copy's changes from the rest.
bool GameSession::savePreferences() {
    if (!settingsAreSaved_) {
        return true;
    }
    const std::string path = preferencesFilePath();
    std::unique_ptr<HashTable> values = preferences->exportValues();
    const int failure = PreferencesFile(path).save(*values, changedPreferences_);
    if (failure != 0) {
        reportSaveFailure(path + ": " + std::strerror(failure), failure);
        return false;
    }
    return true;
}

// Every failure goes to stderr, but the player sees a notice only once per session. The flag is
// set only when showNotice is there to be called, so a failure before that does not use up the one
// notice.
void GameSession::reportSaveFailure(const std::string& cause, int code) {
    std::fprintf(stderr, "Error: Couldn't save settings: %s (%d)\n", cause.c_str(), code);
    if (!saveFailureShown_ && showNotice) {
        saveFailureShown_ = true;
        showNotice("Settings not saved: " + cause);
    }
}

// Puts the current map into the preferences, in memory only; savePreferences writes it to the
// file. Setting the value also marks the bindings as changed. If the writer yields no result, the
// bindings stored before stay.
void GameSession::storeBindings() {
    DataSerializationContext writer;
    inputMap->serialize(writer);
    if (const DataValue* result = writer.result()) {
        preferences->set(INPUT_MAP, *result);
    }
}

bool GameSession::saveControlBindings() {
    storeBindings();
    return savePreferences();
}

// A preference that is not set counts as false.
bool GameSession::preferenceIsTrue(const char* name) const {
    const DataValue* value = preferences->get(name);
    return value != nullptr && valueGetBoolean(value);
}

void GameSession::setBooleanPreference(const char* name, bool value) {
    preferences->set(name, valueCreateBoolean(value));
}

namespace {

// Takes the value as an argument so that preferenceChanged can pass the one from its event. A
// missing value or one that is no number gives the default. Others are clamped and then rounded
// down to a whole step from the minimum: with a range of 0 to 100 and a step of 10, 47 gives 4
// steps and so 40, while 130 gives 100.
int32_t levelOf(const LevelPreference& preference, const DataValue* value) {
    if (value == nullptr || value->type() < DATA_TYPE_INT8 || value->type() > DATA_TYPE_DOUBLE) {
        return preference.defaultValue;
    }
    const int64_t stored =
        std::clamp<int64_t>(valueGetInt64(value), preference.minimum, preference.maximum);
    const int64_t steps = (stored - preference.minimum) / preference.step;
    return static_cast<int32_t>(preference.minimum + steps * preference.step);
}

}  // namespace

int32_t GameSession::level(const LevelPreference& preference) const {
    return levelOf(preference, preferences->get(preference.name));
}

// Clamps but does not round to a step; level() does that on reading, so a value between two steps
// reads back as the lower one.
void GameSession::setLevel(const LevelPreference& preference, int32_t value) {
    preferences->set(preference.name,
                     valueCreateInt32(std::clamp(value, preference.minimum, preference.maximum)));
}

// Only the names of ON and OFF are looked for; anything else, a misspelt name included, means
// AUTO.
Settings::Smoothing GameSession::smoothing() const {
    using Settings::Smoothing;
    using Settings::SMOOTHING;
    using Settings::smoothingName;
    const char* stored = valueGetString(preferences->get(SMOOTHING));
    for (Smoothing choice : {Smoothing::ON, Smoothing::OFF}) {
        if (stored != nullptr && std::strcmp(stored, smoothingName(choice)) == 0) {
            return choice;
        }
    }
    return Smoothing::AUTO;
}

void GameSession::setSmoothing(Settings::Smoothing smoothing) {
    preferences->set(Settings::SMOOTHING, valueCreateString(Settings::smoothingName(smoothing)));
}

ViewLook GameSession::look() const {
    const char* stored = valueGetString(preferences->get(Settings::LOOK));
    return ViewLooks::fromName(stored != nullptr ? stored : "");
}

void GameSession::setLook(ViewLook look) {
    preferences->set(Settings::LOOK, valueCreateString(ViewLooks::name(look)));
}

// The setting is a percentage of the launch speed: a launch speed of 2 with the setting at 50
// gives 1.
float GameSession::liveSpeed() const {
    return launch.speed * static_cast<float>(level(Settings::GAME_SPEED)) / 100.0f;
}

// Only a run slower than full speed gets a note: 80 gives "at 80% speed", 100 or more gives
// nothing.
std::string GameSession::runSpeedNote() const {
    if (runGameSpeed >= 100) {
        return "";
    }
    return "at " + std::to_string(runGameSpeed) + "% speed";
}

// Volumes are taken from the event and pass through levelOf, so the mixer gets a value within the
// range. The two switches are read back from the preferences, which must therefore hold the new
// value before the event is sent; only switching off acts here. Returning false lets the event go
// on to the recorder of changes registered later.
bool GameSession::preferenceChanged(Atom, void* eventData) {
    const auto* change = static_cast<const PreferencesEventData*>(eventData);
    if (std::strcmp(change->name, Settings::SOUND_VOLUME.name) == 0) {
        AudioManager::setSoundVolume(levelOf(Settings::SOUND_VOLUME, &change->value));
    } else if (std::strcmp(change->name, Settings::MUSIC_VOLUME.name) == 0) {
        AudioManager::setMusicVolume(levelOf(Settings::MUSIC_VOLUME, &change->value));
    } else if (std::strcmp(change->name, Settings::PLAY_MUSIC.name) == 0 &&
               !preferenceIsTrue(Settings::PLAY_MUSIC)) {
        AudioManager::stopMusic();
    } else if (std::strcmp(change->name, Settings::PLAY_SOUND.name) == 0 &&
               !preferenceIsTrue(Settings::PLAY_SOUND)) {
        AudioManager::playAmbience("");
    }
    return false;
}

// On any failure launch.inputSession ends up null and the game starts without playback. A session
// that loads must still pass checkSession: a refusal drops it again, while warnings are only
// printed.
bool GameSession::loadInputSession(const std::string& path) {
    int32_t error = INPUT_SESSION_ERROR_FILE_NOT_FOUND;
    launch.inputSession = InputSession::loadFile(path, &error);
    if (launch.inputSession == nullptr) {
        // For a file that could not be opened, errno tells more than the error code. It has to be
        // read before another library call can change it.
        const char* reason = error == INPUT_SESSION_ERROR_FILE_NOT_FOUND
                                 ? std::strerror(errno)
                                 : InputSession::errorString(error);
        std::fprintf(stderr,
                     "Warning: Couldn't read the input session %s: %s; starting without playback\n",
                     path.c_str(), reason);
        return false;
    }
    const GameplaySimulation::SessionCheck check =
        GameplaySimulation::checkSession(*launch.inputSession);
    if (!check.refusal.empty()) {
        std::fprintf(stderr,
                     "Warning: Couldn't read the input session %s: %s; starting without playback\n",
                     path.c_str(), check.refusal.c_str());
        launch.inputSession.reset();
        return false;
    }
    for (const std::string& warning : check.warnings) {
        std::fprintf(stderr, "Warning: The input session %s: %s\n", path.c_str(), warning.c_str());
    }
    return true;
}

// Both functions capture this session, so it has to outlive whoever holds the host. A sound is
// referenced under the "vorbis" kind, whose loader makes the PCMAudio asked for here.
AudioManager::Host GameSession::audioHost() {
    AudioManager::Host host;
    host.preferenceIsTrue = [this](const char* name) { return preferenceIsTrue(name); };
    host.referenceSound = [this](const std::string& name) {
        return resourceManager->referenceResource<PCMAudio>("vorbis", name);
    };
    return host;
}

namespace GameSessionLoaders {

// The file at `path` only describes the texture and names its image. The image is referenced just
// long enough to fill the texture. The manager gets a plain pointer, and unloadTexture deletes it.
void* loadTexture(const char* path, void* context) {
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::openResourceFile(path);
    if (!reader) {
        return nullptr;
    }
    std::unique_ptr<GLTexture> texture = GLTexture::deserialize(*reader);
    if (!texture) {
        std::fprintf(stderr, "Error: Couldn't load %s as a texture metadata file (error %s)\n",
                     path, reader->statusText().c_str());
        return nullptr;
    }
    ResourceManager& manager = managerOf(context);
    BitmapImage* image = manager.referenceResource<BitmapImage>("png_flip", texture->imageName);
    if (image == nullptr) {
        std::fprintf(stderr, "Error: Couldn't load %s as a png file\n", texture->imageName.c_str());
        return nullptr;
    }
    // The pixels belong to the image, so they are handed over before the image is released.
    texture->setImage(0, image->width, image->height, image->bytesPerRow, image->pixels);
    manager.releaseResource("png_flip", texture->imageName);
    return texture.release();
}

void unloadTexture(void* resource, void*) {
    delete static_cast<GLTexture*>(resource);
}

// The reference to the texture is kept as long as the atlas exists, and unloadTextureAtlas gives
// it back. It is taken last, so the earlier failures have nothing to release.
void* loadTextureAtlas(const char* path, void* context) {
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::openResourceFile(path);
    if (!reader) {
        return nullptr;
    }
    std::unique_ptr<GLTextureAtlas> atlas = GLTextureAtlas::deserialize(*reader);
    if (!atlas) {
        std::fprintf(stderr, "Error: Couldn't load %s as a texture atlas file (error %s)\n", path,
                     reader->statusText().c_str());
        return nullptr;
    }
    GLTexture* texture =
        managerOf(context).referenceResource<GLTexture>("texture", atlas->textureName);
    if (texture == nullptr) {
        return nullptr;
    }
    atlas->setTexture(texture, false);
    return atlas.release();
}

void unloadTextureAtlas(void* resource, void* context) {
    // Held until the end of the function because the release still needs the name stored in the
    // atlas; the atlas is deleted after that.
    std::unique_ptr<GLTextureAtlas> atlas(static_cast<GLTextureAtlas*>(resource));
    managerOf(context).releaseResource("texture", atlas->textureName);
}

// Works like loadTextureAtlas one level up: the font keeps a reference to its atlas, and through
// it the texture stays loaded, until unloadBitmapFont releases the atlas.
void* loadBitmapFont(const char* path, void* context) {
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::openResourceFile(path);
    if (!reader) {
        return nullptr;
    }
    std::unique_ptr<GLBitmapFont> font = GLBitmapFont::deserialize(*reader);
    if (!font) {
        std::fprintf(stderr, "Error: Couldn't load %s as a font metadata file (error %s)\n", path,
                     reader->statusText().c_str());
        return nullptr;
    }
    GLTextureAtlas* atlas =
        managerOf(context).referenceResource<GLTextureAtlas>("texture_atlas", font->atlasName);
    if (atlas == nullptr) {
        return nullptr;
    }
    font->setTextureAtlas(atlas, false);
    return font.release();
}

void unloadBitmapFont(void* resource, void* context) {
    std::unique_ptr<GLBitmapFont> font(static_cast<GLBitmapFont*>(resource));
    managerOf(context).releaseResource("texture_atlas", font->atlasName);
}

// A failed load gives a null pointer, as in the other loaders, here without a message of its own.
void* loadOggVorbis(const char* path, void*) {
    return VorbisAudioIO::loadOggVorbisFile(path).release();
}

void unloadOggVorbis(void* resource, void*) {
    delete static_cast<PCMAudio*>(resource);
}

}  // namespace GameSessionLoaders
