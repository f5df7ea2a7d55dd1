/*
 * Formats and copies text into buffers the caller owns, and builds an escaped copy of a text for
 * display. The variadic formatter hands its arguments to the va_list one, which stores the final
 * terminator. The hexadecimal dump sends each byte through that same pair.
 */
#include "framework/StringUtilities.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

int snprintf_safe(char* buffer, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = vsnprintf_safe(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

int vsnprintf_safe(char* buffer, size_t size, const char* format, va_list arguments) {
    int result = std::vsnprintf(buffer, size, format, arguments);
    buffer[size - 1] = '\0';
    return result;
}

char* strncpy_safe(char* destination, const char* source, size_t size) {
    std::strncpy(destination, source, size);
    destination[size - 1] = '\0';
    return destination;
}

char* printHexString(const void* bytes, size_t length, char* buffer, size_t bufferSize) {
    const uint8_t* byteArray = static_cast<const uint8_t*>(bytes);
    buffer[0] = '\0';
    size_t index;
    for (index = 0; index < length; index++) {
        // A pair with its space and terminator needs four characters, so byte 1 is written only
        // when bufferSize is at least 7.
        if (index * 3 + 3 >= bufferSize) {
            break;
        }
        snprintf_safe(buffer + index * 3, bufferSize - index * 3, "%02X ", byteArray[index]);
    }
    // Only a complete dump drops its last space: after two bytes, position 5 becomes the
    // terminator. Length 0 has no space to drop.
    if (index == length && length > 0) {
        buffer[index * 3 - 1] = '\0';
    }
    return buffer;
}

std::string escapeControlBytes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    auto escape = [&result](unsigned char byte) {
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02X", byte);
        result += code;
    };
    for (size_t index = 0; index < text.size(); index++) {
        const unsigned char byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (byte == 0xC2 && index + 1 < text.size() &&
                   static_cast<unsigned char>(text[index + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[index + 1]) <= 0x9F) {
            // Both bytes are escaped here and the index moves past the second. 0xC2 0xA9 fails the
            // range test and is copied unchanged.
            escape(byte);
            escape(static_cast<unsigned char>(text[++index]));
        } else {
            result += static_cast<char>(byte);
        }
    }
    return result;
}
