#include "core/state/change_notifier.h"

#include <algorithm>
#include <utility>

namespace velmora::state {

ChangeNotifier::Listener::Listener(Callback callback)
    : m_callback(std::make_shared<const Callback>(std::move(callback)))
{
}

ChangeNotifier::~ChangeNotifier() = default;

ChangeNotifier::Listener ChangeNotifier::addListener(Callback callback)
{
    Listener listener(std::move(callback));
    addListener(listener);
    return listener;
}

void ChangeNotifier::addListener(const Listener& listener)
{
    if (m_disposed) {
        return;
    }
    m_listeners.push_back(listener);
}

void ChangeNotifier::removeListener(const Listener& listener)
{
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found != m_listeners.end()) {
        m_listeners.erase(found);
    }
}

void ChangeNotifier::notifyListeners()
{
    if (m_disposed || m_listeners.empty()) {
        return;
    }
    // The copy keeps each callback alive even if its entry is removed while it runs.
    const std::vector<Listener> snapshot = m_listeners;
    for (const Listener& listener : snapshot) {
        (*listener.m_callback)();
    }
}

void ChangeNotifier::dispose()
{
    m_disposed = true;
    m_listeners.clear();
}

} // namespace velmora::state
