/*
 * Checks what a dispatch does when handlers are added, removed, doubled or bound to a member
 * function. The free handlers append their own names to a Probe passed as the context pointer, so
 * a test can compare both the order and the number of calls. Two of them also call back into the
 * dispatcher while it is dispatching. A test clears the recorded calls between two dispatches so
 * that the second list stands alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/EventDispatcher.h"

namespace {

// Records the handlers that ran and can change the dispatcher from inside a handler.
struct Probe {
    // Must be set before registersSecond or unregistersSecond runs, as both use it without a
    // check.
    EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> calls;
    // Only first returns this; second returns false whatever it holds.
    bool result = false;
};

bool first(Atom, void*, void* context) {
    static_cast<Probe*>(context)->calls.push_back("first");
    return static_cast<Probe*>(context)->result;
}

bool second(Atom, void*, void* context) {
    static_cast<Probe*>(context)->calls.push_back("second");
    return false;
}

bool registersSecond(Atom eventID, void*, void* context) {
    Probe* probe = static_cast<Probe*>(context);
    probe->calls.push_back("registersSecond");
    // The handler swaps itself for second within one call, so the next dispatch finds second alone
    // and shows that both changes took effect.
    probe->dispatcher->registerForEvent(eventID, second, probe);
    probe->dispatcher->unregisterForEvent(eventID, registersSecond, probe);
    return false;
}

bool unregistersSecond(Atom eventID, void*, void* context) {
    Probe* probe = static_cast<Probe*>(context);
    probe->calls.push_back("unregistersSecond");
    probe->dispatcher->unregisterForEvent(eventID, second, probe);
    return false;
}

const Atom EVENT = Atom::fromString("TEST_EVENT_HAPPENED");

}  // namespace

TEST(EventDispatcher, HandlerAddedDuringDispatchRunsFromTheNextDispatch) {
    EventDispatcher dispatcher;
    Probe probe;
    probe.dispatcher = &dispatcher;
    dispatcher.registerForEvent(EVENT, registersSecond, &probe);
    dispatcher.dispatchEvent(EVENT);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"registersSecond"}));
    probe.calls.clear();
    dispatcher.dispatchEvent(EVENT);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"second"}));
}

TEST(EventDispatcher, HandlerRemovedDuringDispatchStillRunsInThatDispatch) {
    EventDispatcher dispatcher;
    Probe probe;
    probe.dispatcher = &dispatcher;
    dispatcher.registerForEvent(EVENT, unregistersSecond, &probe);
    // Registered after its remover, so it is still waiting its turn when it is removed. In the
    // other order it would already have run and the test would prove nothing.
    dispatcher.registerForEvent(EVENT, second, &probe);
    dispatcher.dispatchEvent(EVENT);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"unregistersSecond", "second"}));
    probe.calls.clear();
    dispatcher.dispatchEvent(EVENT);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"unregistersSecond"}));
}

TEST(EventDispatcher, EveryMatchingHandlerRunsAndAnyTrueIsReported) {
    EventDispatcher dispatcher;
    Probe probe;
    probe.result = true;
    dispatcher.registerForEvent(EVENT, first, &probe);
    // Placed between the two EVENT handlers: if events were not told apart, "second" would be
    // recorded twice.
    dispatcher.registerForEvent(Atom::fromString("OTHER_EVENT"), second, &probe);
    dispatcher.registerForEvent(EVENT, second, &probe);
    // The true comes from the earlier handler, so it must neither stop the dispatch nor be
    // overwritten by the later false.
    EXPECT_TRUE(dispatcher.dispatchEvent(EVENT));
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(dispatcher.dispatchEvent(Atom::fromString("NOBODY_LISTENS")));
}

TEST(EventDispatcher, DuplicateRegistrationsRunOncePerRegistrationAndUnregisterOneAtATime) {
    EventDispatcher dispatcher;
    Probe probe;
    dispatcher.registerForEvent(EVENT, second, &probe);
    dispatcher.registerForEvent(EVENT, second, &probe);
    dispatcher.dispatchEvent(EVENT);
    EXPECT_EQ(probe.calls.size(), 2u);
    dispatcher.unregisterForEvent(EVENT, second, &probe);
    dispatcher.unregisterForEvent(EVENT, first, &probe);  // not registered: nothing happens
    probe.calls.clear();
    dispatcher.dispatchEvent(EVENT);
    EXPECT_EQ(probe.calls.size(), 1u);
}

TEST(EventDispatcher, MemberHandlersAndCopiesWithoutListeners) {
    struct Listener {
        int count = 0;
        bool onEvent(Atom, void* data) {
            count += *static_cast<int*>(data);
            return true;
        }
    } listener;
    EventDispatcher dispatcher;
    // The method is a template argument and the object takes the place of the context;
    // unregistering below names the same pair.
    dispatcher.registerForEvent<&Listener::onEvent>(EVENT, &listener);
    int value = 3;
    EXPECT_TRUE(dispatcher.dispatchEvent(EVENT, &value));
    EventDispatcher copy(dispatcher);
    // The copy did not take over the listener. Had it called it, the count at the end would be 6
    // instead of 3.
    EXPECT_FALSE(copy.dispatchEvent(EVENT, &value));
    dispatcher.unregisterForEvent<&Listener::onEvent>(EVENT, &listener);
    EXPECT_FALSE(dispatcher.dispatchEvent(EVENT, &value));
    EXPECT_EQ(listener.count, 3);
}
