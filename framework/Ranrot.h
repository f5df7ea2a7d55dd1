#pragma once

#include <cstdint>

#include "framework/BurlObject.h"

// The small, fast pseudo-random generator behind the presentation's jitter and sparkles.
// Not used for anything that reaches a file or the simulation.
class Ranrot : public BurlObject {
  public:
    Ranrot() = default;

    virtual void sdrand(uint32_t seed);
    virtual void stirrand(int32_t steps);
    virtual uint32_t uirand();          // 0 to 2147483647
    virtual int32_t irand();            // any 32-bit value
    virtual float ufrand(float range);  // 0 to range
    virtual float frand(float range);   // about -range to range

    uint32_t lo = 0;
    uint32_t hi = 0xFFFFFFFF;

  private:
    void step();
};

// The process-wide generator, created on first use.
Ranrot& Ranrot_sharedInstance();

void sdrand(uint32_t seed);
void stirrand(int32_t steps);
uint32_t uirand();
int32_t irand();
float ufrand(float range);
float frand(float range);
