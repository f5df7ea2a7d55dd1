/*
 * Turns window, keyboard and gamepad events into actions on the input controller while a game is
 * on screen. Handlers that can end the game pass the input on first and call leaveIfEnded_ last,
 * so nothing touches simulation_ after it. With the game paused, keys take a separate path and
 * clicks choose menu items. signBindings_ follows whether the keyboard or a pad was used last.
 */
#include "game/screens/GameplayInput.h"

#include <utility>

#include "framework/EventDispatcher.h"
#include "game/model/GameplaySimulation.h"
#include "input/InputController.h"
#include "shell/GamepadDevice.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

constexpr uint32_t KEY_RETURN = 40;
constexpr uint32_t KEY_ESCAPE = 41;

// The "y" of a click as -1 at the bottom edge of the window and 1 at the top.
float clickHeight(const MouseEventData& mouse) {
    const float height = static_cast<float>(g_windowHeight);
    // "y" grows down the window: at a height of 800, a click at 440 gives 360 / 800 * 2 - 1 =
    // -0.1.
    return (height - mouse.y) / height * 2.0f - 1.0f;
}

}  // namespace

// The controller is held by reference and must outlive this object. Both callbacks are called
// without a test for being empty, so both must be set.
GameplayInput::GameplayInput(InputController& controller, std::function<bool()> leaveIfEnded,
                             std::function<void()> woken)
    : controller_(controller), leaveIfEnded_(std::move(leaveIfEnded)), woken_(std::move(woken)) {}

// The same registrations serve for both values of `listening`. Each handler casts its event data
// unchecked, so an event name must stay paired with the handler that expects its struct.
void GameplayInput::listen(EventDispatcher& dispatcher, bool listening) {
    dispatcher.setRegistered<&GameplayInput::mouseDown>(Atom::fromString("mouse_down"), this,
                                                        listening);
    dispatcher.setRegistered<&GameplayInput::ignoreMouse>(Atom::fromString("mouse_dragged"), this,
                                                          listening);
    dispatcher.setRegistered<&GameplayInput::ignoreMouse>(Atom::fromString("mouse_up"), this,
                                                          listening);
    dispatcher.setRegistered<&GameplayInput::keyDown>(Atom::fromString("key_down"), this,
                                                      listening);
    dispatcher.setRegistered<&GameplayInput::keyUp>(Atom::fromString("key_up"), this, listening);
    dispatcher.setRegistered<&GameplayInput::keyModifiersChanged>(
        Atom::fromString("key_modifiers_changed"), this, listening);
    dispatcher.setRegistered<&GameplayInput::gamepadButtonDown>(
        Atom::fromString("gamepad_button_down"), this, listening);
    dispatcher.setRegistered<&GameplayInput::gamepadButtonUp>(Atom::fromString("gamepad_button_up"),
                                                              this, listening);
    dispatcher.setRegistered<&GameplayInput::gamepadAxisMoved>(
        Atom::fromString("gamepad_axis_move"), this, listening);
}

bool GameplayInput::mouseDown(Atom, void* eventData) {
    const MouseEventData& mouse = *static_cast<const MouseEventData*>(eventData);
    if (simulation_ == nullptr) {
        return leaveIfEnded_();
    }
    if (!simulation_->paused() || mouse.button != 0) {
        return false;
    }
    const float y = clickHeight(mouse);
    // The bands share the edge -0.0625, which belongs to the lower one. In a window 800 high they
    // run from 375 to just above 425, and from 425 to just above 475. The horizontal position is
    // not looked at, and a click outside both bands presses nothing but still counts as handled.
    if (y > -0.0625f && y <= 0.0625f) {
        pressAction("pause");
    } else if (y > -0.1875f && y <= -0.0625f) {
        // As choosePauseItem(1) would: "End game" selected, then chosen (it asks first).
        if (*simulation_->pauseSelection() != 1) {
            pressAction("down");
        }
        pressAction("attack");
    }
    leaveIfEnded_();
    return true;
}

