/*
 * Keeps the latest lifecycle state and passes each one on to the registered observers. observe()
 * files a callback under a fresh id, and the Subscription it returns carries the function that
 * removes that entry.
 */
#include "core/platform/app_lifecycle.h"

#include <algorithm>

namespace velmora {

QString toString(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        return QStringLiteral("AppLifecycleState.resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("AppLifecycleState.hidden");
    case AppLifecycleState::paused:
        return QStringLiteral("AppLifecycleState.paused");
    case AppLifecycleState::detached:
        return QStringLiteral("AppLifecycleState.detached");
    }
    return {};
}

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

Subscription AppLifecycle::observe(Observer observer)
{
    const int id = m_nextId++;
    m_observers.push_back({ id, std::move(observer) });
    // Removal goes by id because positions shift as entries go; it captures `this`, so it must not
    // run after the lifecycle object is gone.
    return Subscription(
        [this, id] { std::erase_if(m_observers, [id](const Entry& e) { return e.id == id; }); });
}

void AppLifecycle::notify(AppLifecycleState state)
{
    // Set before the calls, so an observer that reads current() already sees the new state.
    m_current = state;
    // A copy: an observer may add or remove observers.
    const std::vector<Entry> observers = m_observers;
    for (const Entry& entry : observers) {
        // An observer removed by an earlier one in this round is skipped; one added during the
        // round first hears the next notify().
        const bool stillThere = std::any_of(m_observers.begin(), m_observers.end(),
            [&](const Entry& e) { return e.id == entry.id; });
        if (stillThere)
            entry.observer(state);
    }
}

} // namespace velmora
