#pragma once

// Whether this build runs under AddressSanitizer. Its suite runs every whole-session replay once;
// the replays that only check what the simulation computes again (other classes, playing on
// from a restored game to the end) are left to the fast build, which CI runs them in.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZER_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZER_BUILD = true;
#else
constexpr bool SANITIZER_BUILD = false;
#endif
#else
constexpr bool SANITIZER_BUILD = false;
#endif
