/*
 * Wraps a vector of values in functions that check the index before touching it. New values arrive
 * by value and are moved in, so what they own passes to the array.
 */
#include "framework/DataArray.h"

std::unique_ptr<DataArray> arrayCreate() {
    return std::make_unique<DataArray>();
}

std::unique_ptr<DataArray> arrayCopy(const DataArray* array) {
    return std::make_unique<DataArray>(*array);
}

DataValue* arrayGet(DataArray* array, size_t index) {
    return index < array->count() ? &array->values[index] : nullptr;
}

const DataValue* arrayGet(const DataArray* array, size_t index) {
    return index < array->count() ? &array->values[index] : nullptr;
}

void arrayAppend(DataArray* array, DataValue value) {
    array->values.push_back(std::move(value));
}

void arrayInsert(DataArray* array, size_t index, DataValue value) {
    // index == count is let through, as inserting at end() appends.
    if (index <= array->count()) {
        array->values.insert(array->values.begin() + static_cast<ptrdiff_t>(index),
                             std::move(value));
    }
}

void arrayReplace(DataArray* array, size_t index, DataValue value) {
    if (index < array->count()) {
        // The move assignment releases the old value before it takes over the new one.
        array->values[index] = std::move(value);
    }
}

void arrayDelete(DataArray* array, size_t index) {
    if (index < array->count()) {
        // Later values are moved down one place, not copied, so pointers from arrayGet to them no
        // longer match their old index.
        array->values.erase(array->values.begin() + static_cast<ptrdiff_t>(index));
    }
}
