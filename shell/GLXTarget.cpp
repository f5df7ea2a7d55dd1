#include "shell/GLXTarget.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

// Must stay sorted from largest to smallest, because the first size that fits is taken. Only width
// and height are used.
constexpr GLXTarget::WindowRect WINDOW_SIZES[] = {
    {0, 0, 2560, 1440},
    {0, 0, 1920, 1080},
    {0, 0, 1280, 720},
    {0, 0, 853, 480},
};

constexpr float MIN_SPEED = 0.01f;
constexpr float MAX_SPEED = 100.0f;

const char* const HELP_TEXT =
    "Usage: driftmoor [OPTION]...\n"
    "Play Driftmoor, a top-down dungeon action game.\n"
    "\n"
    "  -record FILE          record every input action of the play-through to FILE\n"
    "  -playback FILE        play the input session FILE back instead of the live input\n"
    "  -speed FACTOR         run the game FACTOR times as fast (0.01 to 100)\n"
    "  -exportPlayback DIR   while playing back, write every frame as PNG and the sound\n"
    "                        as WAV into DIR\n"
    "  -debug                show the debug overlay and report how each game ended\n"
    "  -skipFrames           draw only every other frame\n"
    "  -h, --help            print this help and exit\n"
    "      --version         print the version and exit\n"
    "\n"
    "The game's content is looked for in the folder named by DRIFTMOOR_DATA, then in\n"
    "Resources in the working directory, then in the installed data folder.\n"
    "The controls and the files the game keeps are described in driftmoor(6).\n";

void readSpeed(const char* text) {
    // The whole value must be a number: "1,5" (a decimal comma) must not quietly read as 1.
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text, &end);
    while (end != nullptr && end != text && std::isspace(static_cast<unsigned char>(*end))) {
        end++;
    }
    if (end == text || end == nullptr || *end != '\0') {
        fprintf(stderr, "Warning: Game speed multiplier \"%s\" is not a number; ignored\n", text);
        return;
    }
    // The simulation step is 1/120 s divided by the speed. Far below 0.01 the game all but
    // stops; far above 100 one frame owes thousands of steps and the window stops answering.
    // The negated test also turns away a value that is not a number.
    if (!(value >= MIN_SPEED && value <= MAX_SPEED)) {
        fprintf(stderr,
                "Warning: Game speed multiplier \"%s\" is outside the accepted range 0.01 to 100; "
                "ignored\n",
                text);
        return;
    }
    Target::speed = value;
    printf("Game speed multiplier set to %f\n", static_cast<double>(value));
}

// Whether two paths name one file: the same file on disk (through links too) or, for a file not
// there yet, the same path once made absolute.
bool sameFile(const char* first, const char* second) {
    std::error_code error;
    if (std::filesystem::equivalent(first, second, error)) {
        return true;
    }
    const std::filesystem::path a = std::filesystem::weakly_canonical(first, error);
    const std::filesystem::path b = std::filesystem::weakly_canonical(second, error);
    return !error && a == b;
}

}  // namespace

