/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32, including how broken input is repaired
 * with U+FFFD. Each case goes through the length function, the converter that writes into a
 * caller's buffer, the form that returns a string and the well-formedness check, and all of them
 * must tell the same story. The length functions have to count the repaired output, since buffers
 * are sized from them with one extra unit for the terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/UTFUtilities.h"

namespace {

// Every converter run into a buffer of its length function's size plus one, checking that the
// length, the result, the terminator and the allocating form agree.
struct Converted8 {
    std::u16string utf16;
    std::u32string utf32;
    // Written by the converters through a pointer; true when the input had to be repaired.
    bool replaced16, replaced32;
};

Converted8 fromUTF8(const std::string& input) {
    Converted8 result;
    size_t length16 = utf8StringUTF16Length(input.data(), input.size());
    // The '?' filling makes a missing terminator visible, because the last unit would then not be
    // 0.
    result.utf16.assign(length16 + 1, u'?');
    EXPECT_EQ(utf8StringToUTF16StringExtended(input.data(), input.size(), result.utf16.data(),
                                              &result.replaced16),
              length16);
    EXPECT_EQ(result.utf16[length16], 0);
    // Drops the terminator so that the string compares equal to the one from the allocating form.
    result.utf16.resize(length16);
    EXPECT_EQ(utf8StringToUTF16String(input.data(), input.size()), result.utf16);

    size_t length32 = utf8StringUTF32Length(input.data(), input.size());
    result.utf32.assign(length32 + 1, U'?');
    EXPECT_EQ(utf8StringToUTF32StringExtended(input.data(), input.size(), result.utf32.data(),
                                              &result.replaced32),
              length32);
    EXPECT_EQ(result.utf32[length32], 0);
    result.utf32.resize(length32);
    EXPECT_EQ(utf8StringToUTF32String(input.data(), input.size()), result.utf32);

    // Both targets read the same input, so they must agree on whether it was repaired. The caller
    // can therefore check replaced32 alone.
    EXPECT_EQ(result.replaced16, result.replaced32);
    EXPECT_EQ(utf8StringIsWellFormed(input.data(), input.size()), !result.replaced32);
    return result;
}

}  // namespace

TEST(Unicode, UTF8DecodingAndReplacement) {
    // Reading UTF-8 is lenient: only a broken sequence structure is repaired. The overlong form C0
    // 80 gives a zero character and ED A0 80 gives the lone surrogate 0xD800, both without a
    // replacement. F0 81 81 81 is decoded by its bits as well: (1 << 12) + (1 << 6) + 1 = 0x1041.
    struct Case {
        std::string utf8;
        std::u32string utf32;
        std::u16string utf16;
        // Speaks of the reading side only. F7 BF BF BF decodes to 0x1FFFFF, which UTF-16 cannot
        // hold and which becomes U+FFFD there, yet the flag stays false.
        bool replaced;
    } cases[] = {
        {"", U"", u"", false},
        {"A\x80"
         "B",
         U"A\uFFFDB", u"A\uFFFDB", true},
        {"\xE2\x82\x41", U"\uFFFD", u"\uFFFD", true},  // the breaking byte goes with it
        {"\xE2\x82", U"\uFFFD", u"\uFFFD", true},
        {"\xF8x\xFF", U"\uFFFDx\uFFFD", u"\uFFFDx\uFFFD", true},
        {"\xF0\x9F\x98\x80", U"\U0001F600", u"\xD83D\xDE00", false},
        {std::string("\xC0\x80", 2), std::u32string(1, 0), std::u16string(1, 0), false},
        {"\xED\xA0\x80", std::u32string(1, 0xD800), std::u16string(1, 0xD800), false},
        {"\xEF\xBF\xBD", U"\uFFFD", u"\uFFFD", false},  // a U+FFFD in the input is no repair
        {"\xC3\xA9\xE2\x82\xAC", U"\u00E9\u20AC", u"\u00E9\u20AC", false},
        // Four-byte sequences outside the supplementary planes.
        {"\xF0\x81\x81\x81", U"\u1041", u"\u1041", false},
        {"\xF7\xBF\xBF\xBF", std::u32string(1, 0x1FFFFF), u"\uFFFD", false},
    };
    for (const Case& test : cases) {
        Converted8 result = fromUTF8(test.utf8);
        EXPECT_EQ(result.utf32, test.utf32) << testing::PrintToString(test.utf8);
        EXPECT_EQ(result.utf16, test.utf16) << testing::PrintToString(test.utf8);
        EXPECT_EQ(result.replaced32, test.replaced) << testing::PrintToString(test.utf8);
    }
}

