#pragma once

#include <vector>

struct _XDisplay;

// A private virtual X server for the window tests: started on first use (one per test process),
// made the DISPLAY of the process and stopped when the process that started it exits. Tests that
// run in parallel never share a keyboard focus or a pointer.
namespace XServer {

// Starts the server if need be; false when it cannot be started.
bool start();

// Keeps the GL driver libraries that are loaded now in memory for the rest of the process.
// Closing the last display unloads them, after which the leak checker can no longer tell that
// the blocks they never free are theirs (and so cannot suppress the report).
void pinGLDrivers();

// A CARDINAL property of a window, as the values X hands back (one "long" each); empty when the
// window has no such property.
std::vector<unsigned long> cardinals(_XDisplay* display, unsigned long window, const char* name);

// Asks for `window` to close as a window manager does (a WM_DELETE_WINDOW client message).
void sendDeleteWindow(_XDisplay* display, unsigned long window);

}  // namespace XServer