namespace GLXTarget {

std::optional<int> parseCommandLine(int argc, char** argv) {
    for (int index = 1; index < argc; index++) {
        const char* argument = argv[index];
        // An option that takes a value but comes last is ignored.
        const bool hasValue = index + 1 < argc;
        if (!strcmp(argument, "--help") || !strcmp(argument, "-h")) {
            fputs(HELP_TEXT, stdout);
            return 0;
        } else if (!strcmp(argument, "--version")) {
            printf("driftmoor %s\n", DRIFTMOOR_VERSION);
            return 0;
        } else if (!strcmp(argument, "-record")) {
            if (hasValue) {
                Target::recordInputToFile = argv[++index];
                printf("Input will be recorded to \"%s\"\n", Target::recordInputToFile);
            }
        } else if (!strcmp(argument, "-playback")) {
            // Announced by start-up once the file has been read: a file that cannot be is
            // warned about instead.
            if (hasValue) {
                Target::playInputFromFile = argv[++index];
            }
        } else if (!strcmp(argument, "-speed")) {
            if (hasValue) {
                readSpeed(argv[++index]);
            }
        } else if (!strcmp(argument, "-debug")) {
            Target::debugMode = true;
            printf("Debug mode on\n");
        } else if (!strcmp(argument, "-skipFrames")) {
            Target::skipFrames = true;
            printf("Frame skip on\n");
        } else if (!strcmp(argument, "-exportPlayback")) {
            if (hasValue) {
                Target::exportPlaybackToDirectory = argv[++index];
                printf("Exporting playback to \"%s\"\n", Target::exportPlaybackToDirectory);
            }
        } else if (argument[0] == '-') {
            fprintf(stderr, "driftmoor: unknown option \"%s\"; see driftmoor --help\n", argument);
            return 2;
        }
    }
    // Recording truncates its file as it starts: over the session being played it would destroy
    // it. Refused before anything is opened.
    if (Target::recordInputToFile != nullptr && Target::playInputFromFile != nullptr &&
        sameFile(Target::recordInputToFile, Target::playInputFromFile)) {
        fprintf(stderr,
                "driftmoor: -record and -playback name the same file \"%s\"; recording would "
                "overwrite the session being played\n",
                Target::recordInputToFile);
        return 2;
    }
    return std::nullopt;
}

// Centres the largest listed size that fits in both directions. For a work area of 1920 by 1050 at
// (0, 30), 1920 by 1080 is too tall, so 1280 by 720 is chosen and placed at x = 640 / 2 = 320 and
// y = 30 + 330 / 2 = 195.
WindowRect chooseWindowRect(const WindowRect& workArea) {
    for (const WindowRect& size : WINDOW_SIZES) {
        if (size.width <= workArea.width && size.height <= workArea.height) {
            return {workArea.x + (workArea.width - size.width) / 2,
                    workArea.y + (workArea.height - size.height) / 2, size.width, size.height};
        }
    }
    // An area smaller than 853 by 480 in either direction is used whole.
    return workArea;
}

void configure(GLXShellConfiguration& configuration) {
    WindowRect workArea = {0, 0, 0, 0};
    Shell::getSafeWindowRect(0, &workArea.x, &workArea.y, &workArea.width, &workArea.height);
    // The position includes the work area's own origin, so it can go into the configuration
    // unchanged.
    WindowRect window = chooseWindowRect(workArea);
    configuration.windowX = window.x;
    configuration.windowY = window.y;
    configuration.windowWidth = window.width;
    configuration.windowHeight = window.height;
    configuration.windowTitle = "Driftmoor";
    configuration.windowInstance = "driftmoor";
    configuration.windowClass = "Driftmoor";
    // Double buffering, the depth buffer and the sample buffer count are not set here and keep the
    // values the configuration came with.
    configuration.multisample = true;
    configuration.samples = 4;
    // These globals repeat the size given to the configuration, so the two must be changed
    // together.
    g_windowWidth = window.width;
    g_windowHeight = window.height;

    // The scroll wheel is not used, and closing the window always quits.
    Shell::drawFunc(Target::draw);
    // The lambdas capture nothing, so they can be called after this function has returned and
    // `configuration` is gone.
    Shell::keyDownFunc([](int charCode, unsigned keyCode, unsigned modifiers, bool isRepeat) {
        Target::keyDown(charCode, keyCode, modifiers, isRepeat);
    });
    Shell::keyUpFunc(
        [](unsigned keyCode, unsigned modifiers) { Target::keyUp(keyCode, modifiers); });
    Shell::keyModifiersChangedFunc(
        [](unsigned modifiers) { Target::keyModifiersChanged(modifiers); });
    Shell::mouseDownFunc(
        [](unsigned button, float x, float y) { Target::mouseDown(button, x, y); });
    Shell::mouseUpFunc([](unsigned button, float x, float y) { Target::mouseUp(button, x, y); });
    Shell::mouseMovedFunc([](float x, float y) { Target::mouseMoved(x, y); });
    Shell::mouseDraggedFunc(
        [](unsigned buttonMask, float x, float y) { Target::mouseDragged(buttonMask, x, y); });
    Shell::resizeFunc([](int width, int height) { Target::resized(width, height); });
    Shell::backgroundedFunc([] { Target::backgrounded(); });
    Shell::foregroundedFunc([] { Target::foregrounded(); });
}

}  // namespace GLXTarget
