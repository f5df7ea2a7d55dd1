/*
 * Runs the program's single X11 window: it opens the display, makes a GLX window and context, and
 * turns X events into calls of the registered callbacks. Nearly everything lives in the one
 * `state` record, which event handlers, timers and the public functions read and change.
 * openDisplay() must succeed before createWindow(), and mainLoop() then repeats runLoopPass(). A
 * pass handles one queued event or, with the queue empty, fires timers, draws if asked and sleeps
 * until there is work. Signals and close requests are only noted where they arrive, and the
 * process ends through quit().
 */
#include "shell/Shell.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/IOUtilities.h"
#include "graphics/GLGraphics.h"
#include "shell/KeyCodeTable.h"

int32_t g_windowWidth = 800;
int32_t g_windowHeight = 600;

namespace {

// Marks "no position to ignore"; X event coordinates are 16 bits wide, so no real one equals it.
constexpr int NO_POSITION = INT_MAX;

// One entry of the timer list. `fireTime` is in seconds on the clock of getCurrentTime(),
// `interval` in seconds too.
struct ShellTimer {
    double interval;
    double fireTime;
    bool repeat;
    unsigned id;
    Shell::TimerCallback callback;
    void* context;
    // Number of the pass that last fired this timer. 0 means not fired yet, which matches no pass
    // because fireDueTimers() counts from 1.
    unsigned long firedInPass;
};

// A cursor shape and the server's cursor for it, which stays 0 until defineCursorShape() first
// needs it.
struct CursorSlot {
    unsigned glyph;  // 0: the window's default cursor
    Cursor cursor;
};

// All that belongs to the current display connection and window, plus the callbacks and timers
// that outlive them. closeWindow() replaces the record with a fresh one, so a new field that has
// to survive a close must be copied there.
struct ShellState {
    Display* display = nullptr;
    int screen = 0;
    Window rootWindow = 0;
    Window window = 0;
    GLXContext context = nullptr;
    Atom deleteWindowAtom = 0;
    // Size last passed to the resize callback. Starting at 0 makes the first Expose or
    // ConfigureNotify report the real size.
    int lastWidth = 0;
    int lastHeight = 0;
    // Modifiers as last reported. The wheel reads them here to choose its direction.
    uint32_t modifierMask = 0;
    // Buttons held down: bit 0 is X button 1, bit 1 is X button 2 and so on. While it is not 0,
    // movement counts as dragging.
    uint32_t buttonMask = 0;
    int lastMouseX = 0;
    int lastMouseY = 0;
    // Where the program itself last sent the pointer. The motion event this causes is dropped by
    // pointerMoved().
    int ignoreX = NO_POSITION;
    int ignoreY = NO_POSITION;
    bool mouseDeltaMode = false;
    // Where the pointer was when delta mode began, so it can be put back when the mode ends.
    int restoreMouseX = 0;
    int restoreMouseY = 0;
    // Indexed by the shape number given to setCursor(). The first number of each slot is a glyph
    // of the X cursor font.
    std::array<CursorSlot, 5> cursors = {{{0, 0}, {152, 0}, {34, 0}, {58, 0}, {150, 0}}};
    // The shape wanted whenever the cursor is visible. It is kept up to date while the cursor is
    // hidden, so showing it again picks the latest one.
    unsigned lastUnhiddenCursor = 0;
    bool cursorHiddenByHide = false;
    bool showCursorOnNextMouseMove = false;
    Cursor emptyCursor = 0;
    bool backgrounded = false;
    // Asks the next idle pass to draw. Many requests between two passes lead to one draw.
    bool redisplayNeeded = false;
    std::vector<ShellTimer> timers;
    unsigned nextTimerID = 0;
    unsigned long timerPass = 0;
    bool inFullScreenMode = false;
    // The window's visual has sample buffers.
    bool multisampled = false;
    // Swap interval choices for windowed and full-screen mode; changing mode applies the matching
    // one.
    bool vsyncWindow = false;
    bool vsyncFullscreen = true;
    // Set by keyReleased() when it swallows the release half of an auto-repeat, and used up by the
    // next key press.
    bool nextKeyDownIsRepeat = false;

