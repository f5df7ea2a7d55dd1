/*
 * Checks the static helpers in Serialization that validate bitfields and enumerations against
 * their name lists and turn status codes into text. The helpers need no writer or reader: each
 * takes a value with its names and returns 0 or one error code. Where an input breaks two rules at
 * once, the expected code also fixes which rule is tested first.
 */
#include <gtest/gtest.h>

#include "serialization/Serialization.h"

namespace {

TEST(Serialization, BitfieldChecks) {
    struct Case {
        uint64_t value;
        unsigned width;
        std::vector<const char*> names;
        int32_t expected;
    };
    const std::vector<const char*> nine = {"a", "b", "c", "d", "e", "f", "g", "h", "a"};
    // A repeated name is an error even when its bit isn't set, as with 0x01 and the second "a" at
    // index 2. In the 0x200 row bit 9 has no name either, yet the repeated ninth name wins. With
    // value 0 an empty list is enough.
    const Case cases[] = {
        {0x05, 8, {"a", "b", "c"}, 0},
        {0x08, 8, {"a", "b", "c"}, SERIALIZATION_ERROR_UNNAMED_BIT},
        {0x01, 8, {"a", "b", "a"}, SERIALIZATION_ERROR_DUPLICATE_BIT},
        {0x00, 8, {}, 0},
        {0x01, 8, {}, SERIALIZATION_ERROR_UNNAMED_BIT},
        // Only the first `width` names count: a repeated ninth name is never examined.
        {0xFF, 8, nine, 0},
        {0x200, 16, nine, SERIALIZATION_ERROR_DUPLICATE_BIT},
        {uint64_t{1} << 63, 64, {"a"}, SERIALIZATION_ERROR_UNNAMED_BIT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            Serialization::checkBitfieldErrors(
                c.value, c.width, std::span<const char* const>(c.names.data(), c.names.size())),
            c.expected)
            << "value " << c.value << " width " << c.width;
    }
    EXPECT_EQ(Serialization::checkBitfield8Errors(0x05, {"a", "b", "c"}), 0);
    // A null name ends the list.
    EXPECT_EQ(Serialization::checkBitfield8Errors(0x04, {"a", "b", nullptr, "c"}),
              SERIALIZATION_ERROR_UNNAMED_BIT);
}

TEST(Serialization, EnumerationChecks) {
    EXPECT_EQ(Serialization::checkEnumerationErrors(2, {{"a", 1}, {"b", 2}}), 0);
    EXPECT_EQ(Serialization::checkEnumerationErrors(3, {{"a", 1}, {"b", 2}}),
              SERIALIZATION_ERROR_ENUM_NOT_NAMED);
    EXPECT_EQ(Serialization::checkEnumerationErrors(1, {{"a", 1}, {"a", 2}}),
              SERIALIZATION_ERROR_DUPLICATE_ENUM_NAME);
    EXPECT_EQ(Serialization::checkEnumerationErrors(1, {{"a", 1}, {"b", 1}}),
              SERIALIZATION_ERROR_DUPLICATE_ENUM_VALUE);
    // The equal value is found before the equal name.
    EXPECT_EQ(Serialization::checkEnumerationErrors(1, {{"a", 1}, {"a", 1}}),
              SERIALIZATION_ERROR_DUPLICATE_ENUM_VALUE);
    // A pair with a null name ends the table, so its value 0 doesn't clash with the 0 of "x".
    static const EnumerationPair table[] = {{"x", 0}, {"y", 1}, {nullptr, 0}};
    EXPECT_EQ(Serialization::checkEnumerationErrors(1, table), 0);
    // Unlike a bitfield, an enumeration value of 0 still needs a name, so an empty list always
    // fails.
    EXPECT_EQ(Serialization::checkEnumerationErrors(0, {}), SERIALIZATION_ERROR_ENUM_NOT_NAMED);
}

TEST(Serialization, ErrorStrings) {
    EXPECT_STREQ(Serialization::errorString(0), "No error");
    EXPECT_STREQ(Serialization::errorString(2),
                 "The requested key is not present in the current dictionary or structure");
    EXPECT_STREQ(Serialization::errorString(16),
                 "An attempt was made to save data without having serialized anything");
    // Codes without a text of their own, negative ones included, give a fallback string rather
    // than a null pointer.
    EXPECT_STREQ(Serialization::errorString(17), "Unknown error");
    EXPECT_STREQ(Serialization::errorString(-1), "Unknown error");
}

}  // namespace
