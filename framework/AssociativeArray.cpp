/*
 * Keeps ordered pairs in two parallel vectors; each change is applied to both at the same index,
 * so that key i still belongs to value i. Lookups by key search from the front, which makes the
 * earliest of several equal keys win, and hand the index they find to the index-based getters.
 * Those getters check the range themselves and answer null past the end.
 */
#include "framework/AssociativeArray.h"

std::unique_ptr<AssociativeArray> associativeArrayCreate() {
    return std::make_unique<AssociativeArray>();
}

std::unique_ptr<AssociativeArray> associativeArrayCopy(const AssociativeArray* list) {
    return std::make_unique<AssociativeArray>(*list);
}

const char* associativeArrayAppend(AssociativeArray* list, std::string_view key, DataValue value) {
    // Builds a std::string from the view, so the stored key gains a terminator even when the view
    // had none.
    list->keys.emplace_back(key);
    list->values.push_back(std::move(value));
    // A short text can live inside the std::string object itself, so a later append that
    // reallocates `keys` may leave this pointer dangling.
    return list->keys.back().c_str();
}

void associativeArrayInsert(AssociativeArray* list, size_t index, std::string_view key,
                            DataValue value) {
    // index == count is allowed because begin() + count is end(), where both vectors accept an
    // insertion.
    if (index <= list->count()) {
        auto offset = static_cast<ptrdiff_t>(index);
        list->keys.emplace(list->keys.begin() + offset, key);
        list->values.insert(list->values.begin() + offset, std::move(value));
    }
}

void associativeArrayReplace(AssociativeArray* list, size_t index, std::string_view key,
                             DataValue value) {
    if (index < list->count()) {
        list->keys[index] = std::string(key);
        list->values[index] = std::move(value);
    }
}

void associativeArrayDelete(AssociativeArray* list, size_t index) {
    if (index < list->count()) {
        auto offset = static_cast<ptrdiff_t>(index);
        // Both erasures use the same offset: deleting index 1 of a, b, c leaves c and its value at
        // index 1.
        list->keys.erase(list->keys.begin() + offset);
        list->values.erase(list->values.begin() + offset);
    }
}

const char* associativeArrayGetKeyAtIndex(const AssociativeArray* list, size_t index) {
    return index < list->count() ? list->keys[index].c_str() : nullptr;
}

DataValue* associativeArrayGetValueAtIndex(AssociativeArray* list, size_t index) {
    return index < list->count() ? &list->values[index] : nullptr;
}

const DataValue* associativeArrayGetValueAtIndex(const AssociativeArray* list, size_t index) {
    return index < list->count() ? &list->values[index] : nullptr;
}

size_t associativeArrayGetFirstIndexOfKey(const AssociativeArray* list, std::string_view key) {
    for (size_t index = 0; index < list->count(); index++) {
        if (list->keys[index] == key) {
            return index;
        }
    }
    return ASSOCIATIVE_ARRAY_NOT_FOUND;
}

DataValue* associativeArrayGetFirstValueForKey(AssociativeArray* list, std::string_view key) {
    // For a missing key the index is SIZE_MAX, which the getter's range check turns into null.
    return associativeArrayGetValueAtIndex(list, associativeArrayGetFirstIndexOfKey(list, key));
}

const DataValue* associativeArrayGetFirstValueForKey(const AssociativeArray* list,
                                                     std::string_view key) {
    return associativeArrayGetValueAtIndex(list, associativeArrayGetFirstIndexOfKey(list, key));
}
