/*
 * Turns window, keyboard, mouse and gamepad callbacks into named events. A handler packs its
 * arguments into a struct on its own stack, or lets a small helper do so, and passes the address
 * to dispatch, which sends it through the screen manager. Gamepad input takes one step more:
 * startGamepads registers lambdas that forward to the gamepad handlers, and a repeating timer then
 * polls the driver.
 */
#include "shell/Target.h"

#include <GL/gl.h>

#include "framework/Atom.h"
#include "framework/ScreenManager.h"
#include "shell/Gamepad.h"
#include "shell/Shell.h"

namespace {

constexpr unsigned KEY_RETURN = 40;

// Turns the name into an atom and hands the data on as an untyped pointer, so a listener must cast
// it to the type that belongs to that event name. With no manager the result is false, the event
// is lost and nothing is queued for later.
bool dispatch(const char* eventName, void* eventData = nullptr) {
    if (Target::screenManager == nullptr) {
        return false;
    }
    return Target::screenManager->eventDispatcher.dispatchEvent(Atom::fromString(eventName),
                                                                eventData);
}

// The struct dies when this returns, so a listener that needs the values later must copy them, not
// keep the pointer.
bool dispatchMouse(const char* eventName, unsigned button, float x, float y) {
    MouseEventData data;
    data.button = button;
    data.x = x;
    data.y = y;
    return dispatch(eventName, &data);
}

bool dispatchButton(const char* eventName, GamepadDevice* device, unsigned buttonID, bool down,
                    double timestamp) {
    GamepadButtonEventData data;
    data.device = device;
    data.buttonID = buttonID;
    data.down = down;
    data.timestamp = timestamp;
    return dispatch(eventName, &data);
}

}  // namespace

namespace Target {

unsigned startGamepads(GamepadDeviceAccess* access) {
    // The callbacks come first: the pads plugged in already attach during init.
    Gamepad::deviceAttachFunc(
        [](GamepadDevice* device, void*) { gamepadAttached(device, nullptr); }, nullptr);
    Gamepad::deviceRemoveFunc([](GamepadDevice* device, void*) { gamepadRemoved(device, nullptr); },
                              nullptr);
    Gamepad::buttonDownFunc([](GamepadDevice* device, unsigned buttonID, double timestamp,
                               void*) { gamepadButtonDown(device, buttonID, timestamp, nullptr); },
                            nullptr);
    Gamepad::buttonUpFunc([](GamepadDevice* device, unsigned buttonID, double timestamp,
                             void*) { gamepadButtonUp(device, buttonID, timestamp, nullptr); },
                          nullptr);
    Gamepad::axisMoveFunc(
        [](GamepadDevice* device, unsigned axisID, float value, float lastValue, double timestamp,
           void*) { gamepadAxisMoved(device, axisID, value, lastValue, timestamp, nullptr); },
        nullptr);
    Gamepad::init(access);
    // One tick is about 16.7 ms, so a button change can wait that long before it becomes an event.
    return Shell::setTimer(1.0 / 60.0, true, gamepadEventTimer, nullptr);
}

// Returns true even when the dispatch yields false or there is no manager.
bool draw() {
    dispatch("draw");
    return true;
}

bool resized(int width, int height) {
    // Size and viewport are set before the dispatch, so listeners already see the new values, and
    // they are set even when no manager exists yet. glViewport needs a current GL context.
    g_windowWidth = width;
    g_windowHeight = height;
    glViewport(0, 0, width, height);
    return dispatch("resized");
}

bool keyDown(int charCode, unsigned keyCode, unsigned modifiers, bool isRepeat) {
    // The mask test lets the shortcut work with further modifiers held, such as Shift with Alt.
    // This press never becomes "key_down", though keyUp still sends its "key_up".
    if (keyCode == KEY_RETURN && (modifiers & MODIFIER_ALT_BIT)) {
        if (Shell::isFullScreen()) {
            Shell::exitFullScreen();
        } else {
            Shell::enterFullScreen(Shell::getDisplayIndexFromWindow());
        }
        // The state is asked for again after the switch, so the event names the mode the shell now
        // reports, not the one requested.
        return dispatch(Shell::isFullScreen() ? "fullscreened" : "windowed");
    }
    KeyEventData data;
    data.charCode = charCode;
    data.keyCode = keyCode;
    data.modifiers = modifiers;
    data.isRepeat = isRepeat;
    return dispatch("key_down", &data);
}

bool keyUp(unsigned keyCode, unsigned modifiers) {
    // Fields left unset here keep the defaults of KeyEventData; without those initializers
    // listeners would read indeterminate values.
    KeyEventData data;
    data.keyCode = keyCode;
    data.modifiers = modifiers;
    return dispatch("key_up", &data);
}

bool keyModifiersChanged(unsigned modifiers) {
    KeyEventData data;
    data.modifiers = modifiers;
    return dispatch("key_modifiers_changed", &data);
}

bool mouseDown(unsigned button, float x, float y) {
    return dispatchMouse("mouse_down", button, x, y);
}

bool mouseUp(unsigned button, float x, float y) {
    return dispatchMouse("mouse_up", button, x, y);
}

bool mouseMoved(float x, float y) {
    // The 0 is a filler: "mouse_down" uses the same value for the left button, so listeners must
    // go by the event name.
    return dispatchMouse("mouse_moved", 0, x, y);
}

bool mouseDragged(unsigned buttonMask, float x, float y) {
    return dispatchMouse("mouse_dragged", buttonMask, x, y);
}

bool backgrounded() {
    return dispatch("backgrounded");
}

bool foregrounded() {
    return dispatch("foregrounded");
}

bool gamepadAttached(GamepadDevice* device, void*) {
    // The device pointer itself is the event data here, unlike the button and axis events, which
    // wrap it in a struct.
    return dispatch("gamepad_attach", device);
}

bool gamepadRemoved(GamepadDevice* device, void*) {
    return dispatch("gamepad_detach", device);
}

bool gamepadButtonDown(GamepadDevice* device, unsigned buttonID, double timestamp, void*) {
    return dispatchButton("gamepad_button_down", device, buttonID, true, timestamp);
}

bool gamepadButtonUp(GamepadDevice* device, unsigned buttonID, double timestamp, void*) {
    return dispatchButton("gamepad_button_up", device, buttonID, false, timestamp);
}

bool gamepadAxisMoved(GamepadDevice* device, unsigned axisID, float value, float lastValue,
                      double timestamp, void*) {
    GamepadAxisEventData data;
    data.device = device;
    data.axisID = axisID;
    data.value = value;
    data.lastValue = lastValue;
    data.timestamp = timestamp;
    return dispatch("gamepad_axis_move", &data);
}

void gamepadEventTimer(unsigned, void*) {
    Gamepad::detectDevices();
    Gamepad::processEvents();
}

}  // namespace Target
