#pragma once

#include <cstddef>
#include <string>

// Conversions between UTF-8 (char), UTF-16 (char16_t) and UTF-32 (char32_t) in the machine's
// byte order. Strings are passed with their length in units and may contain zero units. No
// conversion fails: each malformed piece of input becomes one U+FFFD, and the ...Extended
// converters report whether that happened. A byte-order mark is an ordinary character.
//
// Malformed UTF-8: a continuation byte (0x80-0xBF) or a byte 0xF8-0xFF outside a sequence; a
// sequence broken by a byte that is not a continuation byte (that byte is consumed with it); a
// sequence cut by the end of the input. Only structure is checked: overlong forms and encoded
// surrogates decode to the bits they hold.
// Malformed UTF-16: a lone low surrogate; a high surrogate followed by anything but a low
// surrogate (the following unit is consumed with it) or by the end of the input.
// Malformed UTF-32: values 0xD800-0xDFFF and values above 0x10FFFF.

// Units before the first zero unit.
size_t utf8StringLength(const char* string);
size_t utf16StringLength(const char16_t* string);
size_t utf32StringLength(const char32_t* string);

// True when converting the string would produce no replacement character.
bool utf8StringIsWellFormed(const char* string, size_t length);
bool utf16StringIsWellFormed(const char16_t* string, size_t length);
bool utf32StringIsWellFormed(const char32_t* string, size_t length);

// The number of units the matching converter produces, terminator excluded.
size_t utf8StringUTF16Length(const char* string, size_t length);
size_t utf8StringUTF32Length(const char* string, size_t length);
size_t utf16StringUTF8Length(const char16_t* string, size_t length);
size_t utf16StringUTF32Length(const char16_t* string, size_t length);
size_t utf32StringUTF8Length(const char32_t* string, size_t length);
size_t utf32StringUTF16Length(const char32_t* string, size_t length);

// Convert into `outString`, which must hold the converted length plus one unit for the
// terminator (nothing is stored when it is null). Return the number of units written,
// terminator excluded; *outReplaced tells whether any replacement character was produced.
//
// From UTF-8 to UTF-16, one- to three-byte sequences become one unit each, exactly as decoded;
// a four-byte sequence becomes a surrogate pair, or one unit when its (overlong) value is below
// 0x10000, or U+FFFD when its value lies above 0x10FFFF.
size_t utf8StringToUTF16StringExtended(const char* string, size_t length, char16_t* outString,
                                       bool* outReplaced = nullptr);
size_t utf8StringToUTF32StringExtended(const char* string, size_t length, char32_t* outString,
                                       bool* outReplaced = nullptr);
size_t utf16StringToUTF8StringExtended(const char16_t* string, size_t length, char* outString,
                                       bool* outReplaced = nullptr);
size_t utf16StringToUTF32StringExtended(const char16_t* string, size_t length, char32_t* outString,
                                        bool* outReplaced = nullptr);
size_t utf32StringToUTF8StringExtended(const char32_t* string, size_t length, char* outString,
                                       bool* outReplaced = nullptr);
size_t utf32StringToUTF16StringExtended(const char32_t* string, size_t length, char16_t* outString,
                                        bool* outReplaced = nullptr);

// The converted string as a new string.
std::u16string utf8StringToUTF16String(const char* string, size_t length);
std::u32string utf8StringToUTF32String(const char* string, size_t length);
std::string utf16StringToUTF8String(const char16_t* string, size_t length);
std::u32string utf16StringToUTF32String(const char16_t* string, size_t length);
std::string utf32StringToUTF8String(const char32_t* string, size_t length);
std::u16string utf32StringToUTF16String(const char32_t* string, size_t length);
