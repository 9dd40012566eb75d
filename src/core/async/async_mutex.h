#pragma once

#include "core/async/task.h"

#include <memory>

namespace velmora {

// Mutual exclusion between coroutines on the UI thread: one holder at a time, waiters served in
// the order they called lock(). Unlocking hands the lock straight to the next waiter, so nobody
// can slip in between. A mutex destroyed with waiters fails their tasks with a StateError; guards
// may outlive the mutex. UI thread only.
class AsyncMutex {
public:
    class Guard;

    AsyncMutex();
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;
    ~AsyncMutex();

    // A task of the guard that holds the lock; already complete when the mutex was free.
    Task<Guard> lock();
    bool isLocked() const;
    // Waiters queued behind the holder.
    int waiterCount() const;

private:
    class Core;
    std::shared_ptr<Core> m_core;
};

// Holds the lock until it is destroyed or unlock() is called. Move-only.
class AsyncMutex::Guard {
public:
    Guard() = default;
    Guard(Guard&& other) noexcept = default;
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { unlock(); }

    bool ownsLock() const noexcept { return m_core != nullptr; }
    void unlock() noexcept;

private:
    friend class AsyncMutex;
    explicit Guard(std::shared_ptr<Core> core)
        : m_core(std::move(core))
    {
    }
    std::shared_ptr<Core> m_core;
};

} // namespace velmora
