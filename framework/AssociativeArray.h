#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/DataValue.h"

// An ordered list of (key, value) pairs in which keys may repeat. It owns copies of its keys
// and its values. Indices past the end are ignored by every operation that changes the list.
class AssociativeArray {
  public:
    AssociativeArray() = default;
    // A copy holds copies of the keys and valueCopy copies of the values.
    AssociativeArray(const AssociativeArray&) = default;
    AssociativeArray& operator=(const AssociativeArray&) = default;
    AssociativeArray(AssociativeArray&&) = default;
    AssociativeArray& operator=(AssociativeArray&&) = default;

    size_t count() const { return keys.size(); }

    // Key i belongs to value i.
    std::vector<std::string> keys;
    std::vector<DataValue> values;
};

// What associativeArrayGetFirstIndexOfKey answers for a missing key.
constexpr size_t ASSOCIATIVE_ARRAY_NOT_FOUND = SIZE_MAX;

std::unique_ptr<AssociativeArray> associativeArrayCreate();

// A new list holding the pairs in order: associativeArrayCreateWithKeysAndValues("a", value, ...).
template <class... KeysAndValues>
std::unique_ptr<AssociativeArray> associativeArrayCreateWithKeysAndValues(
    KeysAndValues&&... keysAndValues);

std::unique_ptr<AssociativeArray> associativeArrayCopy(const AssociativeArray* list);
// Appends the pair; returns the stored copy of the key, valid until the list changes.
const char* associativeArrayAppend(AssociativeArray* list, std::string_view key, DataValue value);
// Inserts before `index` (index == count appends); a larger index does nothing.
void associativeArrayInsert(AssociativeArray* list, size_t index, std::string_view key,
                            DataValue value);
// Replaces key and value at index < count, releasing the old ones; otherwise nothing.
void associativeArrayReplace(AssociativeArray* list, size_t index, std::string_view key,
                             DataValue value);
// Removes the pair at index < count and closes the gap; otherwise nothing.
void associativeArrayDelete(AssociativeArray* list, size_t index);
// The key text / value at `index`, valid until the list changes; null when index >= count.
const char* associativeArrayGetKeyAtIndex(const AssociativeArray* list, size_t index);
DataValue* associativeArrayGetValueAtIndex(AssociativeArray* list, size_t index);
const DataValue* associativeArrayGetValueAtIndex(const AssociativeArray* list, size_t index);
// The index of the first pair with the key, or ASSOCIATIVE_ARRAY_NOT_FOUND.
size_t associativeArrayGetFirstIndexOfKey(const AssociativeArray* list, std::string_view key);
// The value of the first pair with the key, or null.
DataValue* associativeArrayGetFirstValueForKey(AssociativeArray* list, std::string_view key);
const DataValue* associativeArrayGetFirstValueForKey(const AssociativeArray* list,
                                                     std::string_view key);

namespace AssociativeArrayDetail {
inline void appendPairs(AssociativeArray*) {}
template <class Key, class Value, class... Rest>
void appendPairs(AssociativeArray* list, Key&& key, Value&& value, Rest&&... rest) {
    associativeArrayAppend(list, std::forward<Key>(key), DataValue(std::forward<Value>(value)));
    appendPairs(list, std::forward<Rest>(rest)...);
}
}  // namespace AssociativeArrayDetail

template <class... KeysAndValues>
std::unique_ptr<AssociativeArray> associativeArrayCreateWithKeysAndValues(
    KeysAndValues&&... keysAndValues) {
    static_assert(sizeof...(KeysAndValues) % 2 == 0, "keys and values come in pairs");
    auto list = associativeArrayCreate();
    AssociativeArrayDetail::appendPairs(list.get(), std::forward<KeysAndValues>(keysAndValues)...);
    return list;
}
