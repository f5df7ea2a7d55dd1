/*
 * Checks how Preferences stores named values, announces changes, and keeps its data apart from the
 * caller's. A Listener registers for the change event and notes the old and new values along with
 * what the store answers while the event is being handled, which shows the order of announcing and
 * storing. Other tests cover importing and exporting whole tables, and the path of the preferences
 * file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "input/Preferences.h"

namespace {

struct Change {
    std::string name;
    DataValueType type;
    bool value;
    DataValueType previousType;
    bool previous;
    // What the store returned for the name inside the handler, as opposed to the new value carried
    // by the event.
    bool storedDuringDispatch;
};

// Records every change, with what the store answered during the dispatch.
struct Listener {
    explicit Listener(Preferences& preferences) : store(preferences) {
        store.eventDispatcher.registerForEvent<&Listener::changed>(PREFERENCES_EVENT_VALUE_CHANGED,
                                                                   this);
    }
    // The dispatcher holds this object's address, so the registration must end with the object.
    // The store is held by reference and has to outlive the listener, which the tests ensure by
    // declaring it first.
    ~Listener() {
        store.eventDispatcher.unregisterForEvent<&Listener::changed>(
            PREFERENCES_EVENT_VALUE_CHANGED, this);
    }
    bool changed(Atom, void* eventData) {
        auto* data = static_cast<PreferencesEventData*>(eventData);
        changes.push_back({data->name, data->value.type(), valueGetBoolean(&data->value),
                           data->previousValue.type(), valueGetBoolean(&data->previousValue),
                           valueGetBoolean(store.get(data->name))});
        return false;
    }

    Preferences& store;
    std::vector<Change> changes;
};

TEST(Preferences, SetAnnouncesEveryChange) {
    Preferences preferences;
    Listener listener(preferences);
    EXPECT_EQ(preferences.get("fullscreen"), nullptr);

    preferences.set("fullscreen", valueCreateBoolean(true));
    ASSERT_EQ(listener.changes.size(), 1u);
    // This reference is good only until the next set: the listener then appends to the vector,
    // which may move its elements.
    const Change& first = listener.changes[0];
    EXPECT_EQ(first.name, "fullscreen");
    EXPECT_TRUE(first.value);
    // With nothing stored, the previous value is a false boolean of the new value's type.
    EXPECT_EQ(first.previousType, DATA_TYPE_BOOLEAN);
    EXPECT_FALSE(first.previous);
    // The event carries true while the store still answers false, so the announcement comes before
    // the value is stored. A handler that needs the new value must take it from the event.
    EXPECT_FALSE(first.storedDuringDispatch);
    EXPECT_TRUE(valueGetBoolean(preferences.get("fullscreen")));

    // Setting an equal value is announced too; there is no check for a real change.
    preferences.set("fullscreen", valueCreateBoolean(true));
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_TRUE(listener.changes[1].previous);
    EXPECT_TRUE(listener.changes[1].storedDuringDispatch);
}

TEST(Preferences, PreviousValueOfANewNameIsZeroOfItsType) {
    Preferences preferences;
    DataValueType types[3] = {};
    struct Capture {
        DataValueType* types;
        size_t count = 0;
    } capture{types};
    // The lambda captures nothing and gets its state through the context pointer. It writes to the
    // next free slot of a three-element array, so the test must not set more than three values
    // while it is registered.
    auto record = [](Atom, void* eventData, void* context) {
        auto* data = static_cast<PreferencesEventData*>(eventData);
        auto* c = static_cast<Capture*>(context);
        EXPECT_EQ(valueGetPointer(&data->previousValue), nullptr);
        EXPECT_EQ(valueGetInt64(&data->previousValue), 0);
        c->types[c->count++] = data->previousValue.type();
        return false;
    };
    preferences.eventDispatcher.registerForEvent(PREFERENCES_EVENT_VALUE_CHANGED, record, &capture);
    preferences.set("n", valueCreateInt32(7));
    preferences.set("s", valueCreateString("text"));
    preferences.set("t", valueCreateHashTable(hashCreate()));
    EXPECT_EQ(types[0], DATA_TYPE_INT32);
    EXPECT_EQ(types[1], DATA_TYPE_STRING);
    EXPECT_EQ(types[2], DATA_TYPE_HASH_TABLE);
    // Removal takes the same function and context as the registration. The capture is a local, so
    // it must not stay registered beyond this test.
    preferences.eventDispatcher.unregisterForEvent(PREFERENCES_EVENT_VALUE_CHANGED, record,
                                                   &capture);
}

TEST(Preferences, ImportKeepsMissingNames) {
    Preferences preferences;
    preferences.set("play_sound", valueCreateBoolean(true));
    preferences.set("fullscreen", valueCreateBoolean(false));
    Listener listener(preferences);

    auto table = hashCreateWithKeysAndValues("play_sound", valueCreateBoolean(false));
    // Only the name found in the table is announced. "fullscreen" is missing from it and stays as
    // it was, without an event.
    preferences.importValues(*table);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].name, "play_sound");
    EXPECT_TRUE(listener.changes[0].previous);
    EXPECT_FALSE(valueGetBoolean(preferences.get("play_sound")));
    // The pointer is checked first because a missing value also reads as false, as the first test
    // shows, and would pass the next line.
    ASSERT_NE(preferences.get("fullscreen"), nullptr);
    EXPECT_FALSE(valueGetBoolean(preferences.get("fullscreen")));
    // The caller's table still has its entry after the import.
    EXPECT_EQ(hashGetCount(table.get()), 1u);
}

TEST(Preferences, StoredValuesArePrivate) {
    Preferences preferences;
    std::string text = "mine";
    // Even a value that only refers to the caller's text is stored as a copy of its own.
    preferences.set("name", valueCreateString(text.c_str(), DATA_VALUE_MEASURE_LENGTH, false));
    text[0] = 'X';
    EXPECT_STREQ(valueGetString(preferences.get("name")), "mine");

    DataValue table = valueCreateHashTable(hashCreateWithKeysAndValues("key", valueCreateInt32(1)));
    preferences.set("input_map", table);
    // Changes the caller's table after it was stored. The store still answers 1, so the copy
    // reaches into nested tables and doesn't merely share them.
    hashSet(valueGetHashTable(&table), "key", valueCreateInt32(2));
    EXPECT_EQ(valueGetInt32(hashGet(valueGetHashTable(preferences.get("input_map")), "key")), 1);

    std::unique_ptr<HashTable> exported = preferences.exportValues();
    EXPECT_EQ(hashGetCount(exported.get()), 2u);
    // The exported table is independent as well: replacing "name" in it leaves the stored text
    // alone.
    hashSet(exported.get(), "name", valueCreateString("changed"));
    EXPECT_STREQ(valueGetString(preferences.get("name")), "mine");
}

TEST(Preferences, FilePath) {
    const char* savedHome = std::getenv("HOME");
    // The text is copied because setenv below may invalidate the pointer that getenv returned.
    std::string saved = savedHome != nullptr ? savedHome : "";
    setenv("HOME", "/home/u", 1);
    char buffer[4096];
    // The result is the length without the closing zero: 7 for the home folder, 9 for "/.config/"
    // and 26 for the file name make 42.
    EXPECT_EQ(Preferences::getFilePath("driftmoor_preferences.json", buffer, sizeof buffer), 42);
    EXPECT_STREQ(buffer, "/home/u/.config/driftmoor_preferences.json");
    char small[10];
    // A buffer that is too small still gives the full length 42, so the caller can detect the cut
    // by comparing it with the size. Ten bytes hold nine characters and the closing zero.
    EXPECT_EQ(Preferences::getFilePath("driftmoor_preferences.json", small, sizeof small), 42);
    EXPECT_STREQ(small, "/home/u/.");
    // Puts the environment back for the tests that follow; a variable that was not set is removed
    // again, not left empty.
    if (savedHome != nullptr) {
        setenv("HOME", saved.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

}  // namespace
