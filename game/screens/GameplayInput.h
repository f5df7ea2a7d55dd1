#pragma once

#include <functional>

#include "framework/Atom.h"
#include "game/screens/SignBindings.h"

class EventDispatcher;
class GameplaySimulation;
class InputController;

// The window's keys, gamepad buttons and sticks and mouse clicks on the gameplay screen. They go
// to the input controller, which turns the bound ones into the player's actions; while the pause
// menu shows, Return chooses its item, Escape closes it and a click chooses the item clicked,
// each pressed as an action so that a recording holds the menu's choices and its playback opens,
// closes and leaves the menu where the game did. Escape opens the menu in the game.
//
// After every press it asks the screen whether the game has ended (`leaveIfEnded`), so that the
// screen is left once the call that ended it has returned. Without a game (it cannot be played)
// any key or click only asks that.
class GameplayInput {
  public:
    // `woken`: a bound key was pressed in the game, which must step again if it rested.
    GameplayInput(InputController& controller, std::function<bool()> leaveIfEnded,
                  std::function<void()> woken);

    // Listens on `dispatcher` (the screen manager's) or stops listening.
    void listen(EventDispatcher& dispatcher, bool listening);
    // The game the presses go to; null when there is none.
    void setSimulation(GameplaySimulation* simulation) { simulation_ = simulation; }
    // The keyboard or the pad, whichever was used last (a key, a button, a stick past half way):
    // the bindings signs name.
    const SignBindings& signBindings() const { return signBindings_; }

  private:
    bool mouseDown(Atom eventID, void* eventData);
    bool ignoreMouse(Atom eventID, void* eventData);
    bool keyDown(Atom eventID, void* eventData);
    bool keyUp(Atom eventID, void* eventData);
    bool keyModifiersChanged(Atom eventID, void* eventData);
    bool gamepadButtonDown(Atom eventID, void* eventData);
    bool gamepadButtonUp(Atom eventID, void* eventData);
    bool gamepadAxisMoved(Atom eventID, void* eventData);
    // Presses and releases an action, as a bound key would.
    void pressAction(const char* name);
    // Return and Escape on the pause menu; other keys as in the game.
    bool pauseMenuKeyDown(uint32_t keyCode, bool isRepeat);

    InputController& controller_;
    std::function<bool()> leaveIfEnded_;
    std::function<void()> woken_;
    GameplaySimulation* simulation_ = nullptr;
    SignBindings signBindings_;
};
