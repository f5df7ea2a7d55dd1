#include <gtest/gtest.h>

#include <string>

#include "framework/Atom.h"
#include "framework/ScreenManager.h"

namespace {

// Logs its activations ("+A"), deactivations ("-A") and the key events it receives ("A:key");
// on a key it follows the transition named in `onKey`, if any.
class LoggingScreen : public Screen {
  public:
    LoggingScreen(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}

    void activate() override {
        log_ += "+" + name_ + " ";
        screenManager()->eventDispatcher.registerForEvent<&LoggingScreen::keyDown>(keyDownAtom(),
                                                                                   this);
    }

    void deactivate() override {
        log_ += "-" + name_ + " ";
        // Has to name the same event, method and object as the registration in activate; otherwise
        // a screen that was left would go on receiving keys.
        screenManager()->eventDispatcher.unregisterForEvent<&LoggingScreen::keyDown>(keyDownAtom(),
                                                                                     this);
    }

    std::string onKey;

  private:
    static Atom keyDownAtom() { return Atom::fromString("key_down"); }

    bool keyDown(Atom, void*) {
        log_ += name_ + ":key ";
        if (!onKey.empty()) {
            // Asks for the transition while the dispatcher is still delivering the key event.
            screenManager()->transition(onKey);
        }
        return true;
    }

    std::string name_;
    std::string& log_;
};

class ScreenManagerTest : public testing::Test {
  protected:
    std::string log;
    LoggingScreen a{"A", log}, b{"B", log}, c{"C", log}, outsider{"X", log};
    // Declared after the screens, so it is destroyed before the screens it points to.
    ScreenManager manager;

    void SetUp() override {
        manager.addScreen(&a);
        manager.addScreen(&b);
        manager.addScreen(&c);
        // A is added a second time on purpose: the list must still be A, B, C.
        manager.addScreen(&a);
    }

    // The log of what `action` caused.
    template <class Action>
    std::string logOf(Action action) {
        log.clear();
        action();
        return log;
    }
};

}  // namespace

TEST_F(ScreenManagerTest, ScreensAreAddedOnceAndKnowTheirManager) {
    EXPECT_EQ(manager.screens(), (std::vector<Screen*>{&a, &b, &c}));
    EXPECT_EQ(a.screenManager(), &manager);
    EXPECT_EQ(outsider.screenManager(), nullptr);
    EXPECT_EQ(manager.currentScreen(), nullptr);
    // With no current screen there is nothing to start a transition from, so the request is
    // ignored.
    EXPECT_EQ(logOf([&] { manager.transition("anything"); }), "");
}

TEST_F(ScreenManagerTest, TransitionsFollowTheCurrentScreenAndTheFirstDefinition) {
    manager.addTransition(&a, &b, "done");
    manager.addTransition(&a, &c, "done");         // duplicate name from A: ignored
    manager.addTransition(&b, &c, "done");         // same name from B leads elsewhere
    manager.addTransition(&b, &b, "self");         // to itself: not recorded
    manager.addTransition(&b, &outsider, "away");  // to a screen not added: not recorded
    manager.addTransition(&c, &a, "back");

    EXPECT_EQ(logOf([&] { manager.setScreen(&outsider); }), "");
    EXPECT_EQ(logOf([&] { manager.setScreen(&a); }), "+A ");
    EXPECT_EQ(logOf([&] { manager.transition("done"); }), "-A +B ");
    // "back" exists, but only from C, so it must not work while B is current.
    for (const char* missing : {"self", "away", "back", "unknown"}) {
        EXPECT_EQ(logOf([&] { manager.transition(missing); }), "") << missing;
        EXPECT_EQ(manager.currentScreen(), &b);
    }
    EXPECT_EQ(logOf([&] { manager.transition("done"); }), "-B +C ");
    EXPECT_EQ(logOf([&] { manager.transition("back"); }), "-C +A ");
    // Setting the screen that is already current restarts it instead of doing nothing.
    EXPECT_EQ(logOf([&] { manager.setScreen(&a); }), "-A +A ");
    // After all these switches only A's registration is left, so each deactivation removed its
    // own.
    EXPECT_EQ(manager.eventDispatcher.registrationCount(), 1u);
}

TEST_F(ScreenManagerTest, OnlyTheCurrentScreenReceivesEventsAndATransitionTakesEffectAfterIt) {
    manager.addTransition(&a, &b, "done");
    manager.setScreen(&a);
    a.onKey = "done";
    Atom keyDown = Atom::fromString("key_down");
    // B becomes current but must not see the key that brought it in: there is no "B:key" until the
    // next dispatch.
    EXPECT_EQ(logOf([&] { manager.eventDispatcher.dispatchEvent(keyDown); }), "A:key -A +B ");
    EXPECT_EQ(logOf([&] { manager.eventDispatcher.dispatchEvent(keyDown); }), "B:key ");
}

// What a screen hands on at a move is what the screen entered finds in its activate, of the type
// the two agreed on, and it is gone with the next move: nothing stays behind for a later screen.
TEST_F(ScreenManagerTest, AnOutcomeIsHandedOnToTheScreenEnteredOnly) {
    struct Won {
        int deaths;
    };
    manager.addTransition(&a, &b, "win");
    manager.addTransition(&b, &a, "done");
    manager.addTransition(&a, &c, "other");
    manager.setScreen(&a);
    EXPECT_FALSE(manager.handedOn().has_value());

    manager.transition("win", Won{3});
    ASSERT_NE(manager.handedOn<Won>(), nullptr);
    EXPECT_EQ(manager.handedOn<Won>()->deaths, 3);
    EXPECT_EQ(manager.handedOn<int>(), nullptr) << "another type reads as nothing";

    manager.transition("done");
    EXPECT_EQ(manager.handedOn<Won>(), nullptr);
    manager.transition("missing", Won{5});  // no move: the outcome is dropped
    EXPECT_EQ(manager.handedOn<Won>(), nullptr);
    manager.setScreen(&c, 7);
    ASSERT_NE(manager.handedOn<int>(), nullptr);
    EXPECT_EQ(*manager.handedOn<int>(), 7);
}
