#include <gtk/gtk.h>

#include "graphics/GLGraphics.h"
#include "shell/GLXShellConfiguration.h"
#include "shell/GLXTarget.h"
#include "shell/Shell.h"
#include "shell/Target.h"

int main(int argc, char** argv) {
    // GTK serves the file dialogs and tells the monitor's work area. Without it the shell falls
    // back to the X screen's size, so a failure here is not fatal.
    gtk_init_check(&argc, &argv);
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
