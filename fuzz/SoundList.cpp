// Stores arbitrary bytes as the sound list and starts the mixer over it without an output stream:
// every listed sound resolves to one short tone (names starting with "x" to none), each is played
// by name, placed and plain, and a few frames are mixed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/PCMAudio.h"
#include "serialization/JSONParser.h"

namespace {

PCMAudio tone(2, 2, AudioManager::OUTPUT_SAMPLE_RATE, 64, std::vector<uint8_t>(64 * 2 * 2, 0x11));

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The list is read from the working directory: use a private one.
    char folder[] = "/tmp/driftmoor-fuzz-sounds.XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
        std::abort();
    }
    static std::string created = folder;
    atexit([] { std::filesystem::remove_all(created); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen("sounds.json", "wb");
    if (file == nullptr) {
        std::abort();
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    AudioManager::Host host;
    host.preferenceIsTrue = [](const char*) { return true; };
    host.referenceSound = [](const std::string& name) {
        return !name.empty() && name[0] == 'x' ? nullptr : &tone;
    };
    AudioManager::globalInit(host, false);
    std::unique_ptr<JSONNode> list = JSONParser::loadString(
        std::string_view(reinterpret_cast<const char*>(data), size), nullptr);
    if (list && list->type == JSON_TYPE_OBJECT) {
        for (const JSONNode& item : list->subitems) {
            const char* name = item.key ? item.key->c_str() : "";
            AudioManager::play(name);
            AudioManager::playRelative(name, {3.0f, -2.0f});
        }
    }
    AudioManager::play("missing");
    int16_t frames[2 * 128];
    AudioManager::mixSamples(frames, 128);
    AudioManager::globalShutdown();
    return 0;
}
