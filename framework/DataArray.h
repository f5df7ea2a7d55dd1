#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "framework/DataValue.h"

// A growable array of data values that owns them. Indices past the end are ignored by every
// operation that changes the array.
class DataArray {
  public:
    DataArray() = default;
    // A copy holds valueCopy copies of the values.
    DataArray(const DataArray&) = default;
    DataArray& operator=(const DataArray&) = default;
    DataArray(DataArray&&) = default;
    DataArray& operator=(DataArray&&) = default;

    size_t count() const { return values.size(); }

    std::vector<DataValue> values;
};

std::unique_ptr<DataArray> arrayCreate();

// A new array holding the values in order: arrayCreateWithValues(valueCreateFloat(0.5f), ...).
template <class... Values>
std::unique_ptr<DataArray> arrayCreateWithValues(Values&&... values) {
    auto array = arrayCreate();
    array->values.reserve(sizeof...(Values));
    (array->values.push_back(DataValue(std::forward<Values>(values))), ...);
    return array;
}

std::unique_ptr<DataArray> arrayCopy(const DataArray* array);
// The value at `index`, valid until the array changes; null when index >= count.
DataValue* arrayGet(DataArray* array, size_t index);
const DataValue* arrayGet(const DataArray* array, size_t index);
void arrayAppend(DataArray* array, DataValue value);
// Inserts before `index`; index == count appends; a larger index does nothing.
void arrayInsert(DataArray* array, size_t index, DataValue value);
// Replaces (and releases) the value at index < count; otherwise nothing.
void arrayReplace(DataArray* array, size_t index, DataValue value);
// Removes (and releases) the value at index < count and closes the gap; otherwise nothing.
void arrayDelete(DataArray* array, size_t index);
