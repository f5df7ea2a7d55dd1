#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/GLXShellConfiguration.h"

struct _XDisplay;

// Key modifier bits reported with every key event.
constexpr uint32_t MODIFIER_SHIFT_BIT = 0x1;
constexpr uint32_t MODIFIER_CONTROL_BIT = 0x2;
constexpr uint32_t MODIFIER_ALT_BIT = 0x4;
constexpr uint32_t MODIFIER_CAPS_LOCK_BIT = 0x10;

// Mouse cursor shapes for Shell::setCursor.
enum ShellCursor : unsigned {
    ShellCursor_arrow = 0,
    ShellCursor_iBeam = 1,
    ShellCursor_crosshair = 2,
    ShellCursor_hand = 3,
    ShellCursor_wait = 4,
};

// The window's client size as the game sees it; the application target keeps it current.
extern int32_t g_windowWidth;
extern int32_t g_windowHeight;

// The platform layer: one X11 window with a GLX context, its event loop, timers, fullscreen,
// vertical sync, cursors and a few services. Everything here runs on the main thread; callbacks
// are plain functions registered by the application target.
namespace Shell {

using DrawCallback = bool (*)();
using ResizeCallback = void (*)(int width, int height);
using KeyDownCallback = void (*)(int charCode, unsigned keyCode, unsigned modifiers, bool isRepeat);
using KeyUpCallback = void (*)(unsigned keyCode, unsigned modifiers);
using KeyModifiersChangedCallback = void (*)(unsigned modifiers);
using MouseButtonCallback = void (*)(unsigned buttonNumber, float x, float y);
using MouseMovedCallback = void (*)(float x, float y);
using MouseDraggedCallback = void (*)(unsigned buttonMask, float x, float y);
using ScrollWheelCallback = void (*)(int deltaX, int deltaY);
using NotifyCallback = void (*)();
using ConfirmQuitCallback = bool (*)();
using TimerCallback = void (*)(unsigned timerID, void* context);

// Each stores one callback, replacing the previous one; nullptr removes it.
void drawFunc(DrawCallback callback);
void resizeFunc(ResizeCallback callback);
void keyDownFunc(KeyDownCallback callback);
void keyUpFunc(KeyUpCallback callback);
void keyModifiersChangedFunc(KeyModifiersChangedCallback callback);
void mouseDownFunc(MouseButtonCallback callback);
void mouseUpFunc(MouseButtonCallback callback);
void mouseMovedFunc(MouseMovedCallback callback);
void mouseDraggedFunc(MouseDraggedCallback callback);
void scrollWheelFunc(ScrollWheelCallback callback);
void backgroundedFunc(NotifyCallback callback);
void foregroundedFunc(NotifyCallback callback);
void confirmQuitFunc(ConfirmQuitCallback callback);

// Opens the default display; false, after one line naming DISPLAY and what to check, when there
// is none.
bool openDisplay();
// Whether the display's OpenGL renderer runs on graphics hardware, as far as the GLX driver says
// before any window or context exists (GLX_MESA_query_renderer); nothing when it cannot tell or
// no display is open.
std::optional<bool> rendererIsAccelerated();
// Chooses the visual (falling back to a non-multisampled one), creates and maps the window and
// makes its GL context current. False, after a message, when no visual can be had.
bool createWindow(const GLXShellConfiguration& configuration);
// Releases the context, destroys the window and closes the display. The delete-window request
// does this before ending the process.
void closeWindow();

// Makes SIGINT, SIGTERM and SIGHUP end the game as closing its window does, at the loop's next
// pass (or where a long task asks quitRequested): the window is closed, the exit handlers run,
// and the process then ends by that signal, so its parent sees the status it expects. Call it
// first thing in main.
void catchTerminationSignals();
// A request to end that a long task (an export) must honour before it goes on: the signal
// caught, 0 for the window manager's close request, nothing when neither came. Other events
// stay queued.
std::optional<int> quitRequested();
// Ends the process as a close request does: closes the window and exits with `status`, or, for a
// caught signal, by that signal after the exit handlers ran.
[[noreturn]] void quit(int status, int signal = 0);
// Called by quit first, while the window and its GL context still exist: what the program must
// finish before it ends (the game in progress). Replaces the one set before.
void setBeforeQuit(std::function<void()> finish);

// Handles all pending X events, then fires due timers and draws; never returns. Closing the
// window ends the process with status 0, a caught signal ends it by that signal.
[[noreturn]] void mainLoop();
// One pass of the loop: one pending X event if there is one, otherwise an idle pass (timers,
// then the draw). With `mayBlock`, an idle pass that leaves no redisplay and no event pending
// sleeps until the next X event or the next timer's fire time, whichever comes first.
void runLoopPass(bool mayBlock);

void redisplay();
// Shows the frame drawn so far in the window (the loop does this after each draw callback).
void swapBuffers();
unsigned setTimer(double interval, bool repeat, TimerCallback callback, void* context);
void cancelTimer(unsigned timerID);

bool enterFullScreen(unsigned displayIndex);
void exitFullScreen();
bool isFullScreen();
// Whether the window was made with a multisampled visual (false without a window).
bool windowIsMultisampled();
void setVSync(bool sync, bool fullscreen);

void setCursor(unsigned cursor);
void setCursorVisible(bool visible);
void hideCursorUntilMouseMoves();
void setMouseDeltaMode(bool deltaMode);

unsigned getDisplayCount();
unsigned getDisplayIndexFromWindow();
void getDisplayBounds(unsigned displayIndex, int* outX, int* outY, int* outWidth, int* outHeight);
// The work area (monitor less panels and docks) of that monitor; the whole default X screen when
// the desktop cannot tell.
void getSafeWindowRect(unsigned displayIndex, int* outX, int* outY, int* outWidth, int* outHeight);

// Seconds on the monotonic clock.
double getCurrentTime();
// The resource folder: "Resources" in the working directory unless the program chose another
// with setResourcePath before start-up.
const char* getResourcePath();
void setResourcePath(const std::string& path);
// "<user config folder>/<folderName>" (the folder itself for nullptr), created if need be with
// the folders above it (createPrivateFolder):
// $XDG_CONFIG_HOME when that is an absolute path, else $HOME/.config; null when neither is set.
// The text lives in a static buffer that the next call overwrites.
const char* getSupportPath(const char* folderName);

// One picture of the window's icon: width × height pixels, rows from the top, each pixel
// 0xAARRGGBB (not premultiplied).
struct Icon {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;
};

// Gives the window its icon (_NET_WM_ICON) at every size given, for task bars, docks and window
// switchers; pictures whose pixel count does not match their size are left out. Nothing happens
// without a window or pictures.
void setWindowIcon(const std::vector<Icon>& icons);

// The X connection and window, for code that must talk to the server directly (tests drive the
// window through them). Null before openDisplay / createWindow.
_XDisplay* xDisplay();
unsigned long xWindow();

}  // namespace Shell
