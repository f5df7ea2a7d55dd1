#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/EventDispatcher.h"
#include "input/InputMap.h"

// A known action became triggered; the data points to the action's Atom (valid during the
// dispatch only).
inline const Atom INPUT_CONTROLLER_EVENT_ACTION_DOWN =
    Atom::fromString("INPUT_CONTROLLER_EVENT_ACTION_DOWN");
// A triggered action was released; the same data.
inline const Atom INPUT_CONTROLLER_EVENT_ACTION_UP =
    Atom::fromString("INPUT_CONTROLLER_EVENT_ACTION_UP");

// Turns raw input (keys, modifier sets, gamepad buttons and axis motion) into action events
// through an input map. It knows a fixed list of actions and whether each is triggered; each
// change dispatches one event through `eventDispatcher`: INPUT_CONTROLLER_EVENT_ACTION_DOWN when
// a known action becomes triggered, INPUT_CONTROLLER_EVENT_ACTION_UP when it is released.
class InputController : public BurlObject {
  public:
    struct Action {
        Atom actionID;
        bool triggered;
    };

    // `inputMap` is not owned and is read on every call, so edits take effect at once.
    InputController(InputMap* inputMap, std::initializer_list<const char*> actionNames);
    InputController(InputMap* inputMap, const std::vector<std::string>& actionNames);

    // False for an action not in the list; true (without an event when nothing changes)
    // otherwise.
    virtual bool triggerAction(Atom actionID);
    virtual bool releaseAction(Atom actionID);

    bool keyDown(uint32_t keyCode);
    bool keyUp(uint32_t keyCode);
    void keyModifiersChanged(uint32_t modifiers);
    bool gamepadButtonDown(int32_t vendorID, int32_t productID, uint32_t buttonID);
    bool gamepadButtonUp(int32_t vendorID, int32_t productID, uint32_t buttonID);
    bool gamepadAxisMoved(int32_t vendorID, int32_t productID, uint32_t axisID, float value,
                          float lastValue);
    bool isActionTriggered(Atom actionID) const;
    // Clears every triggered flag and the remembered modifiers, without events.
    void reset();

    // The position of the action in the list, or -1.
    int actionIndex(Atom actionID) const;

    EventDispatcher eventDispatcher;
    InputMap* inputMap;
    uint32_t lastModifiers = 0;
    std::vector<Action> actions;

  private:
    template <class Bindings, class Matches>
    bool applyToBindings(Bindings bindings, Matches matches, bool (InputController::*change)(Atom));
    bool applyToKey(uint32_t keyCode, bool (InputController::*change)(Atom));
    bool applyToButton(int32_t vendorID, int32_t productID, uint32_t buttonID,
                       bool (InputController::*change)(Atom));
};
