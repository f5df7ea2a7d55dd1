/*
 * Turns status codes into messages and checks the name lists that callers pass with bitfields and
 * enumerations. The two checks keep no state and write nothing: they return a status code, and
 * acting on it is left to the caller. Both take the list's length once, because size() walks the
 * list up to a null name, and both compare each entry with the ones before it, so their cost grows
 * with the square of the length.
 */
#include "serialization/Serialization.h"

#include <cstring>

namespace Serialization {

// The messages are string literals, so the pointer stays valid for the whole run and must not be
// freed. A code outside this table, such as the JSON writer's 101, ends in the default case.
const char* errorString(int32_t status) {
    switch (status) {
        case SERIALIZATION_ERROR_OK:
            return "No error";
        case SERIALIZATION_ERROR_INVALID_OPERATION:
            return "Incorrect API usage";
        case SERIALIZATION_ERROR_KEY_NOT_FOUND:
            return "The requested key is not present in the current dictionary or structure";
        case SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH:
            return "A call to begin<Array|Structure|Dictionary> wasn't paired with the correct "
                   "one of end<Array|Structure|Dictionary>";
        case SERIALIZATION_ERROR_CONTAINER_UNDERFLOW:
            return "More calls to end<Array|Structure|Dictionary> than to "
                   "begin<Array|Structure|Dictionary>";
        case SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS:
            return "After a matched number of calls to <begin|end><Array|Structure|Dictionary>, "
                   "begin<Array|Structure|Dictionary> is called again";
        case SERIALIZATION_ERROR_UNNAMED_BIT:
            return "In a call to <read|write>Bitfield<8|16|32|64>, one or more of set bits isn't "
                   "named in function arguments";
        case SERIALIZATION_ERROR_DUPLICATE_BIT:
            return "In a call to <read|write>Bitfield<8|16|32|64>, multiple bits are given the "
                   "same name";
        case SERIALIZATION_ERROR_ENUM_NOT_NAMED:
            return "In a call to <read|write>Enumeration, the enumeration value is not named";
        case SERIALIZATION_ERROR_DUPLICATE_ENUM_NAME:
            return "In a call to <read|write>Enumeration, multiple enumeration values are given "
                   "the same name";
        case SERIALIZATION_ERROR_DUPLICATE_ENUM_VALUE:
            return "In a call to <read|write>Enumeration, multiple enumeration names are given "
                   "the same value";
        case SERIALIZATION_ERROR_NULL_KEY:
            return "key parameter is NULL when reading from/writing to a structure or dictionary";
        case SERIALIZATION_ERROR_INCORRECT_TYPE:
            return "The value being deserialized is not of the requested data type";
        case SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE:
            return "The number value being deserialized is too large or small to fit in the "
                   "requested data type";
        case SERIALIZATION_ERROR_END_OF_CONTAINER:
            return "More fields requested for deserialization than exist in the container being "
                   "deserialized";
        case SERIALIZATION_ERROR_NO_CONTAINER_STARTED:
            return "A read or write call was issued before the first "
                   "begin<Array|Structure|Dictionary> call, or after the last "
                   "end<Array|Structure|Dictionary> call";
        case SERIALIZATION_ERROR_NO_TOP_LEVEL_CONTAINER:
            return "An attempt was made to save data without having serialized anything";
        default:
            return "Unknown error";
    }
}

// Repeated names are looked for first, whether or not their bits are set, so a list with both
// faults reports the duplicate. Names at positions from `width` on are not looked at.
int32_t checkBitfieldErrors(uint64_t value, unsigned width, BitNames names) {
    size_t count = names.size();
    for (size_t index = 0; index < count && index < width; index++) {
        for (size_t earlier = 0; earlier < index; earlier++) {
            if (std::strcmp(names[index], names[earlier]) == 0) {
                return SERIALIZATION_ERROR_DUPLICATE_BIT;
            }
        }
    }
    // Shifting out the named bits leaves those without a name. With three names, value 5 gives 5
    // >> 3 = 0 and passes, while 9 gives 1 and fails. The width test must come first: with 64
    // names the shift would be by 64, which is undefined for a 64-bit value.
    if (count < width && (value >> count) != 0) {
        return SERIALIZATION_ERROR_UNNAMED_BIT;
    }
    return SERIALIZATION_ERROR_OK;
}

// Values are compared before names, so a pair repeated whole counts as a duplicate value. In {"A",
// 0}, {"B", 1}, {"A", 2} the third pair differs from the first in value but not in name, which
// gives the duplicate name code.
int32_t checkEnumerationErrors(int32_t value, EnumerationNames pairs) {
    size_t count = pairs.size();
    bool named = false;
    for (size_t index = 0; index < count; index++) {
        for (size_t earlier = 0; earlier < index; earlier++) {
            if (pairs[index].value == pairs[earlier].value) {
                return SERIALIZATION_ERROR_DUPLICATE_ENUM_VALUE;
            }
            if (std::strcmp(pairs[index].name, pairs[earlier].name) == 0) {
                return SERIALIZATION_ERROR_DUPLICATE_ENUM_NAME;
            }
        }
        // A match does not end the loop, since a later pair may still be a duplicate. An empty
        // list leaves this false, so no value passes.
        named = named || pairs[index].value == value;
    }
    return named ? SERIALIZATION_ERROR_OK : SERIALIZATION_ERROR_ENUM_NOT_NAMED;
}

}  // namespace Serialization
