#include "graphics/GLGraphics.h"
#include "shell/GLXShellConfiguration.h"
#include "shell/GLXTarget.h"
#include "shell/Shell.h"
#include "shell/Target.h"

int main(int argc, char** argv) {
    if (!Shell::openDisplay()) {
        return 1;
    }
    GLXShellConfiguration configuration;
    GLXTarget::configure(argc, argv, configuration);
    if (!Shell::createWindow(configuration)) {
        return 1;
    }
    GLGraphics::init(0);
    Target::init(argc, argv);
}
