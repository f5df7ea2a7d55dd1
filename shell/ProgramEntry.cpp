#include "shell/ProgramEntry.h"

#include <optional>

#include "graphics/GLGraphics.h"
#include "shell/GLXShellConfiguration.h"
#include "shell/GLXTarget.h"
#include "shell/Shell.h"

namespace ProgramEntry {

int run(int argc, char** argv, const GameStartUp& game) {
    // Ctrl-C and a kill end the game as closing its window does.
    Shell::catchTerminationSignals();
    // --help, --version and mistyped options are answered without a display or the content.
    if (std::optional<int> status = GLXTarget::parseCommandLine(argc, argv)) {
        return *status;
    }
    if (!game.findResources()) {
        return 1;
    }
    if (!Shell::openDisplay()) {
        return 1;
    }
    GLXShellConfiguration configuration;
    GLXTarget::configure(configuration);
    configuration.multisample = game.wantsSmoothing();
    if (!Shell::createWindow(configuration)) {
        return 1;
    }
    GLGraphics::init(0);
    game.init(argc, argv);
    // Not reached: the game's start-up ends the process from its main loop.
    return 0;
}

}  // namespace ProgramEntry
