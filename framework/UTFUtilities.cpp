/*
 * Converts between the three encodings by joining a decoder for the source to a writer for the
 * target. The decoder walks the input and hands each value, with a Decoded kind, to a sink; the
 * sink encodes the value and puts the units into a Writer, which counts them and stores them if it
 * has a buffer. The ...Extended converters set up this chain. The length functions run them
 * without a buffer, the string-returning functions run them twice, and the well-formedness checks
 * use a decoder with a sink that writes nothing.
 */
#include "framework/UTFUtilities.h"

#include <cstdint>

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// What a decoder hands to its sink along with each value.
enum class Decoded {
    CHARACTER,
    // Only utf8StringToUTF16StringExtended looks for this kind; the other sinks handle it like
    // CHARACTER.
    FOUR_BYTE_SEQUENCE,  // a complete four-byte UTF-8 sequence
    REPLACEMENT,         // malformed input, replaced by U+FFFD
};

template <class Sink>
void decodeUTF8(const char* string, size_t length, Sink&& sink) {
    // `value` gathers the bits of the sequence being read and `pending` counts the continuation
    // bytes still due; zero means the next byte starts something new.
    uint32_t value = 0;
    int pending = 0;
    bool fourBytes = false;
    for (size_t index = 0; index < length; index++) {
        uint8_t byte = static_cast<uint8_t>(string[index]);
        if (pending > 0) {
            // Continuation bytes have 10 as their top two bits. The offending byte is not looked
            // at again, so E2 41 yields one U+FFFD and no "A".
            if ((byte & 0xC0) != 0x80) {
                pending = 0;
                sink(REPLACEMENT_CHARACTER, Decoded::REPLACEMENT);
                continue;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, and
            // the sink gets the value once `pending` reaches zero.
            value = value << 6 | (byte & 0x3F);
            if (--pending == 0) {
                sink(value, fourBytes ? Decoded::FOUR_BYTE_SEQUENCE : Decoded::CHARACTER);
            }
        } else if (byte < 0x80) {
            sink(byte, Decoded::CHARACTER);
        } else if (byte < 0xC0 || byte >= 0xF8) {
            sink(REPLACEMENT_CHARACTER, Decoded::REPLACEMENT);
        } else {
            // Lead bytes C0-DF, E0-EF and F0-F7 announce one, two and three more bytes. The
            // shifted mask on the next line keeps their payload bits: 0x1F, 0x0F or 0x07.
            pending = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
            value = byte & (0x3F >> pending);
            fourBytes = pending == 3;
        }
    }
    // Input that ends inside a sequence gives one replacement for the whole unfinished piece,
    // however many of its bytes were present.
    if (pending > 0) {
        sink(REPLACEMENT_CHARACTER, Decoded::REPLACEMENT);
    }
}

bool isHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

template <class Sink>
void decodeUTF16(const char16_t* string, size_t length, Sink&& sink) {
    for (size_t index = 0; index < length; index++) {
        uint32_t unit = string[index];
        if (isHighSurrogate(unit)) {
            // The length test comes first so that a high surrogate in the last position does not
            // cause a read past the input.
            if (index + 1 < length && isLowSurrogate(string[index + 1])) {
                uint32_t low = string[index + 1];
                // Each half carries ten bits: D83D DE00 gives 0x3D << 10 | 0x200 = 0xF600, and
                // adding 0x10000 makes 0x1F600.
                sink(0x10000 + ((unit & 0x3FF) << 10 | (low & 0x3FF)), Decoded::CHARACTER);
            } else {
                sink(REPLACEMENT_CHARACTER, Decoded::REPLACEMENT);
            }
            // Steps over the second unit in both branches, so D800 0041 yields one U+FFFD and the
            // 0041 is dropped.
            index++;
        } else if (isLowSurrogate(unit)) {
            sink(REPLACEMENT_CHARACTER, Decoded::REPLACEMENT);
        } else {
            sink(unit, Decoded::CHARACTER);
        }
    }
}

template <class Sink>
void decodeUTF32(const char32_t* string, size_t length, Sink&& sink) {
    for (size_t index = 0; index < length; index++) {
        uint32_t value = string[index];
        // Surrogate values are refused here because on their own they stand for no character;
        // 0x10FFFF is the last Unicode value.
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
            sink(REPLACEMENT_CHARACTER, Decoded::REPLACEMENT);
        } else {
            sink(value, Decoded::CHARACTER);
        }
    }
}

// Output writers: count every unit, store only when there is a buffer.
template <class Unit>
class Writer {
  public:
    explicit Writer(Unit* out) : out_(out) {}

    void put(uint32_t unit) {
        if (out_ != nullptr) {
            out_[count_] = static_cast<Unit>(unit);
        }
        count_++;
    }

