#include "game/screens/GameSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "audio/VorbisAudioIO.h"
#include "framework/HashTable.h"
#include "framework/IOUtilities.h"
#include "game/model/DungeonResourceLoaders.h"
#include "game/screens/GameplaySimulation.h"
#include "graphics/BitmapImage.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/GLTexture.h"
#include "graphics/GLTextureAtlas.h"
#include "graphics/PNGImageIO.h"
#include "serialization/DataDeserializationContext.h"
#include "serialization/DataSerializationContext.h"
#include "serialization/DataValueSerialization.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

// The default keyboard bindings, in the order they are made.
const struct {
    const char* action;
    uint32_t keyCode;
} DEFAULT_KEY_BINDINGS[] = {
    {"left", 80},   {"right", 79},   {"down", 81},   {"up", 82},      {"left", 4},
    {"right", 7},   {"down", 22},    {"up", 26},     {"attack", 44},  {"special", 25},
    {"attack", 29}, {"special", 27}, {"attack", 56}, {"special", 55}, {"pause", 19},
};

ResourceManager& managerOf(void* context) {
    return *static_cast<ResourceManager*>(context);
}

}  // namespace

std::unique_ptr<GameSession> GameSession::create() {
    return std::make_unique<GameSession>();
}

GameSession::GameSession() {
    using namespace GameSessionLoaders;
    resourceManager = ResourceManager::create();
    ResourceManager* manager = resourceManager.get();
    manager->addTypeHandler("png_flip", PNGImageIO::loadFlippedResource, PNGImageIO::unloadResource,
                            manager);
    manager->addTypeHandler("texture", loadTexture, unloadTexture, manager);
    manager->addTypeHandler("texture_atlas", loadTextureAtlas, unloadTextureAtlas, manager);
    manager->addTypeHandler("bitmapfont", loadBitmapFont, unloadBitmapFont, manager);
    manager->addTypeHandler("dungeon", DungeonResourceLoaders::loadDungeon,
                            DungeonResourceLoaders::unloadDungeon, manager);
    manager->addTypeHandler("dungeonRoom", DungeonResourceLoaders::loadDungeonRoom,
                            DungeonResourceLoaders::unloadDungeonRoom, manager);
    manager->addTypeHandler("vorbis", loadOggVorbis, unloadOggVorbis, manager);

    preferences = Preferences::create();
    preferences->set("fullscreen", valueCreateBoolean(false));
    preferences->set("play_sound", valueCreateBoolean(true));
    preferences->set("play_music", valueCreateBoolean(true));
    preferences->set("seen_instructions", valueCreateBoolean(false));
    preferences->set("show_timer", valueCreateBoolean(false));
    preferences->set("show_ghost", valueCreateBoolean(true));
    readPreferencesFile();
    readStoredBindings();
    if (!inputMap) {
        inputMap = std::make_unique<InputMap>();
        makeDefaultBindings();
    }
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
    if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) {
        // Longer than the buffer: build it whole rather than use a cut-off path.
        const char* home = std::getenv("HOME");
        return std::string(home ? home : "") + "/.config/" + PREFERENCES_FILE_NAME;
    }
    return buffer;
}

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
    std::unique_ptr<JSONDeserializationContext> context =
        JSONDeserializationContext::createWithFile(path);
    if (context->status != SERIALIZATION_ERROR_OK) {
        return;
    }
    DataValue stored = DataValueSerialization::deserialize(*context);
    if (context->status == SERIALIZATION_ERROR_OK && stored.type() == DATA_TYPE_HASH_TABLE) {
        preferences->importValues(*valueGetHashTable(&stored));
    }
}

void GameSession::readStoredBindings() {
    const DataValue* stored = preferences->get("input_map");
    if (stored == nullptr) {
        return;
    }
    DataDeserializationContext context(*stored);
    if (context.status != SERIALIZATION_ERROR_OK) {
        return;
    }
    inputMap = InputMap::deserialize(context);
}

void GameSession::makeDefaultBindings() {
    for (const auto& binding : DEFAULT_KEY_BINDINGS) {
        inputMap->bindKey(Atom::fromString(binding.action), binding.keyCode);
    }
}

