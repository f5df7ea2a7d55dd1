// Mixing cost of the audio callback: 1024-frame buffers with all 96 voices playing positioned
// effects and the music ring. The real-time budget of one buffer is 1024 / 44100 s (23.2 ms);
// the baseline is a plain copy of the same buffer, measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"

namespace {

// A frame is a left and a right sample, so the output buffers hold FRAMES * 2 = 2048 values.
constexpr size_t FRAMES = 1024;

std::unique_ptr<PCMAudio> longSound() {
    std::vector<uint8_t> bytes(44100 * 60 * 2);
    for (size_t index = 0; index < bytes.size(); index++) {
        // The cast wraps modulo 256 (index 37 gives 259, stored as 3), a repeatable pattern that
        // isn't silence.
        bytes[index] = static_cast<uint8_t>(index * 7);
    }
    // std::move only casts here: the vector is emptied inside the call, after bytes.size() / 2 has
    // been computed.
    return std::make_unique<PCMAudio>(2, 1, 44100, bytes.size() / 2, std::move(bytes));
}

void BM_MixFullVoicesAndMusic(benchmark::State& state) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("audio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // The relative name puts this in the temporary folder, so the directory change must come
    // first.
    std::ofstream("sounds.json") << R"({"hum": "hum.ogg"})";
    std::unique_ptr<PCMAudio> sound = longSound();
    AudioManager::Host host;
    host.preferenceIsTrue = [](const char*) { return true; };
    // Lends the same sound for whatever name is asked; `sound` keeps ownership and outlives
    // globalShutdown below.
    host.referenceSound = [&sound](const std::string&) { return sound.get(); };
    AudioManager::globalInit(host, false);
    for (int voice = 0; voice < AudioManager::VOICE_COUNT; voice++) {
        // x cycles from -10 to 9 (voice 25 gives -5), spreading the voices to both sides.
        AudioManager::playRelative("hum", Vector2f{static_cast<float>(voice % 20) - 10.0f, 3.0f});
    }
    std::vector<int16_t> out(FRAMES * 2);
    for (auto _ : state) {
        AudioManager::mixSamples(out.data(), FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
    // Inverting the rate gives measured time over audio time: 1000 buffers last 23.2 s, so mixing
    // them in 0.232 s reports 0.01.
    state.counters["budget_fraction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES / 44100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    AudioManager::globalShutdown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MixFullVoicesAndMusic);

void BM_BaselineCopyBuffer(benchmark::State& state) {
    std::vector<int16_t> in(FRAMES * 2, 3), out(FRAMES * 2);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), out.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BaselineCopyBuffer);

}  // namespace

BENCHMARK_MAIN();
