#include "core/async/debouncer.h"

#include <utility>

namespace velmora {

Debouncer::Debouncer(Milliseconds delay)
    : m_delay(delay)
{
}

Debouncer::~Debouncer()
{
    cancel();
}

void Debouncer::schedule(std::function<void()> action)
{
    cancel();
    if (!action) {
        return;
    }
    m_action = std::move(action);
    m_timer = Scheduler::current().singleShot(m_delay, [this] { flush(); });
}

void Debouncer::flush()
{
    m_timer.cancel();
    m_timer = {};
    // Taken out first: the action may schedule again or destroy this debouncer.
    if (const std::function<void()> action = std::exchange(m_action, nullptr)) {
        action();
    }
}

void Debouncer::cancel()
{
    m_timer.cancel();
    m_timer = {};
    m_action = nullptr;
}

} // namespace velmora
