// Stores arbitrary bytes as the preferences file and starts a game session over it, the way the
// game reads its settings and stored bindings; the session's settings are then written out again
// (to text only, so that every run leaves the file alone). A damaged file's copy is removed.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/screens/GameSession.h"
#include "serialization/DataSerializationContext.h"
#include "serialization/DataValueSerialization.h"
#include "serialization/JSONSerializationContext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A private HOME, so the runs never touch the user's own settings.
    char home[] = "/tmp/driftmoor-fuzz-home.XXXXXX";
    if (mkdtemp(home) == nullptr) {
        std::abort();
    }
    static std::string folder = home;
    atexit([] { std::filesystem::remove_all(folder); });
    setenv("HOME", home, 1);
    unsetenv("XDG_CONFIG_HOME");
    std::string config = std::string(home) + "/.config";
    if (mkdir(config.c_str(), 0700) != 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(GameSession::preferencesFilePath().c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::unique_ptr<GameSession> session = GameSession::create();
    session->preferenceIsTrue(Settings::FULLSCREEN);
    DataSerializationContext bindings;
    session->inputMap->serialize(bindings);
    if (const DataValue* result = bindings.result()) {
        session->preferences->set("input_map", *result);
    }
    JSONSerializationContext writer;
    DataValue table = valueCreateHashTable(session->preferences->exportValues());
    DataValueSerialization::serialize(table, writer);
    writer.writeToString(JSON_EMITTER_FORMAT_MULTI_LINE);
    // A damaged file is kept beside the settings; each run starts without the last one's.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(GameSession::preferencesFilePath()).parent_path())) {
        if (entry.path().filename().string().find(".bad") != std::string::npos) {
            std::filesystem::remove(entry.path());
        }
    }
    return 0;
}
