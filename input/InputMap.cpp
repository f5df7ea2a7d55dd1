/*
 * Keeps the table of which key, modifier, button and axis belongs to which action, with buttons
 * and axes grouped by device model, and stores and reloads it. The lists are flat vectors searched
 * from the front; binding appends a pair or, for an axis, may update it, and unbinding erases by
 * pair, by action or by input. Code that changes a device's bindings also clears its
 * `unchangedDefaults`, because serialize leaves out maps that carry the flag. Loading reads the
 * fields in the order serialize writes them, into local lists, and replaces the contents only at
 * the end.
 */
#include "input/InputMap.h"

#include <algorithm>

#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

namespace {

// Removes the first element matching `predicate`, keeping the order of the others.
template <class T, class Predicate>
void eraseFirst(std::vector<T>& items, Predicate predicate) {
    // No match leaves the list as it is. One removal is enough for pairs added by the bind
    // methods, which do not add a second copy.
    auto found = std::find_if(items.begin(), items.end(), predicate);
    if (found != items.end()) {
        items.erase(found);
    }
}

template <class T, class Predicate>
void eraseAll(std::vector<T>& items, Predicate predicate) {
    items.erase(std::remove_if(items.begin(), items.end(), predicate), items.end());
}

}  // namespace

// This lookup leaves `unchangedDefaults` alone. The pointer goes into the vector's storage, so it
// holds only until gamepadMaps grows or is replaced; fetch it again after anything that may add a
// device.
InputMap::GamepadMap* InputMap::gamepadMap(int32_t vendorID, int32_t productID) {
    for (GamepadMap& map : gamepadMaps) {
        if (map.vendorID == vendorID && map.productID == productID) {
            return &map;
        }
    }
    return nullptr;
}

const InputMap::GamepadMap* InputMap::gamepadMap(int32_t vendorID, int32_t productID) const {
    // Shares the search with the other overload, which writes nothing; the result is const again
    // on return.
    return const_cast<InputMap*>(this)->gamepadMap(vendorID, productID);
}

// bindButton and bindAxis call this to change the map, hence the lookup that clears the flag. The
// reference may dangle once another device is added.
InputMap::GamepadMap& InputMap::gamepadMapCreatingIfNeeded(int32_t vendorID, int32_t productID) {
    GamepadMap* map = changingGamepadMap(vendorID, productID);
    if (map == nullptr) {
        gamepadMaps.push_back(GamepadMap{vendorID, productID, {}, {}});
        map = &gamepadMaps.back();
    }
    return *map;
}

// The flag is cleared on lookup, before the caller has changed anything, so even an unbind that
// finds no match makes serialize write this device's map from then on.
InputMap::GamepadMap* InputMap::changingGamepadMap(int32_t vendorID, int32_t productID) {
    GamepadMap* map = gamepadMap(vendorID, productID);
    if (map != nullptr) {
        map->unchangedDefaults = false;
    }
    return map;
}

// Tests the exact pair: the same key may serve other actions, and the action may have other keys.
bool InputMap::isKeyBound(Atom actionID, uint32_t keyCode) const {
    return std::any_of(keyboardBindings.begin(), keyboardBindings.end(),
                       [&](const KeyboardBinding& binding) {
                           return binding.actionID == actionID && binding.keyCode == keyCode;
                       });
}

bool InputMap::isKeyModifierBound(Atom actionID, uint32_t modifierBit) const {
    return std::any_of(keyModifierBindings.begin(), keyModifierBindings.end(),
                       [&](const KeyModifierBinding& binding) {
                           return binding.actionID == actionID &&
                                  binding.modifierBit == modifierBit;
                       });
}

bool InputMap::isButtonBound(Atom actionID, int32_t vendorID, int32_t productID,
                             uint32_t buttonID) const {
    const GamepadMap* map = gamepadMap(vendorID, productID);
    return map != nullptr && std::any_of(map->buttonBindings.begin(), map->buttonBindings.end(),
                                         [&](const ButtonBinding& binding) {
                                             return binding.actionID == actionID &&
                                                    binding.buttonID == buttonID;
                                         });
}

