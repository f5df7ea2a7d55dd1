/*
 * Pins the random generator to exact values: the same seed must give the same numbers, whether
 * through a Ranrot object or through the free functions that share one instance.
 */
#include <gtest/gtest.h>

#include "framework/Ranrot.h"

TEST(Ranrot, SequencesFromKnownSeeds) {
    Ranrot generator;
    EXPECT_EQ(generator.lo, 0u);
    EXPECT_EQ(generator.hi, 0xFFFFFFFFu);
    EXPECT_EQ(generator.irand(), -65537);
    EXPECT_EQ(generator.irand(), -131075);
    EXPECT_EQ(generator.irand(), -393223);

    generator.sdrand(1);
    EXPECT_EQ(generator.irand(), -131072);
    EXPECT_EQ(generator.irand(), -131073);
    EXPECT_EQ(generator.irand(), -327683);

    // Reseeding restarts the sequence. uirand gives the first irand value without its top bit:
    // -131072 is 0xFFFE0000, which becomes 0x7FFE0000.
    generator.sdrand(1);
    EXPECT_EQ(generator.uirand(), 0x7FFE0000u);
}

TEST(Ranrot, StirringZeroOrNegativeStepsChangesNothing) {
    Ranrot generator;
    generator.sdrand(42);
    generator.stirrand(0);
    generator.stirrand(-5);
    EXPECT_EQ(generator.lo, 42u);
    EXPECT_EQ(generator.hi, ~42u);
    generator.stirrand(2);
    // Stirring by 2 must leave the same hi as drawing two numbers and dropping them.
    Ranrot stepped;
    stepped.sdrand(42);
    stepped.irand();
    stepped.irand();
    EXPECT_EQ(generator.hi, stepped.hi);
}

TEST(Ranrot, FloatRanges) {
    Ranrot generator;
    generator.sdrand(7);
    for (int index = 0; index < 1000; index++) {
        float unsignedValue = generator.ufrand(2.5f);
        EXPECT_GE(unsignedValue, 0.0f);
        EXPECT_LE(unsignedValue, 2.5f);
        float signedValue = generator.frand(8.0f);
        // The negative end has a little slack for rounding, the positive end none.
        EXPECT_GE(signedValue, -8.00001f);
        EXPECT_LE(signedValue, 8.0f);
    }
}

TEST(Ranrot, SharedInstanceServesTheFreeFunctions) {
    sdrand(1);
    EXPECT_EQ(irand(), -131072);
    EXPECT_EQ(&Ranrot_sharedInstance(), &Ranrot_sharedInstance());
}
