#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

// Bounded formatting and copying that always leave a terminated text, and hexadecimal dumps.
// `size` must be at least 1.

// Formats like snprintf and then terminates at index size - 1 in every case. Returns the length
// the complete output has, which exceeds size - 1 when the text was cut.
int snprintf_safe(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int vsnprintf_safe(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

// Copies at most `size` bytes of `source`, zero-fills the rest of the `size` bytes and
// terminates at index size - 1. Returns `destination`.
char* strncpy_safe(char* destination, const char* source, size_t size);

// Writes the bytes as upper-case hexadecimal pairs separated by single spaces ("01 AB"). A
// buffer too small for all of them receives the pairs that fit, each with its following space.
// Returns `buffer`.
char* printHexString(const void* bytes, size_t length, char* buffer, size_t bufferSize);

// `text` with every byte a terminal would act on shown as "\xNN" instead: the C0 controls
// (escape, carriage return, bell, ...), DEL, and the C1 controls as UTF-8 writes them (0xC2 0x80
// to 0xC2 0x9F). Every text from outside data that a message echoes goes through this, so that a
// file cannot set a terminal's title or clear it. A backslash stays as it is.
std::string escapeControlBytes(std::string_view text);