// Goes by action and axis alone and ignores the direction, which fits bindAxis, where one such
// pair has one entry.
bool InputMap::isAxisBound(Atom actionID, int32_t vendorID, int32_t productID,
                           uint32_t axisID) const {
    const GamepadMap* map = gamepadMap(vendorID, productID);
    return map != nullptr && std::any_of(map->axisBindings.begin(), map->axisBindings.end(),
                                         [&](const AxisBinding& binding) {
                                             return binding.actionID == actionID &&
                                                    binding.axisID == axisID;
                                         });
}

// Repeating a pair does nothing. New pairs go to the end, and InputController walks the list from
// the front, so the order of binding is the order in which a key's actions change.
void InputMap::bindKey(Atom actionID, uint32_t keyCode) {
    if (!isKeyBound(actionID, keyCode)) {
        keyboardBindings.push_back({actionID, keyCode});
    }
}

void InputMap::bindKeyModifier(Atom actionID, uint32_t modifierBit) {
    if (!isKeyModifierBound(actionID, modifierBit)) {
        keyModifierBindings.push_back({actionID, modifierBit});
    }
}

void InputMap::bindButton(Atom actionID, int32_t vendorID, int32_t productID, uint32_t buttonID) {
    // Testing first means that a repeated pair neither creates a map nor clears
    // `unchangedDefaults`.
    if (!isButtonBound(actionID, vendorID, productID, buttonID)) {
        gamepadMapCreatingIfNeeded(vendorID, productID)
            .buttonBindings.push_back({actionID, buttonID});
    }
}

// Unlike bindButton, this clears `unchangedDefaults` even when the pair and its thresholds are
// already there.
void InputMap::bindAxis(Atom actionID, int32_t vendorID, int32_t productID, uint32_t axisID,
                        float triggerThreshold, float releaseThreshold) {
    GamepadMap& map = gamepadMapCreatingIfNeeded(vendorID, productID);
    for (AxisBinding& binding : map.axisBindings) {
        // The sign is not compared, so an action has one side per axis: binding it to axis 0 at
        // -0.5 and then at 0.5 leaves only the 0.5 entry.
        if (binding.actionID == actionID && binding.axisID == axisID) {
            binding.triggerThreshold = triggerThreshold;
            binding.releaseThreshold = releaseThreshold;
            return;
        }
    }
    map.axisBindings.push_back({actionID, axisID, triggerThreshold, releaseThreshold});
}

void InputMap::unbindKey(Atom actionID, uint32_t keyCode) {
    eraseFirst(keyboardBindings, [&](const KeyboardBinding& binding) {
        return binding.actionID == actionID && binding.keyCode == keyCode;
    });
}

void InputMap::unbindKeyModifier(Atom actionID, uint32_t modifierBit) {
    eraseFirst(keyModifierBindings, [&](const KeyModifierBinding& binding) {
        return binding.actionID == actionID && binding.modifierBit == modifierBit;
    });
}

void InputMap::unbindButton(Atom actionID, int32_t vendorID, int32_t productID, uint32_t buttonID) {
    // An unknown device stays unknown: changingGamepadMap gives null instead of adding a map.
    if (GamepadMap* map = changingGamepadMap(vendorID, productID)) {
        eraseFirst(map->buttonBindings, [&](const ButtonBinding& binding) {
            return binding.actionID == actionID && binding.buttonID == buttonID;
        });
    }
}

void InputMap::unbindAxis(Atom actionID, int32_t vendorID, int32_t productID, uint32_t axisID) {
    if (GamepadMap* map = changingGamepadMap(vendorID, productID)) {
        eraseFirst(map->axisBindings, [&](const AxisBinding& binding) {
            return binding.actionID == actionID && binding.axisID == axisID;
        });
    }
}

void InputMap::unbindAllKeysForAction(Atom actionID) {
    eraseAll(keyboardBindings,
             [&](const KeyboardBinding& binding) { return binding.actionID == actionID; });
}

void InputMap::unbindAllKeyModifiersForAction(Atom actionID) {
    eraseAll(keyModifierBindings,
             [&](const KeyModifierBinding& binding) { return binding.actionID == actionID; });
}