    Shell::DrawCallback drawCallback = nullptr;
    Shell::ResizeCallback resizeCallback = nullptr;
    Shell::KeyDownCallback keyDownCallback = nullptr;
    Shell::KeyUpCallback keyUpCallback = nullptr;
    Shell::KeyModifiersChangedCallback keyModifiersChangedCallback = nullptr;
    Shell::MouseButtonCallback mouseDownCallback = nullptr;
    Shell::MouseButtonCallback mouseUpCallback = nullptr;
    Shell::MouseMovedCallback mouseMovedCallback = nullptr;
    Shell::MouseDraggedCallback mouseDraggedCallback = nullptr;
    Shell::ScrollWheelCallback scrollWheelCallback = nullptr;
    Shell::NotifyCallback backgroundedCallback = nullptr;
    Shell::NotifyCallback foregroundedCallback = nullptr;
    Shell::ConfirmQuitCallback confirmQuitCallback = nullptr;
};

ShellState state;

std::string resourcePath = "Resources";

// Window, cursors and swap interval

void applySwapInterval(bool sync) {
    // The extension string decides, because glXGetProcAddress may return a non-null pointer even
    // for a function the driver does not support. With neither extension the interval is left as
    // it is.
    const char* extensions = glXQueryExtensionsString(state.display, state.screen);
    if (extensions == nullptr) {
        return;
    }
    int interval = sync ? 1 : 0;
    if (strstr(extensions, "GLX_EXT_swap_control") != nullptr) {
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (swapInterval != nullptr) {
            // This variant sets the interval of one drawable, so the window must already be
            // current when this function runs.
            swapInterval(glXGetCurrentDisplay(), glXGetCurrentDrawable(), interval);
        }
    } else if (strstr(extensions, "GLX_SGI_swap_control") != nullptr) {
        auto swapInterval = reinterpret_cast<PFNGLXSWAPINTERVALSGIPROC>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
        if (swapInterval != nullptr) {
            swapInterval(interval);
        }
    }
}

// X has no call for hiding a pointer over a window, so an invisible cursor is made once and kept
// until closeWindow(). The blank bitmap serves as shape and as mask, and a mask without set bits
// draws no pixel.
Cursor emptyCursor() {
    if (state.emptyCursor == 0) {
        // One bit per pixel: 16 * 16 / 8 = 32 bytes.
        static const char zeros[16 * 16 / 8] = {};
        Pixmap bitmap = XCreateBitmapFromData(state.display, state.window, zeros, 16, 16);
        XColor black = {};
        state.emptyCursor =
            XCreatePixmapCursor(state.display, bitmap, bitmap, &black, &black, 0, 0);
        // The cursor does not need the pixmap once it is created.
        XFreePixmap(state.display, bitmap);
    }
    return state.emptyCursor;
}

// Shows a shape at once, without looking at whether the cursor should be hidden; callers check
// that first. An unknown shape or a missing window changes nothing.
void defineCursorShape(unsigned shape) {
    if (shape >= state.cursors.size() || state.window == 0) {
        return;
    }
    CursorSlot& slot = state.cursors[shape];
    if (slot.glyph == 0) {
        // Without a cursor of its own the window shows its parent's.
        XUndefineCursor(state.display, state.window);
        return;
    }
    if (slot.cursor == 0) {
        slot.cursor = XCreateFontCursor(state.display, slot.glyph);
    }
    XDefineCursor(state.display, state.window, slot.cursor);
}

void defineEmptyCursor() {
    if (state.window != 0) {
        XDefineCursor(state.display, state.window, emptyCursor());
    }
}

// Asks the server for the size, which costs a round trip but gives the present size even when
// older events are still queued.
void windowSize(int* width, int* height) {
    XWindowAttributes attributes;
    XGetWindowAttributes(state.display, state.window, &attributes);
    *width = attributes.width;
    *height = attributes.height;
}

void warpPointerTo(int x, int y) {
    // Recorded before the move so that the motion event it causes is recognised as the program's
    // own and not reported as the player's.
    state.lastMouseX = state.ignoreX = x;
    state.lastMouseY = state.ignoreY = y;
    XWarpPointer(state.display, None, state.window, 0, 0, 0, 0, x, y);
}

void warpPointerToCentre() {
    int width;
    int height;
    windowSize(&width, &height);
    // A window of 800 by 600 gets the pointer at 400, 300.
    warpPointerTo(width / 2, height / 2);
}

// Asks the window manager to switch the window's full-screen state. The request is a toggle, so
// callers check inFullScreenMode before sending it. The result says that the message was sent, not
// that the window manager acted on it.
bool sendFullScreenToggle() {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = state.window;
    event.xclient.message_type = XInternAtom(state.display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // toggle
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(state.display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 1;  // request from a normal application
    event.xclient.data.l[4] = 0;
    // Window managers listen on the root window with these two masks, so the message must be sent
    // there rather than to the window itself.
    Status sent = XSendEvent(state.display, state.rootWindow, False,
                             SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Sends the request now instead of leaving it in Xlib's buffer until the next flush.
    XFlush(state.display);
    return sent != 0;
}

// Reads a CARDINAL property of the root window into `values`; the number of values, 0 when the
// property is missing or of another kind.
unsigned long rootCardinals(const char* name, std::vector<long>* values) {
    // With True the atom is looked up but not created, so None means that no program on this
    // server has used the name.
    const Atom property = XInternAtom(state.display, name, True);
    if (property == None) {
        return 0;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(state.display, state.rootWindow, property, 0, 1024, False,
                                          XA_CARDINAL, &type, &format, &count, &remaining, &data);
    if (status == Success && type == XA_CARDINAL && format == 32 && data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const long* items = reinterpret_cast<const long*>(data);
        // Copied, because the block from Xlib is freed below.
        values->assign(items, items + count);
    } else {
        // The property may have held items of another type; the count must not promise values that
        // were not stored.
        count = 0;
    }
    if (data != nullptr) {
        XFree(data);
    }
    return count;
}

// The window manager's work area of the current desktop (_NET_WORKAREA on the root window,
// indexed by _NET_CURRENT_DESKTOP), cut to the screen of `screenWidth` × `screenHeight`. Leaves
// the outputs alone when there is none or nothing of it lies on the screen.
void workArea(int screenWidth, int screenHeight, int* outX, int* outY, int* outWidth,
              int* outHeight) {
    std::vector<long> area;
    // Four numbers make a rectangle: x, y, width, height. The division drops an incomplete last
    // one, so 10 numbers count as 2 rectangles.
    const unsigned long rectangles = rootCardinals("_NET_WORKAREA", &area) / 4;
    if (rectangles == 0) {
        return;
    }
    std::vector<long> desktop;
    unsigned long index = 0;
    // A missing, negative or too large desktop number leaves the index at 0, the first rectangle.
    if (rootCardinals("_NET_CURRENT_DESKTOP", &desktop) > 0 && desktop[0] >= 0 &&
        static_cast<unsigned long>(desktop[0]) < rectangles) {
        index = static_cast<unsigned long>(desktop[0]);
    }
    const long* rectangle = &area[index * 4];
    // On a screen of 1920 by 1080 the area 0, 27, 1920, 1053 gives left 0, top 27, right 1920,
    // bottom 1080, and so the outputs 0, 27, 1920, 1053.
    const long left = std::clamp<long>(rectangle[0], 0, screenWidth);
    const long top = std::clamp<long>(rectangle[1], 0, screenHeight);
    // The width is limited before the addition, so a negative one counts as empty. Using `left` as
    // the lower bound keeps the bounds in the order std::clamp requires.
    const long right = std::clamp<long>(rectangle[0] + std::clamp<long>(rectangle[2], 0, INT_MAX),
                                        left, screenWidth);
    const long bottom = std::clamp<long>(rectangle[1] + std::clamp<long>(rectangle[3], 0, INT_MAX),
                                         top, screenHeight);
    if (right <= left || bottom <= top) {
        return;
    }
    *outX = static_cast<int>(left);
    *outY = static_cast<int>(top);
    *outWidth = static_cast<int>(right - left);
    *outHeight = static_cast<int>(bottom - top);
}

// X events

void reportModifiers(uint32_t modifiers) {
    // Called after every key event with the full set, but only a change is stored and passed on.
    if (modifiers != state.modifierMask) {
        state.modifierMask = modifiers;
        if (state.keyModifiersChangedCallback != nullptr) {
            state.keyModifiersChangedCallback(modifiers);
        }
    }
}

void keyPressed(XKeyEvent& event) {
    char character = 0;
    int charCode = 0;
    // Only one byte is taken. A key that yields no character, such as an arrow, leaves charCode at
    // 0.
    if (XLookupString(&event, &character, 1, nullptr, nullptr) > 0) {
        // Bytes above 127 become negative: 0xE9 is passed as -23.
        charCode = static_cast<signed char>(character);
    }
    unsigned keyCode = keyCodeForXKeyCode(event.keycode);
    // X reports the modifiers as they were just before the event. Pressing left Shift alone
    // arrives with an empty state, so the key's own bit is added here.
    uint32_t modifiers = modifiersForXState(event.state) | modifierBitForKey(keyCode);
    if (keyCode != 0 && state.keyDownCallback != nullptr) {
        state.keyDownCallback(charCode, keyCode, modifiers, state.nextKeyDownIsRepeat);
    }
    // Cleared even when no callback took the key, so the mark never reaches a later press.
    state.nextKeyDownIsRepeat = false;
    reportModifiers(modifiers);
}

void keyReleased(XKeyEvent& event) {
    // The keymap read below has 32 bytes, one bit for each key code from 0 to 255; a larger code
    // would index past it.
    if (event.keycode > 255) {
        return;
    }
    // An auto-repeating key sends release/press pairs while it is still held down. The pair's
    // press, already queued with the same time, tells so even when the events are read late, after
    // the key has really been let go; otherwise the keyboard's present state decides.
    bool repeatPressFollows = false;
    // XPeekEvent waits when the queue is empty, so it is called only once an event is known to be
    // there.
    if (XEventsQueued(state.display, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(state.display, &next);
        repeatPressFollows = next.type == KeyPress && next.xkey.keycode == event.keycode &&
                             next.xkey.time == event.time;
    }
    char keys[32];
    XQueryKeymap(state.display, keys);
    // Key code 38 is bit 6 of byte 4, since 38 / 8 = 4 and 38 % 8 = 6.
    if (repeatPressFollows || (keys[event.keycode / 8] & (1 << (event.keycode % 8)))) {
        // The release is swallowed: no key-up callback runs, and the press that follows is
        // delivered as a repeat.
        state.nextKeyDownIsRepeat = true;
        return;
    }
    unsigned keyCode = keyCodeForXKeyCode(event.keycode);
    // The state still contains the key being released, so its bit is removed: letting go of left
    // Shift reports no Shift.
    uint32_t modifiers = modifiersForXState(event.state) & ~modifierBitForKey(keyCode);
    if (keyCode != 0 && state.keyUpCallback != nullptr) {
        state.keyUpCallback(keyCode, modifiers);
    }
    reportModifiers(modifiers);
}

void buttonPressed(const XButtonEvent& event) {
    // X delivers wheel steps as presses of buttons 4 and 5. They go to the scroll callback only
    // and never enter buttonMask, so turning the wheel does not start a drag.
    if (event.button == Button4 || event.button == Button5) {
        if (state.scrollWheelCallback != nullptr) {
            int delta = event.button == Button4 ? -1 : 1;
            // With Shift held the step goes into the horizontal argument instead of the vertical
            // one.
            if (state.modifierMask & MODIFIER_SHIFT_BIT) {
                state.scrollWheelCallback(delta, 0);
            } else {
                state.scrollWheelCallback(0, delta);
            }
        }
        return;
    }
    // Callbacks count buttons from 0. The mask has 32 bits, so higher buttons are delivered
    // without being recorded; shifting by 32 or more would be undefined.
    unsigned button = event.button - 1;
    if (button < 32) {
        state.buttonMask |= 1u << button;
    }
    if (state.mouseDownCallback != nullptr) {
        state.mouseDownCallback(button, static_cast<float>(event.x), static_cast<float>(event.y));
    }
}

void buttonReleased(const XButtonEvent& event) {
    // Each wheel step also sends a release, which has nothing to undo.
    if (event.button == Button4 || event.button == Button5) {
        return;
    }
    unsigned button = event.button - 1;
    if (button < 32) {
        state.buttonMask &= ~(1u << button);
    }
    if (state.mouseUpCallback != nullptr) {
        state.mouseUpCallback(button, static_cast<float>(event.x), static_cast<float>(event.y));
    }
}

void pointerMoved(const XMotionEvent& event) {
    int x = event.x;
    int y = event.y;
    // Drops events without movement and the echo of a warp. In delta mode the echo would otherwise
    // be handled as a movement and cause another warp.
    if ((x == state.lastMouseX && y == state.lastMouseY) ||
        (x == state.ignoreX && y == state.ignoreY)) {
        return;
    }
    if (state.showCursorOnNextMouseMove) {
        state.showCursorOnNextMouseMove = false;
        // The movement ends only the "until the mouse moves" hiding; a cursor hidden by
        // setCursorVisible() or by delta mode stays hidden.
        if (!state.cursorHiddenByHide && !state.mouseDeltaMode) {
            defineCursorShape(state.lastUnhiddenCursor);
        }
    }
    float valueX = static_cast<float>(x);
    float valueY = static_cast<float>(y);
    // The pointer was last put at the centre, so the difference is the movement: from 400, 300 to
    // 410, 295 gives 10, -5.
    if (state.mouseDeltaMode) {
        valueX = static_cast<float>(x - state.lastMouseX);
        valueY = static_cast<float>(y - state.lastMouseY);
    }
    // Stored before the callbacks run, since one of them may call setMouseDeltaMode(), which saves
    // this position.
    state.lastMouseX = x;
    state.lastMouseY = y;
    // A real movement ends the wait for the warp's echo; otherwise a later move to that very spot
    // would be lost.
    state.ignoreX = state.ignoreY = NO_POSITION;
    if (state.buttonMask != 0) {
        if (state.mouseDraggedCallback != nullptr) {
            state.mouseDraggedCallback(state.buttonMask, valueX, valueY);
        }
    } else if (state.mouseMovedCallback != nullptr) {
        state.mouseMovedCallback(valueX, valueY);
    }
    // Read again because the callback may have switched the mode. Returning to the centre keeps
    // the pointer from stopping at the window's edge.
    if (state.mouseDeltaMode) {
        warpPointerToCentre();
    }
}

void focusLost(const XFocusChangeEvent& event) {
    // Keyboard grabs, such as a window manager's shortcuts, cause these for a moment while the
    // player has not left the window.
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab) {
        return;
    }
    state.backgrounded = true;
    if (state.backgroundedCallback != nullptr) {
        state.backgroundedCallback();
    }
}

void focusGained(const XFocusChangeEvent& event) {
    // Only a loss that was reported can be followed by a gain, so the focus event of a new window
    // does not call foregroundedCallback.
    if (!state.backgrounded || (event.mode == NotifyGrab && event.detail == NotifyPointer)) {
        return;
    }
    state.backgrounded = false;
    if (state.foregroundedCallback != nullptr) {
        state.foregroundedCallback();
    }
}

// Reports the window's present size if it differs from the last one reported. ConfigureNotify also
// comes when a window only moves, and several may be queued during a resize; the comparison
// reduces these to real changes.
void checkWindowSize() {
    int width;
    int height;
    windowSize(&width, &height);
    if (width != state.lastWidth || height != state.lastHeight) {
        // Stored before the callback, so a nested check does not report the same size again.
        state.lastWidth = width;
        state.lastHeight = height;
        if (state.resizeCallback != nullptr) {
            state.resizeCallback(width, height);
        }
        state.redisplayNeeded = true;
    }
}

void clientMessage(const XClientMessageEvent& event) {
    // The first data item tells which request this is; anything but the close request is ignored.
    if (static_cast<Atom>(event.data.l[0]) != state.deleteWindowAtom) {
        return;
    }
    // Without a confirm callback closing is allowed. quit() ends the process and does not return.
    if (state.confirmQuitCallback == nullptr || state.confirmQuitCallback()) {
        Shell::quit(0);
    }
}

// The termination signal caught, 0 while none was.
volatile sig_atomic_t caughtSignal = 0;
// The signal the process ends by once its exit handlers have run.
int endingSignal = 0;
// A close request taken from the queue by quitRequested.
bool closeRequested = false;

void catchSignal(int number) {
    // Storing a flag is all a signal handler may do here; freeing memory or calling Xlib could
    // interrupt the same work halfway. runLoopPass() acts on it.
    caughtSignal = number;
}

// Registered before every other exit handler, so it runs last of them.
void endBySignal() {
    if (endingSignal != 0) {
        // With the default action restored, the raised signal ends the process, and its parent
        // sees that it died by that signal.
        std::signal(endingSignal, SIG_DFL);
        std::raise(endingSignal);
    }
}

void handleEvent(XEvent& event) {
    switch (event.type) {
        case KeyPress:
            keyPressed(event.xkey);
            break;
        case KeyRelease:
            keyReleased(event.xkey);
            break;
        case ButtonPress:
            buttonPressed(event.xbutton);
            break;
        case ButtonRelease:
            buttonReleased(event.xbutton);
            break;
        case MotionNotify:
            pointerMoved(event.xmotion);
            break;
        case FocusOut:
            focusLost(event.xfocus);
            break;
        case FocusIn:
            focusGained(event.xfocus);
            break;
        case Expose:
            // Each exposed part sends its own event; they all lead to one draw of the whole window
            // once the queue is empty.
            state.redisplayNeeded = true;
            checkWindowSize();
            break;
        case ConfigureNotify:
            checkWindowSize();
            break;
        case ClientMessage:
            clientMessage(event.xclient);
            break;
        default:
            break;
    }
}

// Idle pass

// Fires every due timer once, in list order. The list is looked at afresh after each callback,
// which may add or cancel timers (its own included).
void fireDueTimers(double now) {
    // Identifies this pass, so a repeating timer is not fired twice in it. `now` stays fixed
    // throughout, so a timer set by a callback with a positive interval waits for a later pass.
    unsigned long pass = ++state.timerPass;
    bool fired = true;
    while (fired) {
        fired = false;
        for (size_t index = 0; index < state.timers.size(); index++) {
            ShellTimer& timer = state.timers[index];
            if (timer.firedInPass == pass || now < timer.fireTime) {
                continue;
            }
            // Copied because erasing the entry, or a callback that adds a timer, can invalidate
            // the reference.
            ShellTimer due = timer;
            // A timer with interval 0.1 due at 1.0 but reached at 1.35 moves to 1.1, 1.2, 1.3 and
            // 1.4 over four passes, firing once in each.
            if (timer.repeat) {
                // A late timer fires again on the following passes until it has caught up.
                timer.fireTime += timer.interval;
                timer.firedInPass = pass;
            } else {
                // Removed before its callback runs, so a callback that cancels its own timer
                // simply finds nothing.
                state.timers.erase(state.timers.begin() + static_cast<long>(index));
            }
            due.callback(due.id, due.context);
            fired = true;
            // The callback may have changed the list, so the index is worthless now and the search
            // starts again at the front.
            break;
        }
    }
}

bool eventPending() {
    // XPending also sends buffered requests to the server, on which idlePass() relies before it
    // sleeps.
    return state.display != nullptr && XPending(state.display) > 0;
}

// Waits on the X connection until an event arrives or the earliest timer is due, whichever comes
// first; without timers, until an event arrives. Without a display only a timer can end the wait.
void waitForEventOrTimer() {
    timeval timeout = {INT_MAX, 0};
    if (state.timers.empty()) {
        // With neither a timer nor a connection nothing could end the wait, so there is none.
        if (state.display == nullptr) {
            return;
        }
    } else {
        double firstFireTime = state.timers.front().fireTime;
        for (const ShellTimer& timer : state.timers) {
            firstFireTime = std::min(firstFireTime, timer.fireTime);
        }
        const double wait = firstFireTime - Shell::getCurrentTime();
        // Already due: go back and fire it instead of sleeping.
        if (wait <= 0.0) {
            return;
        }
        // Rounded up to the next microsecond, so the wake-up never comes before the fire time.
        const auto micros = static_cast<long long>(std::ceil(std::min(wait, 86400.0) * 1e6));
        // Split because tv_usec must stay below a million: 1.5 seconds is 1500000 microseconds,
        // giving 1 and 500000. The wait is cut to a day, and waking early merely runs one more
        // pass.
        timeout.tv_sec = static_cast<time_t>(micros / 1000000);
        timeout.tv_usec = static_cast<suseconds_t>(micros % 1000000);
    }
    fd_set readable;
    FD_ZERO(&readable);
    int count = 0;
    if (state.display != nullptr) {
        const int fd = ConnectionNumber(state.display);
        FD_SET(fd, &readable);
        // select() wants the highest descriptor plus one. Left at 0 without a display, the call is
        // a plain sleep.
        count = fd + 1;
    }
    // The result is not needed: after an event, a timeout or a signal, the next pass finds out for
    // itself what there is to do.
    select(count, &readable, nullptr, nullptr, &timeout);
}

// What a pass does when no event is queued: timers first, so a redraw they ask for happens in this
// same pass, then drawing, then the sleep.
void idlePass(bool mayBlock) {
    fireDueTimers(Shell::getCurrentTime());
    if (state.redisplayNeeded) {
        // Cleared before drawing, so a callback that calls redisplay() gets another frame instead
        // of losing the request.
        state.redisplayNeeded = false;
        // A callback that returns false has drawn nothing, and the buffers are left unswapped.
        if (state.drawCallback != nullptr && state.drawCallback()) {
            Shell::swapBuffers();
        }
    }
    // With nothing to draw and no event queued, sleep until the server sends something or the
    // next timer is due. Checking for events flushes requests still buffered, so the server has
    // everything it must answer before the wait begins.
    if (mayBlock && !state.redisplayNeeded && !eventPending()) {
        waitForEventOrTimer();
    }
}

}  // namespace

namespace Shell {

// This and the functions below each keep one callback: a new one replaces the old, and null turns
// the call off. They may be set before a window exists and stay set through closeWindow().
void drawFunc(DrawCallback callback) {
    state.drawCallback = callback;
}
void resizeFunc(ResizeCallback callback) {
    state.resizeCallback = callback;
}
void keyDownFunc(KeyDownCallback callback) {
    state.keyDownCallback = callback;
}
void keyUpFunc(KeyUpCallback callback) {
    state.keyUpCallback = callback;
}
void keyModifiersChangedFunc(KeyModifiersChangedCallback callback) {
    state.keyModifiersChangedCallback = callback;
}
void mouseDownFunc(MouseButtonCallback callback) {
    state.mouseDownCallback = callback;
}
void mouseUpFunc(MouseButtonCallback callback) {
    state.mouseUpCallback = callback;
}
void mouseMovedFunc(MouseMovedCallback callback) {
    state.mouseMovedCallback = callback;
}
void mouseDraggedFunc(MouseDraggedCallback callback) {
    state.mouseDraggedCallback = callback;
}
void scrollWheelFunc(ScrollWheelCallback callback) {
    state.scrollWheelCallback = callback;
}
void backgroundedFunc(NotifyCallback callback) {
    state.backgroundedCallback = callback;
}
void foregroundedFunc(NotifyCallback callback) {
    state.foregroundedCallback = callback;
}
void confirmQuitFunc(ConfirmQuitCallback callback) {
    state.confirmQuitCallback = callback;
}

bool openDisplay() {
    state.display = XOpenDisplay(nullptr);
    if (state.display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        // An unset DISPLAY and one that cannot be reached need different help from the user, so
        // each has its own message.
        if (name == nullptr || name[0] == '\0') {
            fprintf(stderr,
                    "Error: No X display: DISPLAY is not set; start the game from a desktop "
                    "session, or set DISPLAY to a running X server (for example DISPLAY=:0)\n");
        } else {
            fprintf(stderr,
                    "Error: Couldn't open the X display \"%s\" named by DISPLAY; check that its X "
                    "server is running and that this user may connect to it (XAUTHORITY)\n",
                    name);
        }
        return false;
    }
    state.screen = DefaultScreen(state.display);
    state.rootWindow = RootWindow(state.display, state.screen);
    return true;
}

// Tells a hardware renderer from a software one. An empty result means that it cannot be found
// out, which callers must not take for "not accelerated".
std::optional<bool> rendererIsAccelerated() {
    if (state.display == nullptr) {
        return std::nullopt;
    }
    const char* extensions = glXQueryExtensionsString(state.display, state.screen);
    if (extensions == nullptr || strstr(extensions, "GLX_MESA_query_renderer") == nullptr) {
        return std::nullopt;
    }
    auto queryRenderer = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
    unsigned int accelerated = 0;
    if (queryRenderer == nullptr || !queryRenderer(state.display, state.screen, 0,
                                                   GLX_RENDERER_ACCELERATED_MESA, &accelerated)) {
        return std::nullopt;
    }
    return accelerated != 0;
}

// Needs the display from openDisplay(). On success the window is mapped and its GL context is
// current; false means that no suitable visual was found and no window was made.
bool createWindow(const GLXShellConfiguration& requested) {
    GLXShellConfiguration configuration = requested;
    int attributes[9];
    getGLXAttributes(attributes, configuration);
    XVisualInfo* visual = glXChooseVisual(state.display, 0, attributes);
    // A multisampled format is a wish, not a need: it is dropped and the choice made once more
    // before giving up.
    if (visual == nullptr && configuration.multisample) {
        fprintf(stderr,
                "Requested pixel format unavailable; trying fallback non-multisampled format\n");
        configuration.multisample = false;
        getGLXAttributes(attributes, configuration);
        visual = glXChooseVisual(state.display, 0, attributes);
    }
    if (visual == nullptr) {
        fprintf(stderr, "Requested pixel format unavailable\n");
        return false;
    }

    int sampleBuffers = 0;
    // Asks the visual that was chosen rather than the request, which may have been met
    // differently. glXGetConfig returns 0 on success.
    state.multisampled =
        glXGetConfig(state.display, visual, GLX_SAMPLE_BUFFERS, &sampleBuffers) == 0 &&
        sampleBuffers > 0;

    XSetWindowAttributes windowAttributes = {};
    // The server then paints no background of its own, which would flash between frames when the
    // window is resized.
    windowAttributes.background_pixmap = None;
    // Border and colormap must be given explicitly: if the chosen visual or depth differs from the
    // root window's, the inherited values make XCreateWindow fail with BadMatch.
    windowAttributes.border_pixel = 0;
    windowAttributes.colormap =
        XCreateColormap(state.display, state.rootWindow, visual->visual, AllocNone);
    // Only these kinds of events arrive; a new case in handleEvent() may need its mask added here.
    windowAttributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                  ButtonReleaseMask | PointerMotionMask | ButtonMotionMask |
                                  ExposureMask | StructureNotifyMask | FocusChangeMask;
    state.window = XCreateWindow(
        state.display, state.rootWindow, configuration.windowX, configuration.windowY,
        static_cast<unsigned>(configuration.windowWidth),
        static_cast<unsigned>(configuration.windowHeight), 0, visual->depth, InputOutput,
        visual->visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &windowAttributes);

    // Announces that the program handles closing itself. Otherwise the window manager would cut
    // the connection, and no confirmation or clean end could happen.
    state.deleteWindowAtom = XInternAtom(state.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(state.display, state.window, &state.deleteWindowAtom, 1);
    XStoreName(state.display, state.window, configuration.windowTitle.c_str());
    // Desktops match the window to its menu entry (StartupWMClass) by this class.
    std::string windowInstance = configuration.windowInstance;
    // Copies, since XClassHint takes pointers to non-const characters.
    std::string windowClass = configuration.windowClass;
    XClassHint classHint = {windowInstance.data(), windowClass.data()};
    XSetClassHint(state.display, state.window, &classHint);
    // Which process and machine the window belongs to, for window managers that offer to end a
    // program that stopped answering.
    const long pid = static_cast<long>(getpid());
    // Xlib expects format-32 data as longs, so the process number is passed as a long and not as
    // an int.
    XChangeProperty(state.display, state.window, XInternAtom(state.display, "_NET_WM_PID", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                    1);
    char host[256] = {};
    // The last byte is held back because a name that is cut short may come without its terminating
    // zero.
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine;
        char* hostName = host;
        if (XStringListToTextProperty(&hostName, 1, &machine) != 0) {
            XSetWMClientMachine(state.display, state.window, &machine);
            XFree(machine.value);
        }
    }
    XMapWindow(state.display, state.window);
    // Repeats the position after mapping, since a window manager may have placed the new window
    // elsewhere.
    XMoveWindow(state.display, state.window, configuration.windowX, configuration.windowY);

    state.context = glXCreateContext(state.display, visual, nullptr, True);
    XFree(visual);
    // Must come before the swap interval is set, which works on the current drawable and context.
    glXMakeCurrent(state.display, state.window, state.context);
    GLGraphics::keepDriversLoaded();
    applySwapInterval(state.vsyncWindow);
    return true;
}

// Releases the context, the window and the connection in that order, as each depends on the next.
// Does nothing when no display is open, so it can be called again.
void closeWindow() {
    if (state.display == nullptr) {
        return;
    }
    if (state.context != nullptr) {
        // A context that is still current is not destroyed until it is released, so it is released
        // first.
        glXMakeCurrent(state.display, None, nullptr);
        glXDestroyContext(state.display, state.context);
    }
    if (state.window != 0) {
        XDestroyWindow(state.display, state.window);
    }
    XCloseDisplay(state.display);
    // The next window starts from a clean slate; callbacks and timers stay registered.
    ShellState fresh;
    // Cursors and atoms belonged to the closed connection, so their cached values must not be
    // carried over. Whatever is not copied here, the vsync choices included, returns to its
    // default.
    fresh.drawCallback = state.drawCallback;
    fresh.resizeCallback = state.resizeCallback;
    fresh.keyDownCallback = state.keyDownCallback;
    fresh.keyUpCallback = state.keyUpCallback;
    fresh.keyModifiersChangedCallback = state.keyModifiersChangedCallback;
    fresh.mouseDownCallback = state.mouseDownCallback;
    fresh.mouseUpCallback = state.mouseUpCallback;
    fresh.mouseMovedCallback = state.mouseMovedCallback;
    fresh.mouseDraggedCallback = state.mouseDraggedCallback;
    fresh.scrollWheelCallback = state.scrollWheelCallback;
    fresh.backgroundedCallback = state.backgroundedCallback;
    fresh.foregroundedCallback = state.foregroundedCallback;
    fresh.confirmQuitCallback = state.confirmQuitCallback;
    fresh.timers = std::move(state.timers);
    // The counters go on, so a new timer does not get the number of a surviving one, and
    // firedInPass keeps its meaning.
    fresh.nextTimerID = state.nextTimerID;
    fresh.timerPass = state.timerPass;
    state = std::move(fresh);
}

void mainLoop() {
    // Has no exit of its own; the process ends inside quit().
    for (;;) {
        runLoopPass(true);
    }
}

// Holds the function to run before quitting. As a local static it is built on first use, and the
// reference lets quit() take it out.
static std::function<void()>& beforeQuit() {
    static std::function<void()> finish;
    return finish;
}

void catchTerminationSignals() {
    // Exit handlers run in reverse order of registration, so this function has to be called before
    // anything else registers one.
    std::atexit(endBySignal);
    struct sigaction action {};
    action.sa_handler = catchSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the loop's wait returns at once and the loop sees the signal.
    action.sa_flags = 0;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(number, &action, nullptr);
    }
}

// Lets code that is busy outside the loop ask whether to stop, without handling other events.
// Returns the signal's number, 0 for a close request, or nothing.
std::optional<int> quitRequested() {
    if (caughtSignal != 0) {
        return static_cast<int>(caughtSignal);
    }
    if (!closeRequested && state.display != nullptr && state.window != 0) {
        // Other client messages go back into the queue as they came.
        std::vector<XEvent> others;
        XEvent event;
        // Takes matching events out of the queue without waiting for any.
        while (XCheckTypedWindowEvent(state.display, state.window, ClientMessage, &event)) {
            if (static_cast<Atom>(event.xclient.data.l[0]) == state.deleteWindowAtom) {
                // The event is gone from the queue now, so the flag has to carry the request to
                // later calls and to runLoopPass().
                closeRequested = true;
                break;
            }
            others.push_back(event);
        }
        // Each event is put back at the head of the queue, so going backwards restores the order:
        // A and B are returned as B, then A, leaving A in front.
        for (auto other = others.rbegin(); other != others.rend(); ++other) {
            XPutBackEvent(state.display, &*other);
        }
    }
    if (closeRequested) {
        return 0;
    }
    return std::nullopt;
}

void setBeforeQuit(std::function<void()> finish) {
    beforeQuit() = std::move(finish);
}

void quit(int status, int signal) {
    // Once: what it finishes may itself end by quitting.
    if (std::function<void()> finish = std::move(beforeQuit())) {
        // A moved-from std::function has no guaranteed content. Emptying it ensures that a nested
        // quit() finds nothing to run and goes on to the exit.
        beforeQuit() = nullptr;
        finish();
    }
    closeWindow();
    // Buffered output must be written now, as ending by a signal may skip what exit would flush.
    std::fflush(nullptr);
    if (signal != 0) {
        // Read by endBySignal(), which std::exit runs last. The status is the shell convention for
        // the same ending, 130 for signal 2, and counts only if the raised signal does not end the
        // process.
        endingSignal = signal;
        std::exit(128 + signal);
    }
    std::exit(status);
}

// One step of the loop: a pending end first, then a single event, and the idle work only when the
// queue is empty. Timers and drawing therefore wait until all queued input is handled.
void runLoopPass(bool mayBlock) {
    if (caughtSignal != 0) {
        quit(0, caughtSignal);
    }
    // A close request already taken by quitRequested() ends the program here without asking
    // confirmQuitCallback.
    if (closeRequested) {
        quit(0);
    }
    if (eventPending()) {
        XEvent event;
        XNextEvent(state.display, &event);
        handleEvent(event);
        return;
    }
    idlePass(mayBlock);
}

void swapBuffers() {
    if (state.display != nullptr && state.window != 0) {
        glXSwapBuffers(state.display, state.window);
    }
}

void redisplay() {
    state.redisplayNeeded = true;
}

// The first call is due one interval from now. Numbers start at 0, so 0 is a valid timer and
// cannot stand for "none".
unsigned setTimer(double interval, bool repeat, TimerCallback callback, void* context) {
    unsigned id = state.nextTimerID++;
    state.timers.push_back(
        {interval, getCurrentTime() + interval, repeat, id, callback, context, 0});
    return id;
}

void cancelTimer(unsigned timerID) {
    // An unknown number, such as that of a one-shot timer that has fired, is ignored.
    for (auto timer = state.timers.begin(); timer != state.timers.end(); ++timer) {
        if (timer->id == timerID) {
            state.timers.erase(timer);
            return;
        }
    }
}

bool enterFullScreen(unsigned) {
    if (state.inFullScreenMode) {
        return true;
    }
    // The mode is recorded once the request is sent; the new size arrives later as a
    // ConfigureNotify event and reaches the game through checkWindowSize().
    if (state.window == 0 || !sendFullScreenToggle()) {
        return false;
    }
    applySwapInterval(state.vsyncFullscreen);
    state.inFullScreenMode = true;
    return true;
}

void exitFullScreen() {
    if (!state.inFullScreenMode || !sendFullScreenToggle()) {
        return;
    }
    state.inFullScreenMode = false;
    applySwapInterval(state.vsyncWindow);
}

bool windowIsMultisampled() {
    return state.multisampled;
}

bool isFullScreen() {
    return state.inFullScreenMode;
}

void setVSync(bool sync, bool fullscreen) {
    if (fullscreen) {
        state.vsyncFullscreen = sync;
    } else {
        state.vsyncWindow = sync;
    }
    // The choice is applied at once only if it concerns the present mode and a context exists.
    // Otherwise it waits for createWindow() or the next change of mode.
    if (fullscreen == state.inFullScreenMode && state.context != nullptr) {
        applySwapInterval(sync);
    }
}

void setCursor(unsigned cursor) {
    // Remembered even when the shape cannot be shown now, so it appears once the cursor is visible
    // again.
    state.lastUnhiddenCursor = cursor;
    if (state.cursorHiddenByHide || state.mouseDeltaMode || cursor >= state.cursors.size()) {
        return;
    }
    defineCursorShape(cursor);
}

// Hiding does not nest: one call with true undoes any number with false. During delta mode only
// the flag changes and the cursor stays hidden.
void setCursorVisible(bool visible) {
    if (!visible && !state.cursorHiddenByHide) {
        state.cursorHiddenByHide = true;
        defineEmptyCursor();
    } else if (visible && state.cursorHiddenByHide) {
        state.cursorHiddenByHide = false;
        if (!state.mouseDeltaMode) {
            defineCursorShape(state.lastUnhiddenCursor);
        }
    }
}

void hideCursorUntilMouseMoves() {
    if (state.cursorHiddenByHide) {
        return;
    }
    state.showCursorOnNextMouseMove = true;
    defineEmptyCursor();
}

void setMouseDeltaMode(bool deltaMode) {
    if (deltaMode == state.mouseDeltaMode || state.window == 0) {
        return;
    }
    if (deltaMode) {
        // Saved before the warp, which overwrites lastMouseX and lastMouseY.
        state.restoreMouseX = state.lastMouseX;
        state.restoreMouseY = state.lastMouseY;
        warpPointerToCentre();
        defineEmptyCursor();
        state.mouseDeltaMode = true;
    } else {
        // The warp also sets the last position, so absolute positions go on from where the player
        // left off.
        warpPointerTo(state.restoreMouseX, state.restoreMouseY);
        state.mouseDeltaMode = false;
        defineCursorShape(state.lastUnhiddenCursor);
    }
}

unsigned getDisplayCount() {
    return state.display != nullptr ? static_cast<unsigned>(ScreenCount(state.display)) : 0;
}

unsigned getDisplayIndexFromWindow() {
    return 0;
}

// Gives the size of the whole X screen with its origin at 0, 0, or a size of 0 without a display.
// Each output may be null if it is not wanted.
void getDisplayBounds(unsigned, int* outX, int* outY, int* outWidth, int* outHeight) {
    if (outX != nullptr) {
        *outX = 0;
    }
    if (outY != nullptr) {
        *outY = 0;
    }
    int width = 0;
    int height = 0;
    if (state.display != nullptr) {
        width = DisplayWidth(state.display, state.screen);
        height = DisplayHeight(state.display, state.screen);
    }
    if (outWidth != nullptr) {
        *outWidth = width;
    }
    if (outHeight != nullptr) {
        *outHeight = height;
    }
}

void getSafeWindowRect(unsigned displayIndex, int* outX, int* outY, int* outWidth, int* outHeight) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The whole screen is the starting value, which workArea() replaces only when the window
    // manager names a usable area.
    getDisplayBounds(displayIndex, &x, &y, &width, &height);
    if (state.display != nullptr) {
        workArea(width, height, &x, &y, &width, &height);
    }
    if (outX != nullptr) {
        *outX = x;
    }
    if (outY != nullptr) {
        *outY = y;
    }
    if (outWidth != nullptr) {
        *outWidth = width;
    }
    if (outHeight != nullptr) {
        *outHeight = height;
    }
}

// Seconds since an arbitrary start, useful only for differences. The monotonic clock does not jump
// when the system time is set, so timers keep their pace.
double getCurrentTime() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const char* getResourcePath() {
    // The pointer is good until setResourcePath() changes the string.
    return resourcePath.c_str();
}

void setResourcePath(const std::string& path) {
    resourcePath = path;
}

const char* getSupportPath(const char* folderName) {
    // Shared by all calls: the next one overwrites the result, so callers that keep it must copy
    // it.
    static char path[4096];
    const std::optional<std::string> base = userConfigFolder();
    if (!base) {
        return nullptr;
    }
    if (folderName != nullptr) {
        snprintf(path, sizeof(path), "%s/%s", base->c_str(), folderName);
    } else {
        snprintf(path, sizeof(path), "%s", base->c_str());
    }
    createPrivateFolder(path);
    return path;
}

void setWindowIcon(const std::vector<Icon>& icons) {
    if (state.display == nullptr || state.window == 0) {
        return;
    }
    // Width, height, then the pixels, each in a "long" as format-32 properties are passed.
    std::vector<unsigned long> data;
    for (const Icon& icon : icons) {
        // An icon with no area or with a pixel count that does not match its size is left out,
        // since a reader of the property finds the next icon by width times height.
        if (icon.width == 0 || icon.height == 0 ||
            icon.argb.size() != static_cast<size_t>(icon.width) * icon.height) {
            continue;
        }
        data.push_back(icon.width);
        data.push_back(icon.height);
        // Widens each 32-bit pixel to a long. An icon of 16 by 16 takes 2 + 256 = 258 items.
        data.insert(data.end(), icon.argb.begin(), icon.argb.end());
    }
    // With no usable icon the window keeps the one it has.
    if (data.empty()) {
        return;
    }
    XChangeProperty(state.display, state.window, XInternAtom(state.display, "_NET_WM_ICON", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    XFlush(state.display);
}

_XDisplay* xDisplay() {
    return state.display;
}
unsigned long xWindow() {
    return state.window;
}

}  // namespace Shell
