/*
 * Checks that a pool releases what was recorded in it exactly once, and that its stack warns at
 * both ends instead of failing. The stack is static state that outlives a test, so each test pops
 * what it opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/AutoFreePool.h"

namespace {

void countCall(void* context) {
    ++*static_cast<int*>(context);
}

// Records another callback while the pool is being emptied, so one registration adds two to the
// counter.
void addsAnotherCallback(void* context) {
    ++*static_cast<int*>(context);
    AutoFreePool::addCallback(countCall, context);
}

}  // namespace

TEST(AutoFreePool, AddWithoutAPoolOpensOneAndEmptyReleasesOnce) {
    int calls = 0;
    void* block = std::malloc(16);
    EXPECT_EQ(AutoFreePool::add(block), block);
    AutoFreePool::addCallback(addsAnotherCallback, &calls);
    AutoFreePool::empty();  // frees the block (a double free would be caught by the sanitizer)
    EXPECT_EQ(calls, 2);    // the callback recorded during the pass ran in the same pass
    AutoFreePool::empty();
    EXPECT_EQ(calls, 2);
    // Closes the pool that add() opened; the next test counts its depth from an empty stack.
    AutoFreePool::pop();
}

TEST(AutoFreePool, OverflowAndUnderflowWarn) {
    testing::internal::CaptureStderr();
    // Seventeen pushes: sixteen fit and the last one is refused with the warning.
    for (int index = 0; index < AutoFreePool::MAX_DEPTH + 1; index++) {
        AutoFreePool::push();
    }
    std::string overflow = testing::internal::GetCapturedStderr();
    EXPECT_EQ(overflow,
              "Warning: AutoFreePool maximum stack depth (16) exceeded; couldn't push another pool "
              "as requested\n");
    for (int index = 0; index < AutoFreePool::MAX_DEPTH; index++) {
        AutoFreePool::pop();
    }
    testing::internal::CaptureStderr();
    // The refused push did not count, so sixteen pops emptied the stack and this one finds
    // nothing.
    AutoFreePool::pop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: AutoFreePool stack underflow; you've popped more times than you've "
              "pushed\n");
}
