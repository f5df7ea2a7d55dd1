/*
 * Steps a pair of 32-bit words and derives integers and floats from hi; the free functions share
 * one instance, so each draw moves the sequence on for later callers.
 */
#include "framework/Ranrot.h"

void Ranrot::step() {
    // An arithmetic (sign-extending) shift, not a rotation: for a negative hi the sum is 0x10000
    // below what a rotation would give.
    int32_t signedHi = static_cast<int32_t>(hi);
    uint32_t shifted = static_cast<uint32_t>(signedHi >> 16);
    hi = shifted + (hi << 16) + lo;
    // Adds the new hi, so the order of these two lines matters.
    lo += hi;
}

void Ranrot::sdrand(uint32_t seed) {
    lo = seed;
    // The complement keeps the two words from both being zero, a state that step would never
    // leave.
    hi = ~seed;
}

void Ranrot::stirrand(int32_t steps) {
    for (int32_t index = 0; index < steps; index++) {
        step();
    }
}

uint32_t Ranrot::uirand() {
    step();
    return hi & 0x7FFFFFFFu;
}

int32_t Ranrot::irand() {
    step();
    return static_cast<int32_t>(hi);
}

float Ranrot::ufrand(float range) {
    return static_cast<float>(range * static_cast<double>(uirand()) / 2147483647.0);
}

float Ranrot::frand(float range) {
    return static_cast<float>(range * static_cast<double>(irand()) / 2147483647.0);
}

Ranrot& Ranrot_sharedInstance() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static Ranrot* instance = new Ranrot();
    return *instance;
}

void sdrand(uint32_t seed) {
    Ranrot_sharedInstance().sdrand(seed);
}
void stirrand(int32_t steps) {
    Ranrot_sharedInstance().stirrand(steps);
}
uint32_t uirand() {
    return Ranrot_sharedInstance().uirand();
}
int32_t irand() {
    return Ranrot_sharedInstance().irand();
}
float ufrand(float range) {
    return Ranrot_sharedInstance().ufrand(range);
}
float frand(float range) {
    return Ranrot_sharedInstance().frand(range);
}
