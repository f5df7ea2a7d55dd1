#pragma once

#include <cstdarg>
#include <cstddef>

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