void InputMap::unbindAllButtonsForAction(Atom actionID) {
    for (GamepadMap& map : gamepadMaps) {
        // Cleared on every device, also where the action had no button, so serialize no longer
        // skips any of the present maps.
        map.unchangedDefaults = false;
        eraseAll(map.buttonBindings,
                 [&](const ButtonBinding& binding) { return binding.actionID == actionID; });
    }
}

void InputMap::unbindAllAxesForAction(Atom actionID) {
    for (GamepadMap& map : gamepadMaps) {
        map.unchangedDefaults = false;
        eraseAll(map.axisBindings,
                 [&](const AxisBinding& binding) { return binding.actionID == actionID; });
    }
}

void InputMap::unbindAllButtonsOnDeviceForAction(int32_t vendorID, int32_t productID,
                                                 Atom actionID) {
    if (GamepadMap* map = changingGamepadMap(vendorID, productID)) {
        // Removing the last binding keeps the GamepadMap itself; once both its lists are empty,
        // DefaultBindings::bindGamepad fills it like a missing one.
        eraseAll(map->buttonBindings,
                 [&](const ButtonBinding& binding) { return binding.actionID == actionID; });
    }
}

void InputMap::unbindAllAxesOnDeviceForAction(int32_t vendorID, int32_t productID, Atom actionID) {
    if (GamepadMap* map = changingGamepadMap(vendorID, productID)) {
        eraseAll(map->axisBindings,
                 [&](const AxisBinding& binding) { return binding.actionID == actionID; });
    }
}

void InputMap::unbindAllActionsForKey(uint32_t keyCode) {
    eraseAll(keyboardBindings,
             [&](const KeyboardBinding& binding) { return binding.keyCode == keyCode; });
}

void InputMap::unbindAllActionsForKeyModifier(uint32_t modifierBit) {
    eraseAll(keyModifierBindings,
             [&](const KeyModifierBinding& binding) { return binding.modifierBit == modifierBit; });
}

void InputMap::unbindAllActionsForButton(int32_t vendorID, int32_t productID, uint32_t buttonID) {
    if (GamepadMap* map = changingGamepadMap(vendorID, productID)) {
        eraseAll(map->buttonBindings,
                 [&](const ButtonBinding& binding) { return binding.buttonID == buttonID; });
    }
}

void InputMap::unbindAllActionsForAxis(int32_t vendorID, int32_t productID, uint32_t axisID,
                                       bool positive) {
    if (GamepadMap* map = changingGamepadMap(vendorID, productID)) {
        // Two actions can share an axis, one per side. With thresholds -0.5 for left and 0.5 for
        // right, `positive` true erases right and false erases left; a threshold of exactly 0
        // counts as negative.
        eraseAll(map->axisBindings, [&](const AxisBinding& binding) {
            return binding.axisID == axisID && (binding.triggerThreshold > 0.0f) == positive;
        });
    }
}

// Key modifier bindings have no place in the format: they are not written, and loading clears
// them.
void InputMap::serialize(SerializationContext& context) const {
    context.beginStructure("input_map");
    context.writeUInt16("format_version", FORMAT_VERSION);
    context.beginArray("keyboard_bindings");
    for (const KeyboardBinding& binding : keyboardBindings) {
        context.beginStructure(nullptr);
        context.writeString("action", binding.actionID.c_str());
        context.writeUInt32("key_code", binding.keyCode);
        context.endStructure();
    }
    context.endArray();
    context.beginArray("gamepad_maps");
    for (const GamepadMap& map : gamepadMaps) {
        // Skipped before its structure begins, so no empty entry remains. After loading, the
        // device has no map and bindGamepad can give it the defaults anew.
        if (map.unchangedDefaults) {
            continue;
        }
        context.beginStructure(nullptr);
        context.writeInt32("vendor_id", map.vendorID);
        context.writeInt32("product_id", map.productID);
        // One entry per binding: an action bound to two buttons appears twice.
        context.beginDictionary("button_bindings");
        for (const ButtonBinding& binding : map.buttonBindings) {
            context.writeUInt32(binding.actionID.c_str(), binding.buttonID);
        }
        context.endDictionary();
        context.beginArray("axis_bindings");
        for (const AxisBinding& binding : map.axisBindings) {
            context.beginStructure(nullptr);
            context.writeString("action", binding.actionID.c_str());
            context.writeUInt32("axis_id", binding.axisID);
            context.writeFloat("trigger_threshold", binding.triggerThreshold);
            context.writeFloat("release_threshold", binding.releaseThreshold);
            context.endStructure();
        }
        context.endArray();
        context.endStructure();
    }
    context.endArray();
    context.endStructure();
}

