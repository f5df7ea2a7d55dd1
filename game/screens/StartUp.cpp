/*
 * Starts the program with one screen that only clears the window. The screen registers its draw
 * handler when activated and takes it off again when deactivated; init sets up the manager and the
 * screen before it enters the main loop.
 */
#include <GL/gl.h>

#include <cstdio>
#include <memory>

#include "framework/Atom.h"
#include "framework/Screen.h"
#include "framework/ScreenManager.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

// Stands in for the game's screens until they exist: the window cleared to the game's colour.
class PlaceholderScreen : public Screen {
  public:
    void activate() override {
        screenManager()->eventDispatcher.registerForEvent<&PlaceholderScreen::draw>(
            Atom::fromString("draw"), this);
    }
    void deactivate() override {
        screenManager()->eventDispatcher.unregisterForEvent<&PlaceholderScreen::draw>(
            Atom::fromString("draw"), this);
    }

  private:
    bool draw(Atom, void*) {
        glClearColor(0.08f, 0.10f, 0.18f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
};

}  // namespace

void Target::init(int, char**) {
    printf("Driftmoor: the game screens are not built yet\n");
    // Buffered output could otherwise stay unseen while the main loop runs.
    fflush(stdout);
    // Static, as Target and the manager are given plain pointers to these objects, which must
    // outlive this call.
    static std::unique_ptr<ScreenManager> manager = ScreenManager::create();
    static PlaceholderScreen placeholder;
    Target::screenManager = manager.get();
    manager->addScreen(&placeholder);
    manager->setScreen(&placeholder);
    Shell::redisplay();
    Shell::mainLoop();
}
