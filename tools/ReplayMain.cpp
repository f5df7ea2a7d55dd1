// driftmoor-replay: plays an input session through the game's simulation without window, drawing
// or sound, as fast as the machine allows, and prints how it ended as one line of JSON.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "input/InputSession.h"
#include "tools/replay/HeadlessGame.h"
#include "tools/replay/SessionReplay.h"

namespace {

void printUsage() {
    std::fprintf(stderr,
                 "Usage: driftmoor-replay [--resources DIR] [--class N] [--timedemo] SESSION\n");
}

// A player class number 0 to 4; anything else is refused rather than played as a berserker.
std::optional<int32_t> parseClass(const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 4) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    std::string resources = "Resources";
    std::optional<int32_t> playerClass;
    bool timedemo = false;
    const char* sessionPath = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc) {
            resources = argv[++i];
        } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            playerClass = parseClass(argv[++i]);
            if (!playerClass) {
                std::fprintf(stderr, "Error: --class takes a player class from 0 to 4\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--timedemo") == 0) {
            timedemo = true;
        } else if (argv[i][0] != '-' && sessionPath == nullptr) {
            sessionPath = argv[i];
        } else {
            printUsage();
            return 2;
        }
    }
    if (sessionPath == nullptr) {
        printUsage();
        return 2;
    }

    int32_t error = 0;
    std::unique_ptr<InputSession> session = InputSession::loadFile(sessionPath, &error);
    if (session == nullptr) {
        std::fprintf(stderr, "Error: Couldn't load the input session %s (error %d)\n", sessionPath,
                     static_cast<int>(error));
        return 1;
    }
    if (!playerClass) {
        playerClass = SessionReplay::recordedClass(*session);
    }
    std::unique_ptr<HeadlessGame> game = HeadlessGame::open(resources);
    if (game == nullptr) {
        return 1;
    }

    auto started = std::chrono::steady_clock::now();
    SessionReplay::Result result = SessionReplay::run(*game, *session, playerClass.value_or(0));
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

    std::printf("%s\n", SessionReplay::toJSON(result).c_str());
    if (timedemo) {
        double seconds = elapsed.count();
        std::printf("%u steps in %.3f s: %.0f steps per second\n", result.steps, seconds,
                    seconds > 0.0 ? result.steps / seconds : 0.0);
    }
    return 0;
}
