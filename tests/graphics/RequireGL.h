#pragma once

// What a test does when something it needs is missing (an OpenGL context, an X server, a
// program): outside CI it is skipped, so that the summary shows it as skipped; under CI (the
// CI variable set, as CI sets it to "true") it fails with one line saying what is missing, since
// a test that cannot run there proves nothing. Both end the calling function, so use them in
// TestBody or SetUp. A test body does not run after its fixture's SetUp ended this way; a SetUp
// that calls a base fixture's SetUp must itself return when IsSkipped() or HasFatalFailure().
//
//   REQUIRE_GL_SURFACE(surface);            // surface = OffscreenSurface::shared(), or end
//   REQUIRE_OR_SKIP(GameProcess::unavailableReason());  // an empty reason: all there

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "OffscreenSurface.h"

// Whether this run is CI's, where a missing requirement fails the test rather than skipping it.
inline bool runningUnderCI() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "false") != 0 &&
           std::strcmp(ci, "0") != 0;
}

// Ends the calling test when `reason` (a std::string) is not empty.
#define REQUIRE_OR_SKIP(reason)                                                           \
    do {                                                                                  \
        const std::string requireReason_ = (reason);                                      \
        if (!requireReason_.empty()) {                                                    \
            if (runningUnderCI()) {                                                       \
                GTEST_FATAL_FAILURE_(("Cannot run under CI: " + requireReason_).c_str()); \
            }                                                                             \
            GTEST_SKIP() << requireReason_;                                               \
        }                                                                                 \
    } while (false)

// Sets `surface` to the program's shared OpenGL surface, or ends the calling test when there is
// no OpenGL context, saying why.
#define REQUIRE_GL_SURFACE(surface)                                                    \
    do {                                                                               \
        (surface) = OffscreenSurface::shared();                                        \
        REQUIRE_OR_SKIP((surface) != nullptr ? std::string()                           \
                                             : OffscreenSurface::unavailableReason()); \
    } while (false)
