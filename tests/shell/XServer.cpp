#include "XServer.h"

#include "XvfbServer.h"
#include "graphics/GLGraphics.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace XServer {

bool start() {
    // One server for the whole test process, stopped when the process exits.
    static XvfbServer server;
    if (server.running()) {
        return true;
    }
    if (!server.start("1280x1024x24", {"-ardelay", "200", "-arinterval", "40"})) {
        return false;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    return true;
}

void pinGLDrivers() {
    GLGraphics::keepDriversLoaded();
}

}  // namespace XServer
