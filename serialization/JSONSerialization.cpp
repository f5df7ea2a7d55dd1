/*
 * Maps status codes to fixed messages, answering for the codes the JSON back ends add and passing
 * all others to the shared serialization table.
 */
#include "serialization/JSONSerialization.h"

#include "serialization/Serialization.h"

namespace JSONSerialization {

const char* errorString(int32_t status) {
    switch (status) {
        case JSON_SERIALIZATION_ERROR_DUPLICATE_STRUCTURE_KEY:
            return "The structure key being written was already used in the same structure";
        case JSON_SERIALIZATION_ERROR_INVALID_JSON:
            return "Provided file/string couldn't be parsed as JSON";
        case JSON_SERIALIZATION_ERROR_BITFIELD_ARRAY_TOO_LONG:
            return "JSON array contains more subitems than number of bits in requested data type";
        case JSON_SERIALIZATION_ERROR_INCOMPLETE:
            return "writeTo<String|File|JSONNode> called without having properly terminated data "
                   "serialization";
        case JSON_SERIALIZATION_ERROR_UNREAD_ARRAY_ELEMENTS:
            return "endArray called while there's still data to read";
        // The success code and the shared errors end up here too, so callers can pass any status
        // without first sorting out which table owns it.
        default:
            return Serialization::errorString(status);
    }
}

}  // namespace JSONSerialization
