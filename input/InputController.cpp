/*
 * Matches raw input against the bindings of the input map and turns the matches into changes of
 * one triggered flag per action. Keys, buttons, modifiers and axes all end in triggerAction or
 * releaseAction, the two places that dispatch events, so a subclass can override these to catch
 * input from all four. The flag is not a count: with two keys bound to one action, letting go of
 * either releases it. Handlers run in the middle of a walk over the bindings and may edit the map,
 * so the loops go by index and copy each binding before using it.
 */
#include "input/InputController.h"

InputController::InputController(InputMap* inputMap, std::initializer_list<const char*> actionNames)
    : inputMap(inputMap) {
    for (const char* name : actionNames) {
        actions.push_back({Atom::fromString(name), false});
    }
}

InputController::InputController(InputMap* inputMap, const std::vector<std::string>& actionNames)
    : inputMap(inputMap) {
    for (const std::string& name : actionNames) {
        actions.push_back({Atom::fromString(name), false});
    }
}

int InputController::actionIndex(Atom actionID) const {
    for (size_t index = 0; index < actions.size(); index++) {
        if (actions[index].actionID == actionID) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

bool InputController::triggerAction(Atom actionID) {
    int index = actionIndex(actionID);
    if (index < 0) {
        return false;
    }
    if (actions[index].triggered) {
        return true;
    }
    // Set before dispatching, so a handler that asks isActionTriggered sees the new state and a
    // nested trigger of the same action sends no second event.
    actions[index].triggered = true;
    eventDispatcher.dispatchEvent(INPUT_CONTROLLER_EVENT_ACTION_DOWN, &actionID);
    return true;
}

bool InputController::releaseAction(Atom actionID) {
    int index = actionIndex(actionID);
    if (index < 0) {
        return false;
    }
    // An action that reset() cleared while its key was held ends here on key up, without an event.
    if (!actions[index].triggered) {
        return true;
    }
    actions[index].triggered = false;
    eventDispatcher.dispatchEvent(INPUT_CONTROLLER_EVENT_ACTION_UP, &actionID);
    return true;
}

// Calls `change` (triggerAction or releaseAction, dispatched virtually) for every binding of
// `bindings()` that `matches`. The list is fetched again before each element because a handler
// may edit the map while we walk it. True when any call returned true.
template <class Bindings, class Matches>
bool InputController::applyToBindings(Bindings bindings, Matches matches,
                                      bool (InputController::*change)(Atom)) {
    bool handled = false;
    for (size_t index = 0;; index++) {
        const auto* list = bindings();
        if (list == nullptr || index >= list->size()) {
            break;
        }
        auto binding = (*list)[index];
        // There is no early exit after a match: a key bound to two actions changes both.
        if (matches(binding) && (this->*change)(binding.actionID)) {
            handled = true;
        }
    }
    return handled;
}

bool InputController::applyToKey(uint32_t keyCode, bool (InputController::*change)(Atom)) {
    if (inputMap == nullptr) {
        return false;
    }
    return applyToBindings(
        [this] { return &inputMap->keyboardBindings; },
        [keyCode](const InputMap::KeyboardBinding& binding) { return binding.keyCode == keyCode; },
        change);
}

bool InputController::applyToButton(int32_t vendorID, int32_t productID, uint32_t buttonID,
                                    bool (InputController::*change)(Atom)) {
    if (inputMap == nullptr || inputMap->gamepadMap(vendorID, productID) == nullptr) {
        return false;
    }
    return applyToBindings(
        [this, vendorID, productID]() -> const std::vector<InputMap::ButtonBinding>* {
            // Looked up by IDs on each step, since a handler that adds a device can move the
            // elements of gamepadMaps; null ends the walk.
            InputMap::GamepadMap* map = inputMap->gamepadMap(vendorID, productID);
            return map ? &map->buttonBindings : nullptr;
        },
        [buttonID](const InputMap::ButtonBinding& binding) { return binding.buttonID == buttonID; },
        change);
}

bool InputController::keyDown(uint32_t keyCode) {
    return applyToKey(keyCode, &InputController::triggerAction);
}

bool InputController::keyUp(uint32_t keyCode) {
    return applyToKey(keyCode, &InputController::releaseAction);
}

void InputController::keyModifiersChanged(uint32_t modifiers) {
    if (inputMap != nullptr) {
        for (size_t index = 0; index < inputMap->keyModifierBindings.size(); index++) {
            InputMap::KeyModifierBinding binding = inputMap->keyModifierBindings[index];
            // With lastModifiers 1 and modifiers 2, a binding whose modifierBit is 1 is released
            // and one with 2 is triggered; a bit set in both changes nothing.
            bool was = (lastModifiers & binding.modifierBit) != 0;
            bool now = (modifiers & binding.modifierBit) != 0;
            if (was && !now) {
                releaseAction(binding.actionID);
            } else if (now && !was) {
                triggerAction(binding.actionID);
            }
        }
    }
    // Stored even without a map, so modifiers already held when a map is set later do not count as
    // new presses.
    lastModifiers = modifiers;
}

bool InputController::gamepadButtonDown(int32_t vendorID, int32_t productID, uint32_t buttonID) {
    return applyToButton(vendorID, productID, buttonID, &InputController::triggerAction);
}

bool InputController::gamepadButtonUp(int32_t vendorID, int32_t productID, uint32_t buttonID) {
    return applyToButton(vendorID, productID, buttonID, &InputController::releaseAction);
}

bool InputController::gamepadAxisMoved(int32_t vendorID, int32_t productID, uint32_t axisID,
                                       float value, float lastValue) {
    if (inputMap == nullptr || inputMap->gamepadMap(vendorID, productID) == nullptr) {
        return false;
    }
    bool handled = false;
    for (size_t index = 0;; index++) {
        InputMap::GamepadMap* map = inputMap->gamepadMap(vendorID, productID);
        if (map == nullptr || index >= map->axisBindings.size()) {
            break;
        }
        InputMap::AxisBinding binding = map->axisBindings[index];
        if (binding.axisID != axisID) {
            continue;
        }
        // Multiplying by the direction mirrors a binding that is not positive, so one pair of
        // comparisons serves both sides. With thresholds -0.5 and -0.375, a move from -0.2 to -0.6
        // becomes 0.2 to 0.6 and triggers; -0.6 to -0.4 does nothing, and -0.4 to -0.3 releases.
        float direction = binding.isPositive() ? 1.0f : -1.0f;
        // Hysteresis: trigger when crossing the trigger threshold outwards, release when
        // crossing the release threshold inwards.
        float trigger = direction * binding.triggerThreshold;
        float release = direction * binding.releaseThreshold;
        float now = direction * value;
        float last = direction * lastValue;
        if (trigger > last && now >= trigger) {
            // The call stands first in the `||`, so it runs even when an earlier binding already
            // set `handled`.
            handled = triggerAction(binding.actionID) || handled;
        } else if (last >= release && now < release) {
            handled = releaseAction(binding.actionID) || handled;
        }
    }
    return handled;
}

bool InputController::isActionTriggered(Atom actionID) const {
    int index = actionIndex(actionID);
    return index >= 0 && actions[index].triggered;
}

void InputController::reset() {
    for (Action& action : actions) {
        action.triggered = false;
    }
    // Modifiers still held count as newly pressed at the next keyModifiersChanged.
    lastModifiers = 0;
}
