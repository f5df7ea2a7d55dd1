/*
 * Checks Base64 in both directions, including noisy input and buffers that are too small. The
 * helpers call each function twice, first with a null buffer to learn the full length and then to
 * store, and the tests rely on the returned length being the same whatever the buffer size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/Base64.h"

namespace {

std::string encode(const std::string& data) {
    size_t length = encodeBase64(data.data(), data.size(), nullptr, 0);
    // One extra byte leaves room for the terminator, and the '?' filling makes a missing one
    // visible.
    std::string text(length + 1, '?');
    EXPECT_EQ(encodeBase64(data.data(), data.size(), text.data(), text.size()), length);
    EXPECT_EQ(text[length], '\0');
    text.resize(length);
    return text;
}

std::string decode(const std::string& text) {
    size_t length = decodeBase64(text.data(), text.size(), nullptr, 0);
    // Exactly sized, so the decoder has no room for a terminator here.
    std::string data(length, '?');
    EXPECT_EQ(decodeBase64(text.data(), text.size(), data.data(), data.size()), length);
    return data;
}

}  // namespace

TEST(Base64, EncodesWholeGroupsWithPadding) {
    // The last row needs an explicit length because its data ends in a zero byte. Its 24 bits
    // split into 63, 63, 56 and 0, which are the characters "//4A".
    struct Case {
        std::string data, text;
    } cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(encode(test.data), test.text) << test.text;
        EXPECT_EQ(decode(test.text), test.data) << test.text;
    }
}

TEST(Base64, EncodingIntoAShortBufferIsCutAndTerminated) {
    char text[8];
    std::memset(text, '?', sizeof(text));
    // All eight characters are reported, but only seven are stored, as the last byte goes to the
    // terminator.
    EXPECT_EQ(encodeBase64("foobar", 6, text, 8), 8u);
    EXPECT_STREQ(text, "Zm9vYmF");
    // Size 0 stores nothing at all.
    EXPECT_EQ(encodeBase64("foobar", 6, text, 0), 8u);
    EXPECT_STREQ(text, "Zm9vYmF");
}

TEST(Base64, DecodingSkipsNoiseAndKeepsShortGroups) {
    // An '=' in the middle is skipped like any other noise and does not end the input, and a
    // missing '=' at the end changes nothing.
    struct Case {
        std::string text, data;
    } cases[] = {
        {"QUJD", "ABC"},
        {"QU\nJ D\r\n", "ABC"},
        {"Q*U=J!D", "ABC"},
        {"QUI=", "AB"},
        {"QUI", "AB"},
        {"QQ==", "A"},
        {"QUJDR", std::string("ABCD", 4)},  // the lone R's six bits (010001) at the top: 0x44
        {"====", ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(decode(test.text), test.data) << test.text;
    }
}

TEST(Base64, DecodingStoresOnlyWhatFitsAndTerminatesWhenThereIsRoom) {
    uint8_t data[5];
    std::memset(data, 0xEE, sizeof(data));
    EXPECT_EQ(decodeBase64("QUJD", 4, data, 3), 3u);
    EXPECT_EQ(data[3], 0xEE);  // exactly sized: no terminator
    EXPECT_EQ(decodeBase64("QUJD", 4, data, 4), 3u);
    EXPECT_EQ(data[3], 0);
    std::memset(data, 0xEE, sizeof(data));
    // The text decodes to the four bytes "ABCD", of which two are stored; the untouched third byte
    // shows that neither data nor a terminator went past the size.
    EXPECT_EQ(decodeBase64("QUJDRA==", 8, data, 2), 4u);
    EXPECT_EQ(data[0], 'A');
    EXPECT_EQ(data[1], 'B');
    EXPECT_EQ(data[2], 0xEE);
}
