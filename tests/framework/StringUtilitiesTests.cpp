/*
 * Checks that the bounded string functions stay within the given size and terminate what they
 * write, even when the text has to be cut.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/StringUtilities.h"

TEST(BoundedFormatting, AlwaysTerminatesAndReportsTheFullLength) {
    char buffer[4];
    EXPECT_EQ(snprintf_safe(buffer, sizeof(buffer), "%s", "0123456789"), 10);
    EXPECT_STREQ(buffer, "012");
    EXPECT_EQ(snprintf_safe(buffer, sizeof(buffer), "%d", 7), 1);
    EXPECT_STREQ(buffer, "7");

    char copy[5];
    // Filling with 'x' first shows that strncpy_safe pads the rest with zeros, not just one
    // terminator.
    std::memset(copy, 'x', sizeof(copy));
    EXPECT_EQ(strncpy_safe(copy, "ab", sizeof(copy)), copy);
    EXPECT_EQ(std::string(copy, sizeof(copy)), std::string("ab\0\0\0", 5));
    strncpy_safe(copy, "abcdefgh", sizeof(copy));
    EXPECT_STREQ(copy, "abcd");
}

TEST(HexString, PairsSeparatedBySpacesAndCutToFit) {
    const uint8_t bytes[] = {0x01, 0xAB};
    struct Case {
        size_t bufferSize;
        const char* expected;
    } cases[] = {
        {16, "01 AB"}, {7, "01 AB"}, {6, "01 "}, {4, "01 "}, {3, ""}, {1, ""},
    };
    // Each byte needs room for two digits and a space, plus one terminator for the whole string.
    // Two bytes thus need 2 * 3 + 1 = 7; a size of 6 drops the second byte although "01 AB" would
    // just fit.
    for (const Case& test : cases) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(printHexString(bytes, sizeof(bytes), buffer, test.bufferSize), buffer);
        EXPECT_STREQ(buffer, test.expected) << test.bufferSize;
    }
    char buffer[4] = "abc";
    EXPECT_STREQ(printHexString(bytes, 0, buffer, sizeof(buffer)), "");
}
