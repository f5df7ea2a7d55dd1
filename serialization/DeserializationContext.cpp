/*
 * Records a failure's code, the latest replacing earlier ones, then throws it if asked.
 */
#include "serialization/DeserializationContext.h"

const char* DeserializationContext::errorString(int32_t code) const {
    return Serialization::errorString(code);
}

void DeserializationContext::fail(int32_t code) {
    status = code;
    if (throwOnFailure) {
        throw SerializationFailure{code};
    }
}
