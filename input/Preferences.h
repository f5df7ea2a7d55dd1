#pragma once

#include <cstddef>
#include <memory>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/DataValue.h"
#include "framework/EventDispatcher.h"
#include "framework/HashTable.h"

// Dispatched by Preferences::set for every change, with a PreferencesEventData.
inline const Atom PREFERENCES_EVENT_VALUE_CHANGED =
    Atom::fromString("PREFERENCES_EVENT_VALUE_CHANGED");

// The data of PREFERENCES_EVENT_VALUE_CHANGED, valid during the dispatch.
struct PreferencesEventData {
    // The preference's name.
    const char* name;
    // The new value, as the caller passed it.
    const DataValue& value;
    // The value stored before the change; when there was none, a value of the new value's type
    // holding zero (a null text or container for those types).
    const DataValue& previousValue;
};

// The user's settings: each name maps to one data value, a private copy of what was set. Every
// change is announced with PREFERENCES_EVENT_VALUE_CHANGED, dispatched while the store still
// holds the previous value. The store reads and writes no file itself.
class Preferences : public BurlObject {
  public:
    static std::unique_ptr<Preferences> create();

    Preferences();
    ~Preferences() override = default;

    // Announces the change, then stores a copy of `value` under `name`, replacing the old value.
    // The event goes out on every call, also when the value does not change.
    void set(const char* name, const DataValue& value);
    // The stored value, valid until that name next changes; null for a name never set.
    const DataValue* get(const char* name) const;
    // Sets every entry of `table` in its key order, one event each. Names the table lacks keep
    // their values.
    void importValues(const HashTable& table);
    // A deep copy of every stored value.
    std::unique_ptr<HashTable> exportValues() const;

    // Fills `buffer` with "$HOME/.config/<fileName>" (cut to fit, always terminated) and returns
    // the length the whole path needs. It creates no folder. An unset HOME counts as empty.
    static int getFilePath(const char* fileName, char* buffer, size_t bufferSize);

    EventDispatcher eventDispatcher;

  private:
    std::unique_ptr<HashTable> values_;
};