bool InputMap::loadSerializedData(DeserializationContext& context) {
    context.beginStructure("input_map");
    uint16_t version = context.readUInt16("format_version");
    // After a failed read the value means nothing, so that case is left to the status check at the
    // end. Any version other than FORMAT_VERSION, older or newer, is refused with this map
    // untouched.
    if (context.status == SERIALIZATION_ERROR_OK && version != FORMAT_VERSION) {
        return false;
    }
    std::vector<KeyboardBinding> keys;
    size_t keyCount = context.beginArray("keyboard_bindings");
    // The count comes from the data, so the status is tested on each round: a count larger than
    // the real number of entries stops at the first failed read.
    for (size_t index = 0; index < keyCount && context.status == SERIALIZATION_ERROR_OK; index++) {
        context.beginStructure(nullptr);
        Atom action = Atom::fromString(context.readString("action"));
        uint32_t keyCode = context.readUInt32("key_code");
        context.endStructure();
        keys.push_back({action, keyCode});
    }
    context.endArray();

    std::vector<GamepadMap> maps;
    size_t mapCount = context.beginArray("gamepad_maps");
    for (size_t index = 0; index < mapCount && context.status == SERIALIZATION_ERROR_OK; index++) {
        GamepadMap map;
        context.beginStructure(nullptr);
        map.vendorID = context.readInt32("vendor_id");
        map.productID = context.readInt32("product_id");
        size_t buttonCount = context.beginDictionary("button_bindings");
        for (size_t button = 0; button < buttonCount && context.status == SERIALIZATION_ERROR_OK;
             button++) {
            // The key text handed out by the reader names this very entry, so an action bound
            // to two buttons reads back both of them.
            const char* key = context.readNextDictionaryKey();
            uint32_t buttonID = context.readUInt32(key);
            map.buttonBindings.push_back({Atom::fromString(key), buttonID});
        }
        context.endDictionary();
        size_t axisCount = context.beginArray("axis_bindings");
        for (size_t axis = 0; axis < axisCount && context.status == SERIALIZATION_ERROR_OK;
             axis++) {
            AxisBinding binding;
            context.beginStructure(nullptr);
            binding.actionID = Atom::fromString(context.readString("action"));
            binding.axisID = context.readUInt32("axis_id");
            // Thresholds are taken as stored, sign included, because the format has no other
            // record of the direction.
            binding.triggerThreshold = context.readFloat("trigger_threshold");
            binding.releaseThreshold = context.readFloat("release_threshold");
            context.endStructure();
            map.axisBindings.push_back(binding);
        }
        context.endArray();
        context.endStructure();
        maps.push_back(std::move(map));
    }
    context.endArray();
    context.endStructure();
    // Relies on `status` staying set after a failed read, so one test covers everything above,
    // loops that ended early included. Nothing in this map has changed so far.
    if (context.status != SERIALIZATION_ERROR_OK) {
        return false;
    }
    keyboardBindings = std::move(keys);
    keyModifierBindings.clear();
    // Replaces the maps of all devices, so pointers taken from gamepadMap before are invalid, and
    // a device whose defaults were not stored needs bindGamepad again.
    gamepadMaps = std::move(maps);
    return true;
}

// Gives null on a read error or another format version; otherwise the caller owns the new map.
std::unique_ptr<InputMap> InputMap::deserialize(DeserializationContext& context) {
    auto map = std::make_unique<InputMap>();
    if (!map->loadSerializedData(context)) {
        return nullptr;
    }
    return map;
}
