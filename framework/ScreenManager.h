#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BurlObject.h"
#include "framework/EventDispatcher.h"
#include "framework/Screen.h"

// Keeps the game's screens, the current one and the named transitions between them.
//
// The application target dispatches every window and input event ("draw", "key_down",
// "mouse_down", "gamepad_axis_move", ...) through `eventDispatcher`. Only the current screen
// has handlers there: the manager calls deactivate on the screen it leaves before it calls
// activate on the screen it enters, and screens register and unregister their handlers in
// those two (see Screen). A transition made from inside a handler does not deliver the event
// being dispatched to the new screen, because a dispatch keeps to the registrations as they
// stood when it began.
//
// Screens move by naming a transition ("back", "start_game", ...), never their target, so the
// whole screen graph is assembled in one place. Requests naming a screen that was not added or
// a transition that does not exist from the current screen are ignored.
//
// A screen that leaves with something the next one needs (how the game went, the game to play)
// hands it on with the move, as an outcome of the type the two screens agree on; the screen
// entered reads it in its activate. It lasts until the next change of screen, so no screen
// finds what another left behind for someone else.
class ScreenManager : public BurlObject {
  public:
    static std::unique_ptr<ScreenManager> create();

    ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;
    ~ScreenManager() override = default;

    // Adds a screen (once) and makes this its manager.
    void addScreen(Screen* screen);

    // Records the transition `name` from `from` to `to`, both added and different. The first
    // definition of a name from a screen wins.
    void addTransition(Screen* from, Screen* to, std::string_view name);

    // Deactivates the current screen (also when it is `screen` itself), makes `screen` current
    // and activates it, handing on `outcome`.
    void setScreen(Screen* screen, std::any outcome = {});

    // Follows the transition `name` from the current screen: deactivates it, then activates the
    // transition's target, handing on `outcome`. Nothing happens when there is no such
    // transition.
    void transition(std::string_view name, std::any outcome = {});

    // What the move to the current screen handed on; empty when it handed on nothing.
    const std::any& handedOn() const { return handedOn_; }
    // The outcome handed on when it is a T; null otherwise.
    template <class T>
    const T* handedOn() const {
        return std::any_cast<T>(&handedOn_);
    }

    Screen* currentScreen() const { return currentScreen_; }
    const std::vector<Screen*>& screens() const { return screens_; }

    EventDispatcher eventDispatcher;

  private:
    struct Transition {
        Screen* from;
        Screen* to;
        std::string name;
    };

    bool contains(const Screen* screen) const;
    void switchTo(Screen* screen, std::any outcome);

    Screen* currentScreen_ = nullptr;
    std::vector<Screen*> screens_;
    std::vector<Transition> transitions_;
    std::any handedOn_;
};
