#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"

class SerializationContext;
class DeserializationContext;

// The player's control bindings: which keys, key modifiers, gamepad buttons and gamepad axis
// directions trigger which input action. Gamepad bindings are kept per kind of device (USB vendor
// and product id), so a binding made on one pad applies to every pad of the same model. Pure data:
// the input controller consults it, the control configuration screen edits it.
class InputMap : public BurlObject {
  public:
    static constexpr uint16_t FORMAT_VERSION = 3;

    struct KeyboardBinding {
        Atom actionID;
        uint32_t keyCode;
    };
    // The action is held while the modifier bit is set.
    struct KeyModifierBinding {
        Atom actionID;
        uint32_t modifierBit;
    };
    struct ButtonBinding {
        Atom actionID;
        uint32_t buttonID;
    };
    // The thresholds also give the direction: positive when trigger > release, negative when
    // trigger < release, and by the sign of trigger when they are equal.
    struct AxisBinding {
        Atom actionID;
        uint32_t axisID;
        float triggerThreshold;
        float releaseThreshold;

        bool isPositive() const {
            if (triggerThreshold != releaseThreshold) {
                return triggerThreshold > releaseThreshold;
            }
            return triggerThreshold > 0.0f;
        }
    };
    struct GamepadMap {
        int32_t vendorID;
        int32_t productID;
        std::vector<ButtonBinding> buttonBindings;
        std::vector<AxisBinding> axisBindings;
        // Made from the pad's default layout and not changed since. Such a map is not written
        // out: defaults are stored only once the player changes them. Every binding or
        // unbinding on the map clears it.
        bool unchangedDefaults = false;
    };

    InputMap() = default;

    // Nothing when the data are malformed or of another format version.
    static std::unique_ptr<InputMap> deserialize(DeserializationContext& context);
    bool loadSerializedData(DeserializationContext& context);
    // Key-modifier bindings are not part of the serialized form.
    void serialize(SerializationContext& context) const;

    bool isKeyBound(Atom actionID, uint32_t keyCode) const;
    bool isKeyModifierBound(Atom actionID, uint32_t modifierBit) const;
    bool isButtonBound(Atom actionID, int32_t vendorID, int32_t productID, uint32_t buttonID) const;
    // Either direction.
    bool isAxisBound(Atom actionID, int32_t vendorID, int32_t productID, uint32_t axisID) const;

    void bindKey(Atom actionID, uint32_t keyCode);
    void bindKeyModifier(Atom actionID, uint32_t modifierBit);
    void bindButton(Atom actionID, int32_t vendorID, int32_t productID, uint32_t buttonID);
    // Replaces the thresholds of an existing (action, axis) binding of the device.
    void bindAxis(Atom actionID, int32_t vendorID, int32_t productID, uint32_t axisID,
                  float triggerThreshold, float releaseThreshold);

    void unbindKey(Atom actionID, uint32_t keyCode);
    void unbindKeyModifier(Atom actionID, uint32_t modifierBit);
    void unbindButton(Atom actionID, int32_t vendorID, int32_t productID, uint32_t buttonID);
    // Matches (action, axis) in either direction.
    void unbindAxis(Atom actionID, int32_t vendorID, int32_t productID, uint32_t axisID);

    void unbindAllKeysForAction(Atom actionID);
    void unbindAllKeyModifiersForAction(Atom actionID);
    void unbindAllButtonsForAction(Atom actionID);
    void unbindAllAxesForAction(Atom actionID);
    void unbindAllButtonsOnDeviceForAction(int32_t vendorID, int32_t productID, Atom actionID);
    void unbindAllAxesOnDeviceForAction(int32_t vendorID, int32_t productID, Atom actionID);
    void unbindAllActionsForKey(uint32_t keyCode);
    void unbindAllActionsForKeyModifier(uint32_t modifierBit);
    void unbindAllActionsForButton(int32_t vendorID, int32_t productID, uint32_t buttonID);
    // Removes the axis's bindings whose direction (trigger threshold above 0) equals `positive`.
    void unbindAllActionsForAxis(int32_t vendorID, int32_t productID, uint32_t axisID,
                                 bool positive);

    // The first device map with these ids, or null. A device map that loses its last binding
    // stays in the list.
    GamepadMap* gamepadMap(int32_t vendorID, int32_t productID);
    const GamepadMap* gamepadMap(int32_t vendorID, int32_t productID) const;

    std::vector<KeyboardBinding> keyboardBindings;
    std::vector<KeyModifierBinding> keyModifierBindings;
    std::vector<GamepadMap> gamepadMaps;

  private:
    GamepadMap& gamepadMapCreatingIfNeeded(int32_t vendorID, int32_t productID);
    // The device map about to be changed (its defaults then count as changed), or null.
    GamepadMap* changingGamepadMap(int32_t vendorID, int32_t productID);
};
