#pragma once

#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"

// Handler of an event: (event id, event data, context) -> whether it consumed the event. The
// event data belongs to the dispatching code and is valid only during the call.
using EventCallback = bool (*)(Atom eventID, void* eventData, void* context);

// A per-object list of (event id, callback, context) registrations through which an object
// announces what happens to it. Objects that announce events own one as `eventDispatcher`;
// listeners unregister with the same triple before they go away.
class EventDispatcher : public BurlObject {
  public:
    EventDispatcher() = default;
    // A copied object gets a fresh dispatcher: listeners are never copied along.
    EventDispatcher(const EventDispatcher&) : BurlObject() {}
    EventDispatcher& operator=(const EventDispatcher&) { return *this; }

    // Appends a registration; the same triple may be registered more than once and is then
    // called once per registration.
    void registerForEvent(Atom eventID, EventCallback callback, void* context);

    // Removes the first registration equal in all three; nothing when there is none.
    void unregisterForEvent(Atom eventID, EventCallback callback, void* context);

    // Calls every registration for `eventID` as the list stood when the dispatch began, in
    // registration order. True when any handler returned true.
    bool dispatchEvent(Atom eventID, void* eventData = nullptr);

    // Typed convenience: registers `object->*Method(eventID, eventData)` as a handler. The same
    // method and object unregister it again.
    template <auto Method, class T>
    void registerForEvent(Atom eventID, T* object) {
        registerForEvent(eventID, &memberThunk<Method, T>, object);
    }
    template <auto Method, class T>
    void unregisterForEvent(Atom eventID, T* object) {
        unregisterForEvent(eventID, &memberThunk<Method, T>, object);
    }
    // Registers the handler when `registered`, unregisters it otherwise: for a listener that
    // starts and stops listening to the same events.
    template <auto Method, class T>
    void setRegistered(Atom eventID, T* object, bool registered) {
        if (registered) {
            registerForEvent<Method>(eventID, object);
        } else {
            unregisterForEvent<Method>(eventID, object);
        }
    }

    size_t registrationCount() const { return registrations_.size(); }

  private:
    struct Registration {
        Atom eventID;
        EventCallback callback;
        void* context;
    };

    template <auto Method, class T>
    static bool memberThunk(Atom eventID, void* eventData, void* context) {
        return (static_cast<T*>(context)->*Method)(eventID, eventData);
    }

    std::vector<Registration> registrations_;
};
