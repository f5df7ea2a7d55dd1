/*
 * Words status codes through the shared table and records failures, throwing them on request.
 */
#include "serialization/SerializationContext.h"

const char* SerializationContext::errorString(int32_t code) const {
    return Serialization::errorString(code);
}

void SerializationContext::fail(int32_t code) {
    // Stored before the throw, so a handler also finds it in the context.
    status = code;
    if (throwOnFailure) {
        throw SerializationFailure{code};
    }
}
