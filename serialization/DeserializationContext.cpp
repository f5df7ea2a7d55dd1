/*
 * Keeps a reader's failure state: fail stores the latest code but the first reason, and statusText
 * joins the two, using the code's own words when no reason exists.
 */
#include "serialization/DeserializationContext.h"

const char* DeserializationContext::errorString(int32_t code) const {
    return Serialization::errorString(code);
}

std::string DeserializationContext::statusText() const {
    std::string text = std::to_string(status) + ": ";
    if (!failureReason.empty()) {
        return text + failureReason;
    }
    const char* words = errorString(status);
    return text + (words != nullptr ? words : "unknown error");
}

void DeserializationContext::noteFailure(std::string_view reason) {
    if (failureReason.empty()) {
        failureReason = reason;
    }
}

void DeserializationContext::fail(int32_t code, std::string_view reason) {
    // A first failure without any words still sets status, so a later failure's reason cannot be
    // taken for it.
    if (status == SERIALIZATION_ERROR_OK && failureReason.empty()) {
        failureReason = reason.empty() ? std::string(errorString(code) ? errorString(code) : "")
                                       : std::string(reason);
    }
    status = code;
    if (throwOnFailure) {
        throw SerializationFailure{code};
    }
}
