/*
 * Lock state and waiter queue live in a core that the mutex and its guards share. A free mutex
 * gives out a completed task, a held one queues a completer. Destroying or unlocking a guard
 * releases the core, which completes the oldest waiter with a new guard.
 */
#include "core/async/async_mutex.h"

#include <deque>

namespace velmora {

class AsyncMutex::Core : public std::enable_shared_from_this<Core> {
public:
    bool locked = false;
    std::deque<Completer<Guard>> waiters;

    void release() noexcept
    {
        if (waiters.empty()) {
            locked = false;
            return;
        }
        // The lock passes straight to the first waiter; it stays locked in between.
        const auto next = std::move(waiters.front());
        waiters.pop_front();
        next.complete(Guard(shared_from_this()));
    }
};

AsyncMutex::AsyncMutex()
    : m_core(std::make_shared<Core>())
{
}

AsyncMutex::~AsyncMutex()
{
    // Dropping the completers fails the waiters' tasks.
    auto waiters = std::move(m_core->waiters);
    // A moved-from deque has no promised contents; cleared, it lets a guard that outlives the
    // mutex find no waiter on release.
    m_core->waiters.clear();
}

Task<AsyncMutex::Guard> AsyncMutex::lock()
{
    if (!m_core->locked) {
        m_core->locked = true;
        return Task<Guard>::ready(Guard(m_core));
    }
    Completer<Guard> waiter;
    m_core->waiters.push_back(waiter);
    return waiter.task();
}

bool AsyncMutex::isLocked() const
{
    return m_core->locked;
}

int AsyncMutex::waiterCount() const
{
    return static_cast<int>(m_core->waiters.size());
}

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept
{
    if (this != &other) {
        // Gives up the lock held so far before taking over the other one.
        unlock();
        m_core = std::move(other.m_core);
    }
    return *this;
}

void AsyncMutex::Guard::unlock() noexcept
{
    // Emptying m_core first makes a second unlock, or the destructor after it, do nothing.
    if (auto core = std::move(m_core)) {
        core->release();
    }
}

} // namespace velmora
