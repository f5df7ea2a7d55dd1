#pragma once

#include <cstddef>

// Base64 with the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/"), "=" padding and no
// line breaks. Both functions return the full result length whatever the buffer size, so a
// caller measures with a null buffer first and converts into a buffer of that size (plus one
// for the encoder's terminator).

// Stores the characters that fit below `outTextSize` and a terminator (after the text, or at
// the last index when the text had to be cut). Returns 4 * ceil(dataLength / 3).
size_t encodeBase64(const void* data, size_t dataLength, char* outText, size_t outTextSize);

// Decodes every letter of the alphabet in `text` and skips all other bytes (padding, white
// space, noise). A trailing group of three letters gives two bytes, of two letters one byte, of
// one letter one byte holding its six bits at the top. Stores the bytes that fit below
// `outDataSize` and a zero byte after them when there is room. Returns the number of decoded
// bytes.
size_t decodeBase64(const char* text, size_t textLength, void* outData, size_t outDataSize);
