#pragma once

#include "framework/BurlObject.h"

class ScreenManager;

// The base of every screen. A screen receives events only while it is the screen manager's
// current screen: its activate registers its handlers on the manager's eventDispatcher and
// its deactivate removes them again, for example
//
//     void MenuScreen::activate() {
//         screenManager()->eventDispatcher.registerForEvent<&MenuScreen::keyDown>(
//             Atom::fromString("key_down"), this);
//     }
//     void MenuScreen::deactivate() {
//         screenManager()->eventDispatcher.unregisterForEvent<&MenuScreen::keyDown>(
//             Atom::fromString("key_down"), this);
//     }
//
// Screens belong to whoever created them; the manager only refers to them.
class Screen : public BurlObject {
  public:
    Screen() = default;
    ~Screen() override = default;

    // Called by the manager when the screen becomes current / stops being current. Both do
    // nothing here.
    virtual void activate() {}
    virtual void deactivate() {}

    // The manager the screen was added to; null until then.
    ScreenManager* screenManager() const { return screenManager_; }

  private:
    friend class ScreenManager;
    ScreenManager* screenManager_ = nullptr;
};