// Releasing at once keeps the action from staying held, as no key or button release will follow
// for it.
void GameplayInput::pressAction(const char* name) {
    const Atom action = Atom::fromString(name);
    controller_.triggerAction(action);
    controller_.releaseAction(action);
}

bool GameplayInput::ignoreMouse(Atom, void*) {
    return false;
}

bool GameplayInput::keyDown(Atom, void* eventData) {
    const KeyEventData& key = *static_cast<const KeyEventData*>(eventData);
    // Set before the early return, so a key counts as the last input even without a simulation.
    // The pad's IDs stay as they were.
    signBindings_.padUsedLast = false;
    if (simulation_ == nullptr) {
        return leaveIfEnded_();
    }
    bool handled;
    // The path is chosen before the key is delivered: a key that opens the pause menu is not also
    // handed to that menu.
    if (simulation_->paused()) {
        handled = pauseMenuKeyDown(key.keyCode, key.isRepeat);
    } else {
        handled = controller_.keyDown(key.keyCode);
        // A bound key wakes the game, unless it just opened the pause menu.
        if (handled && !simulation_->paused()) {
            woken_();
        }
        if (key.keyCode == KEY_ESCAPE) {
            pressAction("pause");
            handled = true;
        }
    }
    leaveIfEnded_();
    return handled;
}

// Return and Escape work here whatever the bindings say, since they are caught before the
// controller sees them; other keys go through their bindings.
bool GameplayInput::pauseMenuKeyDown(uint32_t keyCode, bool isRepeat) {
    if (keyCode == KEY_RETURN) {
        // A held Return chooses once: its repeats must not confirm "End game".
        if (!isRepeat) {
            pressAction("attack");
        }
        return true;
    }
    if (keyCode == KEY_ESCAPE) {
        pressAction("pause");
        return true;
    }
    return controller_.keyDown(keyCode);
}

// Releases go to the controller whether or not the game is paused, so a key held down when the
// menu opens can still be let go.
bool GameplayInput::keyUp(Atom, void* eventData) {
    const KeyEventData& key = *static_cast<const KeyEventData*>(eventData);
    return controller_.keyUp(key.keyCode);
}

bool GameplayInput::keyModifiersChanged(Atom, void* eventData) {
    const KeyEventData& key = *static_cast<const KeyEventData*>(eventData);
    controller_.keyModifiersChanged(key.modifiers);
    return true;
}

bool GameplayInput::gamepadButtonDown(Atom, void* eventData) {
    const GamepadButtonEventData& button = *static_cast<const GamepadButtonEventData*>(eventData);
    signBindings_ = {true, button.device->vendorID, button.device->productID};
    const bool handled = controller_.gamepadButtonDown(button.device->vendorID,
                                                       button.device->productID, button.buttonID);
    leaveIfEnded_();
    return handled;
}

bool GameplayInput::gamepadButtonUp(Atom, void* eventData) {
    const GamepadButtonEventData& button = *static_cast<const GamepadButtonEventData*>(eventData);
    return controller_.gamepadButtonUp(button.device->vendorID, button.device->productID,
                                       button.buttonID);
}

bool GameplayInput::gamepadAxisMoved(Atom, void* eventData) {
    const GamepadAxisEventData& axis = *static_cast<const GamepadAxisEventData*>(eventData);
    // Smaller movements do not make the pad the last used device: 0.3 leaves signBindings_ alone,
    // 0.5 changes it. The controller gets the movement either way.
    if (axis.value >= 0.5f || axis.value <= -0.5f) {
        signBindings_ = {true, axis.device->vendorID, axis.device->productID};
    }
    const bool handled = controller_.gamepadAxisMoved(axis.device->vendorID, axis.device->productID,
                                                      axis.axisID, axis.value, axis.lastValue);
    leaveIfEnded_();
    return handled;
}
