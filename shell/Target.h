#pragma once

#include <cstdint>

class GamepadDeviceAccess;
class ScreenManager;
struct GamepadDevice;

// Data of "key_down", "key_up" and "key_modifiers_changed". Only "key_down" carries a character
// and a repeat flag (they are 0 and false in the others); "key_modifiers_changed" carries only
// the modifiers.
struct KeyEventData {
    int32_t charCode = 0;
    uint32_t keyCode = 0;
    uint32_t modifiers = 0;
    bool isRepeat = false;
};

// Data of "mouse_down" and "mouse_up" (button number: 0 left, 1 middle, 2 right),
// "mouse_dragged" (mask of the held buttons) and "mouse_moved" (button 0). Window pixels from
// the top left.
struct MouseEventData {
    uint32_t button = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// Data of "gamepad_button_down" and "gamepad_button_up".
struct GamepadButtonEventData {
    GamepadDevice* device = nullptr;
    uint32_t buttonID = 0;
    bool down = false;
    double timestamp = 0.0;
};

// Data of "gamepad_axis_move".
struct GamepadAxisEventData {
    GamepadDevice* device = nullptr;
    uint32_t axisID = 0;
    float value = 0.0f;
    float lastValue = 0.0f;
    double timestamp = 0.0;
};

// The game's side of the shell: every shell and gamepad callback becomes an atom-named event
// dispatched through the screen manager's dispatcher, where the current screen listens. Event
// data lives only for the dispatch. Everything here runs on the main thread.
namespace Target {

// Command-line settings, read by GLXTarget::parseCommandLine. The texts point into the argument
// vector.
inline const char* recordInputToFile = nullptr;
inline const char* playInputFromFile = nullptr;
inline float speed = 1.0f;
inline bool debugMode = false;
inline bool skipFrames = false;
inline const char* exportPlaybackToDirectory = nullptr;

// The manager every event goes through; set by start-up. Events are dropped while it is null.
inline ScreenManager* screenManager = nullptr;

// Where start-up finds gamepads: null for the system's input devices. A test harness of the
// whole game sets its own before init.
inline GamepadDeviceAccess* gamepadDeviceAccess = nullptr;

// Starts the gamepad driver (through `access`, or the system's input devices when null), routes
// its callbacks to the gamepad events below and polls it from a repeating 1/60 s shell timer,
// whose id is returned. Pads plugged in already attach ("gamepad_attach") during the call.
unsigned startGamepads(GamepadDeviceAccess* access = nullptr);

// Shell callbacks. Each returns the result of its dispatch.
bool draw();
bool resized(int width, int height);
bool keyDown(int charCode, unsigned keyCode, unsigned modifiers, bool isRepeat);
bool keyUp(unsigned keyCode, unsigned modifiers);
bool keyModifiersChanged(unsigned modifiers);
bool mouseDown(unsigned button, float x, float y);
bool mouseUp(unsigned button, float x, float y);
bool mouseMoved(float x, float y);
bool mouseDragged(unsigned buttonMask, float x, float y);
bool backgrounded();
bool foregrounded();

// Gamepad driver callbacks (their context is not used).
bool gamepadAttached(GamepadDevice* device, void* context);
bool gamepadRemoved(GamepadDevice* device, void* context);
bool gamepadButtonDown(GamepadDevice* device, unsigned buttonID, double timestamp, void* context);
bool gamepadButtonUp(GamepadDevice* device, unsigned buttonID, double timestamp, void* context);
bool gamepadAxisMoved(GamepadDevice* device, unsigned axisID, float value, float lastValue,
                      double timestamp, void* context);
// Polls the gamepad driver: new devices, then the queued changes.
void gamepadEventTimer(unsigned timerID, void* context);

}  // namespace Target
