#include "framework/EventDispatcher.h"

void EventDispatcher::registerForEvent(Atom eventID, EventCallback callback, void* context) {
    registrations_.push_back({eventID, callback, context});
}

void EventDispatcher::unregisterForEvent(Atom eventID, EventCallback callback, void* context) {
    for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
        if (it->eventID == eventID && it->callback == callback && it->context == context) {
            registrations_.erase(it);
            return;
        }
    }
}

bool EventDispatcher::dispatchEvent(Atom eventID, void* eventData) {
    // Handlers may register and unregister during the dispatch (a screen switching screens from
    // a key handler); the dispatch keeps to the list as it stood when it began.
    bool anyHandled = false;
    size_t matches = 0;
    for (const Registration& registration : registrations_) {
        matches += registration.eventID == eventID;
    }
    if (matches == 0) {
        return false;
    }
    std::vector<Registration> snapshot;
    snapshot.reserve(matches);
    for (const Registration& registration : registrations_) {
        if (registration.eventID == eventID) {
            snapshot.push_back(registration);
        }
    }
    for (const Registration& registration : snapshot) {
        if (registration.callback(eventID, eventData, registration.context)) {
            anyHandled = true;
        }
    }
    return anyHandled;
}
