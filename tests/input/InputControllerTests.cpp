/*
 * Checks how InputController turns keys, modifiers, buttons and axis movements into named actions.
 * Each test binds inputs in an InputMap, builds a controller with the action names it knows, and
 * feeds it input. An EventLog attached to the controller's dispatcher gathers the resulting
 * events, so the tests compare both the return values and the order of the events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/InputController.h"

namespace {

// Records the controller's action events as "+name" and "-name".
struct EventLog {
    std::vector<std::string> events;

    // The dispatcher is given this object's address, so the log must stay where it is while the
    // controller can send events. Anything sent before this point is not logged.
    explicit EventLog(InputController& controller) {
        controller.eventDispatcher.registerForEvent<&EventLog::onDown>(
            Atom::fromString("INPUT_CONTROLLER_EVENT_ACTION_DOWN"), this);
        controller.eventDispatcher.registerForEvent<&EventLog::onUp>(
            Atom::fromString("INPUT_CONTROLLER_EVENT_ACTION_UP"), this);
    }
    bool onDown(Atom, void* data) {
        events.push_back(std::string("+") + static_cast<Atom*>(data)->c_str());
        return true;
    }
    bool onUp(Atom, void* data) {
        events.push_back(std::string("-") + static_cast<Atom*>(data)->c_str());
        return true;
    }
    // Empties the log as it returns it, so the next check sees only the events that came after
    // this one.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;
const Atom ATTACK = Atom::fromString("attack");

}  // namespace

TEST(InputController, TwoKeysForOneActionTriggerItOnce) {
    InputMap map;
    map.bindKey(ATTACK, 44);
    map.bindKey(ATTACK, 29);
    map.bindKey(Atom::fromString("fly"), 30);
    InputController controller(&map, {"left", "attack"});
    EventLog log(controller);

    EXPECT_TRUE(controller.keyDown(44));
    EXPECT_TRUE(controller.isActionTriggered(ATTACK));
    EXPECT_TRUE(controller.keyDown(29));
    EXPECT_EQ(log.take(), Events{"+attack"});
    EXPECT_TRUE(controller.keyUp(44));
    // With both keys held, the two releases together give a single up event. The log is read after
    // both, so the test doesn't fix which of them sends it.
    EXPECT_TRUE(controller.keyUp(29));
    EXPECT_EQ(log.take(), Events{"-attack"});
    EXPECT_FALSE(controller.isActionTriggered(ATTACK));

    EXPECT_FALSE(controller.keyDown(30));  // bound to an action the controller doesn't know
    EXPECT_FALSE(controller.keyDown(99));
    EXPECT_TRUE(log.take().empty());
}

TEST(InputController, AxisHysteresis) {
    struct Move {
        float last, value;
        const char* event;  // nullptr: nothing
    };
    // In the first case -0.6 passes the trigger at -0.5, and -0.4 is still beyond the release at
    // -0.375, so the action stays down until -0.3. Moving to 0.6 is the other direction and does
    // nothing. In the second case both thresholds are 0.5: reaching exactly 0.5 triggers, and 0.4
    // releases.
    struct Case {
        float trigger, release;
        std::vector<Move> moves;
    } cases[] = {
        {-0.5f,
         -0.375f,
         {{0, -0.6f, "+left"},
          {-0.6f, -0.4f, nullptr},
          {-0.4f, -0.3f, "-left"},
          {0, 0.6f, nullptr}}},
        {0.5f, 0.5f, {{0.4f, 0.5f, "+left"}, {0.5f, 0.4f, "-left"}}},
    };
    for (const Case& test : cases) {
        InputMap map;
        map.bindAxis(Atom::fromString("left"), 3, 4, 1, test.trigger, test.release);
        InputController controller(&map, {"left"});
        EventLog log(controller);
        for (const Move& move : test.moves) {
            // The new value comes before the last one here, the reverse of the order in Move.
            controller.gamepadAxisMoved(3, 4, 1, move.value, move.last);
            Events expected = move.event ? Events{move.event} : Events{};
            EXPECT_EQ(log.take(), expected)
                << test.trigger << ": " << move.last << " -> " << move.value;
        }
        EXPECT_FALSE(controller.gamepadAxisMoved(9, 9, 1, 1.0f, 0.0f));  // no device map
    }
}

TEST(InputController, ModifiersAndButtons) {
    InputMap map;
    map.bindKeyModifier(Atom::fromString("left"), 0x1);
    map.bindKeyModifier(Atom::fromString("right"), 0x2);
    map.bindButton(ATTACK, 5, 6, 2);
    InputController controller(&map, {"left", "right", "attack"});
    // Done before the log is attached, so the event for "left" is not in the first comparison.
    controller.keyModifiersChanged(0x1);
    EventLog log(controller);
    // From 0x1 to 0x3 only bit 0x2 changes, so "left" stays down without a second event.
    controller.keyModifiersChanged(0x3);
    EXPECT_EQ(log.take(), Events{"+right"});
    controller.keyModifiersChanged(0x0);
    EXPECT_EQ(log.take(), (Events{"-left", "-right"}));

    EXPECT_TRUE(controller.gamepadButtonDown(5, 6, 2));
    EXPECT_FALSE(controller.gamepadButtonDown(5, 7, 2));
    EXPECT_TRUE(controller.gamepadButtonUp(5, 6, 2));
    EXPECT_EQ(log.take(), (Events{"+attack", "-attack"}));

    controller.triggerAction(ATTACK);
    // Reset releases the action silently: the log below holds the down event but no up event.
    controller.reset();
    EXPECT_FALSE(controller.isActionTriggered(ATTACK));
    EXPECT_EQ(log.take(), Events{"+attack"});
}
