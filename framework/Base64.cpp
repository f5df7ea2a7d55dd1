/*
 * Converts bytes to Base64 text and back through a 24-bit group, which holds three bytes or four
 * six-bit letters. In both directions a local `store` counts each position but writes only those
 * inside the buffer, which is how a short or null buffer still yields the full length.
 */
#include "framework/Base64.h"

#include <cstdint>

namespace {

const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of an alphabet letter, or -1 for any other byte.
int letterValue(uint8_t character) {
    if (character >= 'A' && character <= 'Z') {
        return character - 'A';
    }
    if (character >= 'a' && character <= 'z') {
        return character - 'a' + 26;
    }
    if (character >= '0' && character <= '9') {
        return character - '0' + 52;
    }
    if (character == '+') {
        return 62;
    }
    if (character == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

size_t encodeBase64(const void* data, size_t dataLength, char* outText, size_t outTextSize) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, and 0 bytes give 0.
    size_t encodedLength = (dataLength + 2) / 3 * 4;
    if (outText == nullptr) {
        return encodedLength;
    }
    size_t textIndex = 0;
    auto store = [&](char character) {
        if (textIndex < outTextSize) {
            outText[textIndex] = character;
        }
        textIndex++;
    };
    for (size_t index = 0; index < dataLength; index += 3) {
        size_t remaining = dataLength - index;
        // The first byte takes the top eight bits: 4D 61 6E becomes 0x4D616E, which splits into
        // 19, 22, 5, 46, or "TWFu". Absent bytes stay zero.
        uint32_t group = static_cast<uint32_t>(bytes[index]) << 16;
        if (remaining > 1) {
            group |= static_cast<uint32_t>(bytes[index + 1]) << 8;
        }
        if (remaining > 2) {
            group |= bytes[index + 2];
        }
        store(ALPHABET[group >> 18 & 0x3F]);
        store(ALPHABET[group >> 12 & 0x3F]);
        // A single remaining byte fills two letters and two "=": 4D alone gives "TQ==".
        store(remaining > 1 ? ALPHABET[group >> 6 & 0x3F] : '=');
        store(remaining > 2 ? ALPHABET[group & 0x3F] : '=');
    }
    if (outTextSize > 0) {
        // For a 4-character result, size 5 puts the terminator at index 4, while size 4 puts it at
        // index 3 over the last letter.
        outText[encodedLength < outTextSize ? encodedLength : outTextSize - 1] = '\0';
    }
    return encodedLength;
}

size_t decodeBase64(const char* text, size_t textLength, void* outData, size_t outDataSize) {
    uint8_t* bytes = static_cast<uint8_t*>(outData);
    size_t byteIndex = 0;
    auto store = [&](uint32_t byte) {
        if (bytes != nullptr && byteIndex < outDataSize) {
            bytes[byteIndex] = static_cast<uint8_t>(byte);
        }
        byteIndex++;
    };
    uint32_t group = 0;
    int letterCount = 0;
    for (size_t index = 0; index < textLength; index++) {
        int value = letterValue(static_cast<uint8_t>(text[index]));
        // "=" lands here too, so the end of the data is recognised by the number of letters left
        // over and not by padding.
        if (value < 0) {
            continue;
        }
        group = group << 6 | static_cast<uint32_t>(value);
        if (++letterCount == 4) {
            // No masks are needed, since `store` keeps only the low eight bits.
            store(group >> 16);
            store(group >> 8);
            store(group);
            group = 0;
            letterCount = 0;
        }
    }
    switch (letterCount) {
        case 3:
            // Three letters carry 18 bits, of which the lowest two are dropped: "TWE" gives the
            // group 79236, then 77 and 97, the bytes 4D 61.
            store(group >> 10);
            store(group >> 2);
            break;
        case 2:
            store(group >> 4);
            break;
        case 1:
            store(group << 2);
            break;
        default:
            break;
    }
    // The zero byte is not part of the returned length.
    if (bytes != nullptr && byteIndex < outDataSize) {
        bytes[byteIndex] = 0;
    }
    return byteIndex;
}