    // Stores the terminator after the last unit without counting it, which is why a buffer needs
    // one unit more than the returned length.
    size_t finish() {
        if (out_ != nullptr) {
            out_[count_] = 0;
        }
        return count_;
    }

  private:
    Unit* out_;
    size_t count_ = 0;
};

// The callers pass values from decodeUTF16 and decodeUTF32, which are at most 0x10FFFF, so four
// bytes are enough. Shifts bind tighter than |, so 0x20AC gives 0xE0 | 2, 0x80 | 2 and 0x80 |
// 0x2C, which is E2 82 AC.
void putUTF8(Writer<char>& writer, uint32_t value) {
    if (value < 0x80) {
        writer.put(value);
    } else if (value < 0x800) {
        writer.put(0xC0 | value >> 6);
        writer.put(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        writer.put(0xE0 | value >> 12);
        writer.put(0x80 | (value >> 6 & 0x3F));
        writer.put(0x80 | (value & 0x3F));
    } else {
        writer.put(0xF0 | value >> 18);
        writer.put(0x80 | (value >> 12 & 0x3F));
        writer.put(0x80 | (value >> 6 & 0x3F));
        writer.put(0x80 | (value & 0x3F));
    }
}

void putUTF16(Writer<char16_t>& writer, uint32_t value) {
    if (value < 0x10000) {
        writer.put(value);
    } else if (value <= 0x10FFFF) {
        // 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D make D83D. The low half needs no
        // subtraction, since 0x10000 does not touch the lowest ten bits: 0x200 makes DE00.
        writer.put(0xD800 | (value - 0x10000) >> 10);
        writer.put(0xDC00 | (value & 0x3FF));
    } else {
        writer.put(REPLACEMENT_CHARACTER);
    }
}

// A sink that notes replacements and forwards values to an output function.
template <class Put>
auto noting(bool* outReplaced, Put&& put) {
    // The flag is cleared while the sink is being built, before any decoding, so empty input also
    // leaves it false.
    if (outReplaced != nullptr) {
        *outReplaced = false;
    }
    // `put` is copied into the sink, but the converters' lambdas refer to their local Writer, so
    // the sink must not outlive the converter call that made it.
    return [outReplaced, put](uint32_t value, Decoded kind) {
        if (kind == Decoded::REPLACEMENT && outReplaced != nullptr) {
            *outReplaced = true;
        }
        put(value);
    };
}

template <class Unit>
size_t terminatedLength(const Unit* string) {
    size_t length = 0;
    // Needs a zero unit to stop at; there is no other bound.
    while (string[length] != 0) {
        length++;
    }
    return length;
}

// A sink that only notes whether a replacement happened.
struct ReplacementCheck {
    // Points at the caller's variable, because the decoder receives a temporary sink and the
    // result has to remain after it is gone.
    bool* replaced;
    void operator()(uint32_t, Decoded kind) const {
        *replaced = *replaced || kind == Decoded::REPLACEMENT;
    }
};

template <class Result, class Source>
Result allocatingConvert(size_t (*convert)(const Source*, size_t, typename Result::value_type*,
                                           bool*),
                         const Source* string, size_t length) {
    // The first pass only counts, and its result sizes the string; the second repeats the
    // conversion into that storage. Both arguments are spelled out because default arguments do
    // not apply through a function pointer.
    Result result(convert(string, length, nullptr, nullptr), 0);
    // The converter's terminator lands at data() + size(), where the string already keeps its own
    // zero, so no extra unit is reserved.
    convert(string, length, result.data(), nullptr);
    return result;
}

}  // namespace

size_t utf8StringLength(const char* string) {
    return terminatedLength(string);
}
size_t utf16StringLength(const char16_t* string) {
    return terminatedLength(string);
}
size_t utf32StringLength(const char32_t* string) {
    return terminatedLength(string);
}

// Judges only by the decoder's kind, so ED A0 80, which decodes to the surrogate 0xD800, counts as
// well formed.
bool utf8StringIsWellFormed(const char* string, size_t length) {
    bool replaced = false;
    decodeUTF8(string, length, ReplacementCheck{&replaced});
    return !replaced;
}

bool utf16StringIsWellFormed(const char16_t* string, size_t length) {
    bool replaced = false;
    decodeUTF16(string, length, ReplacementCheck{&replaced});
    return !replaced;
}

bool utf32StringIsWellFormed(const char32_t* string, size_t length) {
    bool replaced = false;
    decodeUTF32(string, length, ReplacementCheck{&replaced});
    return !replaced;
}

