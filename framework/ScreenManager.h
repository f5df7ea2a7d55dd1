#pragma once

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
    // and activates it.
    void setScreen(Screen* screen);

    // Follows the transition `name` from the current screen: deactivates it, then activates the
    // transition's target. Nothing happens when there is no such transition.
    void transition(std::string_view name);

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
    void switchTo(Screen* screen);

    Screen* currentScreen_ = nullptr;
    std::vector<Screen*> screens_;
    std::vector<Transition> transitions_;
};
