/*
 * Postpones freeing blocks and running callbacks until the top pool is emptied or popped. One
 * process-wide stack serves all callers, and recording with no pool open pushes the first one. The
 * public functions take the optional lock and then work through the *Locked helpers, which expect
 * it to be held already; initMutex only installs the lock.
 */
#include "framework/AutoFreePool.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct PoolCallback {
    void (*callback)(void*);
    void* context;
};

struct Pool {
    std::vector<void*> addresses;
    std::vector<PoolCallback> callbacks;
};

struct PoolStack {
    Pool pools[AutoFreePool::MAX_DEPTH];
    // Index of the top pool, not a count: -1 means that no pool is open.
    int depth = -1;
    void* lockObject = nullptr;
    void (*lock)(void*) = nullptr;
    void (*unlock)(void*) = nullptr;
};

PoolStack& stack() {
    static PoolStack* instance = new PoolStack();
    return *instance;
}

// Scoped use of the optional (re-entrant) lock.
class Locked {
  public:
    Locked() : pools_(stack()) {
        if (pools_.lock) {
            pools_.lock(pools_.lockObject);
        }
    }
    ~Locked() {
        if (pools_.unlock) {
            pools_.unlock(pools_.lockObject);
        }
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    PoolStack& pools_;
};

bool pushLocked(PoolStack& pools) {
    // The last usable index is 15, so a push at depth 15 is refused and the stack stays as it was.
    if (pools.depth >= AutoFreePool::MAX_DEPTH - 1) {
        std::fprintf(stderr,
                     "Warning: AutoFreePool maximum stack depth (%d) exceeded; couldn't push "
                     "another pool as requested\n",
                     AutoFreePool::MAX_DEPTH);
        return false;
    }
    pools.depth++;
    pools.pools[pools.depth] = Pool();
    return true;
}

void emptyLocked(PoolStack& pools) {
    if (pools.depth < 0) {
        return;
    }
    Pool& pool = pools.pools[pools.depth];
    // Blocks are freed before the callbacks run, so a callback must not touch a block recorded in
    // the same pool.
    for (void* address : pool.addresses) {
        std::free(address);
    }
    pool.addresses.clear();
    // A callback may record further callbacks; they run in this same pass.
    for (size_t index = 0; index < pool.callbacks.size(); index++) {
        // Taken out by value and by index, because a callback that records another one can
        // reallocate the vector; the loop reads the size again on each turn for the same reason.
        PoolCallback entry = pool.callbacks[index];
        entry.callback(entry.context);
    }
    pool.callbacks.clear();
}

}  // namespace

namespace AutoFreePool {

void push() {
    Locked locked;
    pushLocked(stack());
}

void pop() {
    Locked locked;
    PoolStack& pools = stack();
    if (pools.depth < 0) {
        std::fprintf(stderr,
                     "Warning: AutoFreePool stack underflow; you've popped more times than "
                     "you've pushed\n");
        return;
    }
    // A Pool holds bare addresses and its destructor frees none of them, so the contents must be
    // released before the slot is overwritten.
    emptyLocked(pools);
    pools.pools[pools.depth] = Pool();
    pools.depth--;
}

void* add(void* block) {
    Locked locked;
    PoolStack& pools = stack();
    // With no pool open, pushLocked moves the depth from -1 to 0 and the block goes into slot 0.
    if (pools.depth < 0 && !pushLocked(pools)) {
        return block;
    }
    pools.pools[pools.depth].addresses.push_back(block);
    return block;
}

void addCallback(void (*callback)(void*), void* context) {
    Locked locked;
    PoolStack& pools = stack();
    if (pools.depth < 0 && !pushLocked(pools)) {
        return;
    }
    pools.pools[pools.depth].callbacks.push_back({callback, context});
}

void empty() {
    Locked locked;
    emptyLocked(stack());
}

void initMutex(void* (*createLock)(), void (*lock)(void*), void (*unlock)(void*)) {
    PoolStack& pools = stack();
    // Only the first non-null lock is kept; a later call leaves it in place.
    if (pools.lock != nullptr) {
        return;
    }
    pools.lockObject = createLock ? createLock() : nullptr;
    pools.lock = lock;
    pools.unlock = unlock;
}

}  // namespace AutoFreePool
