#pragma once

// A stack of at most 16 pools of heap blocks (released with free) and callbacks, emptied
// together at a well-defined moment: once per pass of the game's run loop.
namespace AutoFreePool {

constexpr int MAX_DEPTH = 16;

void push();
void pop();
// Records `block` (from malloc) in the top pool, opening one if there is none; returns `block`.
void* add(void* block);
void addCallback(void (*callback)(void* context), void* context);
// Releases the top pool's blocks and runs its callbacks, in recording order.
void empty();
void initMutex(void* (*createLock)(), void (*lock)(void*), void (*unlock)(void*));

}  // namespace AutoFreePool
