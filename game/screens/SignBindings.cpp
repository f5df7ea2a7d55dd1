/*
 * Turns the action's name into an Atom and scans the map's binding lists in their stored order, so
 * the first match names the action. On a pad the buttons are searched before the axes: an action
 * bound to both is named by its button.
 */
#include "game/screens/SignBindings.h"

#include "framework/Atom.h"
#include "game/screens/ConfigureControlsState.h"
#include "input/InputMap.h"

std::string SignBindings::nameOf(const InputMap& map, std::string_view action) const {
    const Atom actionID = Atom::fromString(std::string(action).c_str());
    const std::string nothing = "nothing bound to " + std::string(action);
    if (!padUsedLast) {
        for (const InputMap::KeyboardBinding& binding : map.keyboardBindings) {
            if (binding.actionID == actionID) {
                const std::string name = ConfigureControlsState::keyName(binding.keyCode);
                return name == "Spacebar" ? std::string("Space") : name;
            }
        }
        return nothing;
    }
    const InputMap::GamepadMap* pad = map.gamepadMap(vendorID, productID);
    // A pad the map holds no bindings for reads the same as an action left unbound.
    if (pad == nullptr) {
        return nothing;
    }
    for (const InputMap::ButtonBinding& button : pad->buttonBindings) {
        if (button.actionID == actionID) {
            // Shown one higher than the stored ID, so buttonID 0 reads "pad button 1"; axes are
            // counted the same way.
            return "pad button " + std::to_string(button.buttonID + 1);
        }
    }
    for (const InputMap::AxisBinding& axis : pad->axisBindings) {
        if (axis.actionID == actionID) {
            return "pad axis " + std::to_string(axis.axisID + 1) +
                   (axis.isPositive() ? " positive" : " negative");
        }
    }
    return nothing;
}
