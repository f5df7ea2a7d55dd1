/*
 * Keeps named settings in a hash table and tells listeners about each write before it takes
 * effect. Values enter through set, and importValues uses it too, so imported entries are
 * announced like any others. Reading goes two ways: get hands out a pointer into the table, while
 * exportValues builds a separate table that later changes do not touch.
 */
#include "input/Preferences.h"

#include <cstdlib>

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"
#include "framework/StringUtilities.h"

namespace {

// A value of `type` whose payload is zero; it owns nothing.
DataValue zeroValueOfType(DataValueType type) {
    switch (type) {
        case DATA_TYPE_INT8:
            return valueCreateInt8(0);
        case DATA_TYPE_UINT8:
            return valueCreateUInt8(0);
        case DATA_TYPE_INT16:
            return valueCreateInt16(0);
        case DATA_TYPE_UINT16:
            return valueCreateUInt16(0);
        case DATA_TYPE_INT32:
            return valueCreateInt32(0);
        case DATA_TYPE_UINT32:
            return valueCreateUInt32(0);
        case DATA_TYPE_INT64:
            return valueCreateInt64(0);
        case DATA_TYPE_UINT64:
            return valueCreateUInt64(0);
        case DATA_TYPE_FLOAT:
            return valueCreateFloat(0.0f);
        case DATA_TYPE_DOUBLE:
            return valueCreateDouble(0.0);
        case DATA_TYPE_POINTER:
            return valueCreatePointer(nullptr);
        case DATA_TYPE_STRING:
            return valueCreateString(nullptr, 0, false);
        case DATA_TYPE_BLOB:
            return valueCreateBlob(nullptr, 0, false);
        case DATA_TYPE_HASH_TABLE:
            return valueCreateHashTable(nullptr, false);
        case DATA_TYPE_ARRAY:
            return valueCreateArray(nullptr, false);
        case DATA_TYPE_ASSOCIATIVE_ARRAY:
            return valueCreateAssociativeArray(nullptr, false);
        default:
            // Covers booleans as well as any type without a case above.
            return valueCreateBoolean(false);
    }
}

// A copy that owns what it points to, even when `value` only refers to the caller's text, bytes
// or container: the store must not depend on anything the caller may release.
DataValue privateCopy(const DataValue& value) {
    if (value.owned()) {
        return valueCopy(value);
    }
    switch (value.type()) {
        case DATA_TYPE_STRING: {
            const char* text = valueGetString(&value);
            // A null text leaves nothing to duplicate, so the plain copy is enough; the blob and
            // container cases follow the same rule.
            return text != nullptr ? valueCreateString(text) : valueCopy(value);
        }
        case DATA_TYPE_BLOB: {
            size_t length = 0;
            const void* bytes = valueGetBlob(&value, &length);
            return bytes != nullptr ? valueCreateBlob(bytes, length) : valueCopy(value);
        }
        case DATA_TYPE_HASH_TABLE:
            if (HashTable* table = valueGetHashTable(&value)) {
                return valueCreateHashTable(table, true);
            }
            return valueCopy(value);
        case DATA_TYPE_ARRAY:
            if (DataArray* array = valueGetArray(&value)) {
                return valueCreateArray(array, true);
            }
            return valueCopy(value);
        case DATA_TYPE_ASSOCIATIVE_ARRAY:
            if (AssociativeArray* list = valueGetAssociativeArray(&value)) {
                return valueCreateAssociativeArray(list, true);
            }
            return valueCopy(value);
        default:
            return valueCopy(value);
    }
}

}  // namespace

std::unique_ptr<Preferences> Preferences::create() {
    return std::make_unique<Preferences>();
}

Preferences::Preferences() : values_(hashCreate()) {}

void Preferences::set(const char* name, const DataValue& value) {
    // The copies keep the event's data valid even if a handler changes the store.
    const DataValue* stored = hashGet(values_.get(), name);
    // The old value is copied because a handler that sets the same name would replace it during
    // the dispatch. When a float 0.5 is set under a new name, the previous value is reported as
    // 0.0.
    DataValue previous = stored != nullptr ? valueCopy(*stored) : zeroValueOfType(value.type());
    DataValue copy = privateCopy(value);
    // With 3 stored and 5 being set, handlers see 5 as the new value and 3 as the previous one,
    // and get still returns 3.
    PreferencesEventData data{name, value, previous};
    eventDispatcher.dispatchEvent(PREFERENCES_EVENT_VALUE_CHANGED, &data);
    // Goes by name again and not through `stored`, which a handler may have made invalid. If a
    // handler set the same name, its value is overwritten here: the outer call wins.
    hashSet(values_.get(), name, std::move(copy));
}

const DataValue* Preferences::get(const char* name) const {
    // The smart pointer yields a non-const table even in a const method; the cast makes this a
    // lookup on a const one.
    return hashGet(static_cast<const HashTable*>(values_.get()), name);
}

// Entries take effect one at a time: while the second is announced, the first is already stored
// and the third still has its old value.
void Preferences::importValues(const HashTable& table) {
    for (const char* key : hashGetKeys(&table)) {
        set(key, *hashGet(&table, key));
    }
}

std::unique_ptr<HashTable> Preferences::exportValues() const {
    return hashCopy(values_.get());
}

int Preferences::getFilePath(const char* fileName, char* buffer, size_t bufferSize) {
    const char* home = std::getenv("HOME");
    // With HOME set to /home/user, the file name prefs gives /home/user/.config/prefs; without
    // HOME it gives /.config/prefs, directly under the root folder.
    return snprintf_safe(buffer, bufferSize, "%s/.config/%s", home != nullptr ? home : "",
                         fileName);
}
