#pragma once

#include <cstdint>

// Status codes the JSON writer and reader add to those of Serialization.h.
enum : int32_t {
    JSON_SERIALIZATION_ERROR_DUPLICATE_STRUCTURE_KEY = 101,
    JSON_SERIALIZATION_ERROR_INVALID_JSON = 102,
    JSON_SERIALIZATION_ERROR_BITFIELD_ARRAY_TOO_LONG = 103,
    JSON_SERIALIZATION_ERROR_INCOMPLETE = 104,
    JSON_SERIALIZATION_ERROR_UNREAD_ARRAY_ELEMENTS = 105,
};

// Which kind of container a JSON context has open.
enum JSONContainerType : int32_t {
    CONTAINER_TYPE_STRUCTURE,
    CONTAINER_TYPE_DICTIONARY,
    CONTAINER_TYPE_ARRAY,
};

namespace JSONSerialization {

// The message of a status code of the JSON back ends, or of the shared table.
const char* errorString(int32_t status);

}  // namespace JSONSerialization
