// Reads arbitrary bytes as a battery's info and state files (split at the first NUL byte) and
// checks that the level stays a fraction or -1 and the state a known code.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/ShellServices.h"

namespace {

void writeFile(const std::filesystem::path& path, std::string_view contents) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file != nullptr) {
        fwrite(contents.data(), 1, contents.size(), file);
        fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("fuzz_acpi_" + std::to_string(getpid()));
    static const std::filesystem::path battery = root / "battery" / "BAT0";
    static bool created = [] {
        std::filesystem::create_directories(battery);
        atexit([] { std::filesystem::remove_all(root); });
        return true;
    }();
    (void)created;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    writeFile(battery / "info", input.substr(0, split));
    writeFile(battery / "state", split == std::string_view::npos ? "" : input.substr(split + 1));

    Shell::BatteryReport report = Shell::queryBattery(root.string());
    bool levelValid = report.level == -1.0f || (report.level >= 0.0f && report.level <= 1.0f);
    bool stateValid = report.state >= Shell::BATTERY_STATE_UNKNOWN &&
                      report.state <= Shell::BATTERY_STATE_NO_BATTERY;
    if (!levelValid || !stateValid) {
        __builtin_trap();
    }
    return 0;
}
