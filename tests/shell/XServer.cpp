/*
 * Gives the window tests a single Xvfb server per test process, points DISPLAY at it, and adds
 * Xlib helpers that act on a window over an open connection. start() has to come before a test
 * opens its display, because the connection is chosen from DISPLAY at that moment.
 */
#include "XServer.h"

#include "XvfbServer.h"
#include "graphics/GLGraphics.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
    // The last argument replaces a DISPLAY inherited from the desktop session.
    setenv("DISPLAY", server.display().c_str(), 1);
    return true;
}

void pinGLDrivers() {
    GLGraphics::keepDriversLoaded();
}

void sendDeleteWindow(_XDisplay* display, unsigned long window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, 0, &event);
    // XSendEvent just queues the request in the client's buffer, so without the flush it could sit
    // there unsent.
    XFlush(display);
}

std::vector<unsigned long> cardinals(_XDisplay* display, unsigned long window, const char* name) {
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32) {
            // Each 32-bit value comes in a long, sign-extended.
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; i++) {
                // Where long has 64 bits, 0xFFFFFFFF arrives as 0xFFFFFFFFFFFFFFFF, and the mask
                // turns it back into 4294967295.
                values.push_back(longs[i] & 0xFFFFFFFFul);
            }
        }
        XFree(data);
    }
    return values;
}

}  // namespace XServer