// A null buffer makes the Writer count without storing, so the length comes from the same branches
// as the conversion and costs a full decode. F0 9F 98 80 counts as 2 units.
size_t utf8StringUTF16Length(const char* string, size_t length) {
    return utf8StringToUTF16StringExtended(string, length, nullptr);
}
size_t utf8StringUTF32Length(const char* string, size_t length) {
    return utf8StringToUTF32StringExtended(string, length, nullptr);
}
size_t utf16StringUTF8Length(const char16_t* string, size_t length) {
    return utf16StringToUTF8StringExtended(string, length, nullptr);
}
size_t utf16StringUTF32Length(const char16_t* string, size_t length) {
    return utf16StringToUTF32StringExtended(string, length, nullptr);
}
size_t utf32StringUTF8Length(const char32_t* string, size_t length) {
    return utf32StringToUTF8StringExtended(string, length, nullptr);
}
size_t utf32StringUTF16Length(const char32_t* string, size_t length) {
    return utf32StringToUTF16StringExtended(string, length, nullptr);
}

size_t utf8StringToUTF16StringExtended(const char* string, size_t length, char16_t* outString,
                                       bool* outReplaced) {
    Writer<char16_t> writer(outString);
    if (outReplaced != nullptr) {
        *outReplaced = false;
    }
    // The sink is written out here instead of using noting, which does not pass the kind on, and
    // the choice below depends on it.
    decodeUTF8(string, length, [&](uint32_t value, Decoded kind) {
        if (kind == Decoded::REPLACEMENT && outReplaced != nullptr) {
            *outReplaced = true;
        }
        // Shorter sequences pass on as single units, whatever they decode to; a four-byte
        // sequence holds an overlong value, a supplementary character or one beyond Unicode.
        if (kind == Decoded::FOUR_BYTE_SEQUENCE) {
            putUTF16(writer, value);
        } else {
            // Three-byte sequences carry 16 bits at most, so the value fits one unit.
            writer.put(value);
        }
    });
    return writer.finish();
}

size_t utf8StringToUTF32StringExtended(const char* string, size_t length, char32_t* outString,
                                       bool* outReplaced) {
    Writer<char32_t> writer(outString);
    // Each decoded value takes one unit: F0 9F 98 80 is stored as 0x1F600.
    decodeUTF8(string, length, noting(outReplaced, [&](uint32_t value) { writer.put(value); }));
    return writer.finish();
}

size_t utf16StringToUTF8StringExtended(const char16_t* string, size_t length, char* outString,
                                       bool* outReplaced) {
    Writer<char> writer(outString);
    // decodeUTF16 has already joined or replaced surrogates, so putUTF8 never encodes one.
    decodeUTF16(string, length,
                noting(outReplaced, [&](uint32_t value) { putUTF8(writer, value); }));
    return writer.finish();
}

size_t utf16StringToUTF32StringExtended(const char16_t* string, size_t length, char32_t* outString,
                                        bool* outReplaced) {
    Writer<char32_t> writer(outString);
    // A pair, valid or broken, gives one value and other units give one each, so the result is
    // never longer than the input.
    decodeUTF16(string, length, noting(outReplaced, [&](uint32_t value) { writer.put(value); }));
    return writer.finish();
}

size_t utf32StringToUTF8StringExtended(const char32_t* string, size_t length, char* outString,
                                       bool* outReplaced) {
    Writer<char> writer(outString);
    decodeUTF32(string, length,
                noting(outReplaced, [&](uint32_t value) { putUTF8(writer, value); }));
    return writer.finish();
}

size_t utf32StringToUTF16StringExtended(const char32_t* string, size_t length, char16_t* outString,
                                        bool* outReplaced) {
    Writer<char16_t> writer(outString);
    // Surrogate units in the output come only in pairs made by putUTF16, since decodeUTF32
    // replaces surrogate values in the input.
    decodeUTF32(string, length,
                noting(outReplaced, [&](uint32_t value) { putUTF16(writer, value); }));
    return writer.finish();
}

std::u16string utf8StringToUTF16String(const char* string, size_t length) {
    // The result type is named explicitly because it cannot be deduced from the arguments; the
    // source unit type is.
    return allocatingConvert<std::u16string>(utf8StringToUTF16StringExtended, string, length);
}
std::u32string utf8StringToUTF32String(const char* string, size_t length) {
    return allocatingConvert<std::u32string>(utf8StringToUTF32StringExtended, string, length);
}
std::string utf16StringToUTF8String(const char16_t* string, size_t length) {
    return allocatingConvert<std::string>(utf16StringToUTF8StringExtended, string, length);
}
std::u32string utf16StringToUTF32String(const char16_t* string, size_t length) {
    return allocatingConvert<std::u32string>(utf16StringToUTF32StringExtended, string, length);
}
std::string utf32StringToUTF8String(const char32_t* string, size_t length) {
    return allocatingConvert<std::string>(utf32StringToUTF8StringExtended, string, length);
}
std::u16string utf32StringToUTF16String(const char32_t* string, size_t length) {
    // `length` counts input units only; the result may be up to twice as long, as values from
    // 0x10000 up take two units.
    return allocatingConvert<std::u16string>(utf32StringToUTF16StringExtended, string, length);
}