TEST(Unicode, UTF16DecodingAndReplacement) {
    // A high surrogate without a low one takes the following unit with it, so D800 0041 gives a
    // single U+FFFD and the A is lost. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. U+FEFF is kept like any other character, and the last case holds the values where
    // UTF-8 grows: 7F takes one byte, 80 and 7FF two, 800 three.
    struct Case {
        std::u16string utf16;
        std::string utf8;
        std::u32string utf32;
        bool replaced;
    } cases[] = {
        {u"", "", U"", false},
        {u"\xD800\x0041", "\xEF\xBF\xBD", U"\uFFFD", true},
        {u"\xDC00", "\xEF\xBF\xBD", U"\uFFFD", true},
        {u"a\xD800", "a\xEF\xBF\xBD", U"a\uFFFD", true},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80", U"\U0001F600", false},
        {u"\xFEFF", "\xEF\xBB\xBF", U"\uFEFF", false},
        {u"\x7F\x80\x7FF\x800", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80", U"\x7F\x80\x7FF\x800", false},
    };
    for (const Case& test : cases) {
        const char16_t* input = test.utf16.data();
        size_t size = test.utf16.size();
        std::string label = testing::PrintToString(test.utf16);

        size_t length8 = utf16StringUTF8Length(input, size);
        std::string utf8(length8 + 1, '?');
        // Starts as the opposite of the expected value, so a converter that does not write the
        // flag fails the test.
        bool replaced = !test.replaced;
        EXPECT_EQ(utf16StringToUTF8StringExtended(input, size, utf8.data(), &replaced), length8);
        EXPECT_EQ(utf8[length8], '\0') << label;
        utf8.resize(length8);
        EXPECT_EQ(utf8, test.utf8) << label;
        EXPECT_EQ(replaced, test.replaced) << label;
        EXPECT_EQ(utf16StringToUTF8String(input, size), test.utf8) << label;

        size_t length32 = utf16StringUTF32Length(input, size);
        EXPECT_EQ(length32, test.utf32.size()) << label;
        EXPECT_EQ(utf16StringToUTF32String(input, size), test.utf32) << label;
        EXPECT_EQ(utf16StringIsWellFormed(input, size), !test.replaced) << label;
    }
}

TEST(Unicode, UTF32ReadingAndReplacement) {
    // Reading UTF-32 is stricter than reading UTF-8: surrogate values such as 0xDFFF and values
    // above 0x10FFFF are replaced. U+10FFFF is the largest one kept: less 0x10000 it is 0xFFFFF,
    // ten one-bits for each half, hence DBFF DFFF.
    struct Case {
        std::u32string utf32;
        std::string utf8;
        std::u16string utf16;
        bool replaced;
    } cases[] = {
        {U"", "", u"", false},
        {std::u32string(1, 0x110000), "\xEF\xBF\xBD", u"\uFFFD", true},
        {std::u32string(1, 0xDFFF), "\xEF\xBF\xBD", u"\uFFFD", true},
        {U"\U0010FFFF", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF", false},
        {U"\U00010000z", "\xF0\x90\x80\x80z", u"\xD800\xDC00z", false},
    };
    for (const Case& test : cases) {
        const char32_t* input = test.utf32.data();
        size_t size = test.utf32.size();
        std::string label = testing::PrintToString(test.utf32);

        bool replaced8 = !test.replaced, replaced16 = !test.replaced;
        std::string utf8(utf32StringUTF8Length(input, size) + 1, '?');
        // The returned length leaves out the terminator, so resizing to it also removes the extra
        // unit.
        utf8.resize(utf32StringToUTF8StringExtended(input, size, utf8.data(), &replaced8));
        std::u16string utf16(utf32StringUTF16Length(input, size) + 1, u'?');
        utf16.resize(utf32StringToUTF16StringExtended(input, size, utf16.data(), &replaced16));
        EXPECT_EQ(utf8, test.utf8) << label;
        EXPECT_EQ(utf16, test.utf16) << label;
        EXPECT_EQ(replaced8, test.replaced) << label;
        EXPECT_EQ(replaced16, test.replaced) << label;
        EXPECT_EQ(utf32StringToUTF8String(input, size), test.utf8) << label;
        EXPECT_EQ(utf32StringToUTF16String(input, size), test.utf16) << label;
        EXPECT_EQ(utf32StringIsWellFormed(input, size), !test.replaced) << label;
    }
}

// Without a length, counting stops at the first zero unit. With a null output buffer the converter
// writes nothing but still returns the length, here 3.
TEST(Unicode, TerminatedLengthsAndConvertingWithoutABuffer) {
    EXPECT_EQ(utf8StringLength("abc\0def"), 3u);
    EXPECT_EQ(utf16StringLength(u"ab\0c"), 2u);
    EXPECT_EQ(utf32StringLength(U""), 0u);
    // Embedded zero units are ordinary characters when a length is given.
    EXPECT_EQ(utf16StringToUTF8StringExtended(u"a\0b", 3, nullptr), 3u);
    EXPECT_EQ(utf16StringToUTF8String(u"a\0b", 3), std::string("a\0b", 3));
}
