#pragma once

#include "framework/DataValue.h"
#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

// The stored form of a container of data values, through any serialization back end:
//
//   top-level array "data":
//     "structure" | "array" | "dictionary"      (hash table, array, associative array)
//     array of items:
//       [key string,] type name, value          per element ([key] only for keyed containers)
//
// A type name is the name of a DataValueType ("DATA_TYPE_BOOLEAN" ... "DATA_TYPE_DOUBLE",
// "DATA_TYPE_STRING" ... "DATA_TYPE_ASSOCIATIVE_ARRAY"); a nested container's value is the
// array of its own items. Hash tables list their keys in hashGetKeys order; pointer values are
// left out. The preferences file is this form written as JSON.
namespace DataValueSerialization {

// Writes `value`. A value that is not a container gives an empty top-level array.
void serialize(const DataValue& value, SerializationContext& context);

// How deeply containers may nest in what deserialize reads. Stored data never comes close; the
// limit keeps a hostile file from building a tree too deep to release.
constexpr size_t MAXIMUM_NESTING = 1000;

// Reads a container written by serialize as an owned value of its type; the boolean false when
// the context fails or the stored kind is none of the three. Containers nested deeper than
// MAXIMUM_NESTING fail the context with SERIALIZATION_ERROR_INVALID_OPERATION.
DataValue deserialize(DeserializationContext& context);

}  // namespace DataValueSerialization
