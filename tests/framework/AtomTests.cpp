/*
 * Checks that interning maps equal texts to one address, so atoms can be compared by address, and
 * that this holds for colliding texts, null and texts registered in place. Interned texts stay in
 * a table shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/Atom.h"
#include "framework/Lookup3.h"

TEST(Atom, InterningTheSameTextGivesTheSameAddress) {
    std::string first = "key_down";
    std::string second = "key_down";
    Atom a = Atom::fromString(first.c_str());
    Atom b = Atom::fromString(second.c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.c_str(), b.c_str());
    // The atom points at its own copy of the text, not at the caller's buffer.
    EXPECT_NE(a.c_str(), first.c_str());
    EXPECT_STREQ(a.c_str(), "key_down");
}

TEST(Atom, DifferentTextsInOneBucketStayDistinct) {
    // Find a text that lands in the same 1024-bucket slot as "key_down".
    uint32_t bucket = hashlittle("key_down", 8, 0) % 1024;
    std::string other;
    for (int index = 0; other.empty(); index++) {
        std::string candidate = "text" + std::to_string(index);
        if (hashlittle(candidate.data(), candidate.size(), 0) % 1024 == bucket) {
            other = candidate;
        }
    }
    Atom a = Atom::fromString("key_down");
    Atom b = Atom::fromString(other);
    EXPECT_NE(a, b);
    // Both texts are looked up again once both are present, so a search that looked only at the
    // first entry of the bucket would fail here.
    EXPECT_EQ(b, Atom::fromString(other));
    EXPECT_EQ(a, Atom::fromString("key_down"));
}

TEST(Atom, NullTextGivesTheNullAtom) {
    Atom atom = Atom::fromString(static_cast<const char*>(nullptr));
    EXPECT_TRUE(atom.isNull());
    EXPECT_EQ(atom, Atom());
}

TEST(Atom, StaticAddressBecomesTheAtom) {
    static const char text[] = "an atom registered by address";
    // The atom keeps this very address, so the array must be static to outlive it.
    Atom atom = Atom::registerStaticAddress(text);
    EXPECT_EQ(atom.c_str(), text);
    EXPECT_EQ(Atom::fromString(std::string(text)).c_str(), text);
}

TEST(AtomDeathTest, RegisteringAnExistingTextAborts) {
    // Interning stores a copy elsewhere, so the array below has the same text at a second address.
    Atom::fromString("already interned");
    static const char text[] = "already interned";
    EXPECT_DEATH(Atom::registerStaticAddress(text),
                 "ERROR: Atom_registerStaticAddress called with string \"already interned\" at "
                 "address 0x[0-9a-f]+, which is already registered at address 0x[0-9a-f]+");
}