bool GameSession::savePreferences() {
    std::string path = preferencesFilePath();
    JSONSerializationContext writer;
    DataValue table = valueCreateHashTable(preferences->exportValues());
    DataValueSerialization::serialize(table, writer);
    JSONEmissionError error;
    std::optional<std::string> text = writer.writeToString(JSON_EMITTER_FORMAT_MULTI_LINE, &error);
    if (!text) {
        std::fprintf(stderr, "Error: Couldn't save settings: %s (%d)\n", error.description.c_str(),
                     static_cast<int>(error.code));
        return false;
    }
    int failure = createPrivateFolder(std::filesystem::path(path).parent_path().string());
    if (failure == 0) {
        failure = replaceFileContents(path, *text);
    }
    if (failure != 0) {
        const std::string cause = path + ": " + std::strerror(failure);
        std::fprintf(stderr, "Error: Couldn't save settings: %s (%d)\n", cause.c_str(), failure);
        return false;
    }
    return true;
}

bool GameSession::saveControlBindings() {
    DataSerializationContext writer;
    inputMap->serialize(writer);
    if (const DataValue* result = writer.result()) {
        preferences->set("input_map", *result);
    }
    return savePreferences();
}

bool GameSession::preferenceIsTrue(const char* name) const {
    const DataValue* value = preferences->get(name);
    return value != nullptr && valueGetBoolean(value);
}

void GameSession::setBooleanPreference(const char* name, bool value) {
    preferences->set(name, valueCreateBoolean(value));
}

bool GameSession::loadInputSession(const std::string& path) {
    int32_t error = INPUT_SESSION_ERROR_FILE_NOT_FOUND;
    inputSession = InputSession::loadFile(path, &error);
    if (inputSession == nullptr) {
        const char* reason = error == INPUT_SESSION_ERROR_FILE_NOT_FOUND
                                 ? std::strerror(errno)
                                 : InputSession::errorString(error);
        std::fprintf(stderr,
                     "Warning: Couldn't read the input session %s: %s; starting without playback\n",
                     path.c_str(), reason);
        return false;
    }
    return true;
}

AudioManager::Host GameSession::audioHost() {
    AudioManager::Host host;
    host.preferenceIsTrue = [this](const char* name) { return preferenceIsTrue(name); };
    host.referenceSound = [this](const std::string& name) {
        return resourceManager->referenceResource<PCMAudio>("vorbis", name);
    };
    return host;
}

namespace GameSessionLoaders {

void* loadTexture(const char* path, void* context) {
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::openResourceFile(path);
    if (!reader) {
        return nullptr;
    }
    std::unique_ptr<GLTexture> texture = GLTexture::deserialize(*reader);
    if (!texture) {
        std::fprintf(stderr, "Error: Couldn't load %s as a texture metadata file (error %d)\n",
                     path, reader->status);
        return nullptr;
    }
    ResourceManager& manager = managerOf(context);
    BitmapImage* image = manager.referenceResource<BitmapImage>("png_flip", texture->imageName);
    if (image == nullptr) {
        std::fprintf(stderr, "Error: Couldn't load %s as a png file\n", texture->imageName.c_str());
        return nullptr;
    }
    texture->setImage(0, image->width, image->height, image->bytesPerRow, image->pixels);
    manager.releaseResource("png_flip", texture->imageName);
    return texture.release();
}

void unloadTexture(void* resource, void*) {
    delete static_cast<GLTexture*>(resource);
}

void* loadTextureAtlas(const char* path, void* context) {
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::openResourceFile(path);
    if (!reader) {
        return nullptr;
    }
    std::unique_ptr<GLTextureAtlas> atlas = GLTextureAtlas::deserialize(*reader);
    if (!atlas) {
        std::fprintf(stderr, "Error: Couldn't load %s as a texture atlas file (error %d)\n", path,
                     reader->status);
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
    std::unique_ptr<GLTextureAtlas> atlas(static_cast<GLTextureAtlas*>(resource));
    managerOf(context).releaseResource("texture", atlas->textureName);
}

void* loadBitmapFont(const char* path, void* context) {
    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::openResourceFile(path);
    if (!reader) {
        return nullptr;
    }
    std::unique_ptr<GLBitmapFont> font = GLBitmapFont::deserialize(*reader);
    if (!font) {
        std::fprintf(stderr, "Error: Couldn't load %s as a font metadata file (error %d)\n", path,
                     reader->status);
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

void* loadOggVorbis(const char* path, void*) {
    return VorbisAudioIO::loadOggVorbisFile(path).release();
}

void unloadOggVorbis(void* resource, void*) {
    delete static_cast<PCMAudio*>(resource);
}

}  // namespace GameSessionLoaders
