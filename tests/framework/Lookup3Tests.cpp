/*
 * Pins the hash functions to known results, then checks that the forms taking words, little-endian
 * bytes and big-endian bytes agree with each other. In the two-result calls, c and b are seeds on
 * entry and hashes on return, so they are set afresh before each call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/Lookup3.h"

namespace {
const char* const FOUR_SCORE = "Four score and seven years ago";
}

TEST(Lookup3, PublishedValues) {
    EXPECT_EQ(hashlittle("", 0, 0), 0xdeadbeefu);
    EXPECT_EQ(hashlittle("", 0, 0xdeadbeef), 0xbd5b7ddeu);
    EXPECT_EQ(hashlittle(FOUR_SCORE, 30, 0), 0x17770551u);
    EXPECT_EQ(hashlittle(FOUR_SCORE, 30, 1), 0xcd628161u);

    struct Case {
        const char* text;
        uint32_t c, b, expectedC, expectedB;
    } cases[] = {
        {"", 0, 0, 0xdeadbeef, 0xdeadbeef},
        {"", 0, 0xdeadbeef, 0xbd5b7dde, 0xdeadbeef},
        {"", 0xdeadbeef, 0xdeadbeef, 0x9c093ccd, 0xbd5b7dde},
        {FOUR_SCORE, 0, 0, 0x17770551, 0xce7226e6},
        {FOUR_SCORE, 0, 1, 0xe3607cae, 0xbd371de4},
        {FOUR_SCORE, 1, 0, 0xcd628161, 0x6cbea4b3},
    };
    for (const Case& test : cases) {
        uint32_t c = test.c, b = test.b;
        hashlittle2(test.text, std::strlen(test.text), &c, &b);
        EXPECT_EQ(c, test.expectedC) << test.text << " " << test.c << " " << test.b;
        EXPECT_EQ(b, test.expectedB) << test.text << " " << test.c << " " << test.b;
    }
}

TEST(Lookup3, WordAndByteFormsAgreeForEveryLength) {
    uint32_t words[16];
    uint8_t bigEndian[64];
    for (uint32_t index = 0; index < 16; index++) {
        // The first word is 0x9f357abd, whose four bytes all differ, so a wrong byte order changes
        // the hash.
        words[index] = 0x01020304u * (index + 1) ^ 0x9e3779b9u;
        for (int byte = 0; byte < 4; byte++) {
            // Shifts of 24, 16, 8 and 0 store the highest byte first.
            bigEndian[index * 4 + byte] = static_cast<uint8_t>(words[index] >> (24 - 8 * byte));
        }
    }
    // The hash works in blocks of three words, so these counts cover every possible remainder, as
    // well as empty input.
    for (size_t count = 0; count <= 16; count++) {
        // Word arrays read as little-endian bytes on this machine.
        EXPECT_EQ(hashword(words, count, 7), hashlittle(words, count * 4, 7)) << count;
        EXPECT_EQ(hashword(words, count, 7), hashbig(bigEndian, count * 4, 7)) << count;
        // The two seeds differ so that mixing them up would show.
        uint32_t c1 = 3, b1 = 5, c2 = 3, b2 = 5;
        hashword2(words, count, &c1, &b1);
        hashlittle2(words, count * 4, &c2, &b2);
        EXPECT_EQ(c1, c2);
        EXPECT_EQ(b1, b2);
    }
}
