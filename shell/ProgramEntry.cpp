#include "shell/ProgramEntry.h"

#include <optional>

#include "graphics/GLGraphics.h"
#include "shell/GLXShellConfiguration.h"
#include "shell/GLXTarget.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace ProgramEntry {

int run(int argc, char** argv) {
    // Ctrl-C and a kill end the game as closing its window does.
    Shell::catchTerminationSignals();
    // --help, --version and mistyped options are answered without a display or the content.
    if (std::optional<int> status = GLXTarget::parseCommandLine(argc, argv)) {
        return *status;
    }
    if (!Target::findResources()) {
        return 1;
    }
    if (!Shell::openDisplay()) {
        return 1;
    }
    GLXShellConfiguration configuration;
    GLXTarget::configure(configuration);
    configuration.multisample = Target::wantsSmoothing();
    if (!Shell::createWindow(configuration)) {
        return 1;
    }
    GLGraphics::init(0);
    Target::init(argc, argv);
}

}  // namespace ProgramEntry
