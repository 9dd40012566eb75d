#pragma once

#include "core/subscription.h"

#include <QString>

#include <functional>

namespace velmora {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

QString toString(AppLifecycleState state);

// The application's lifecycle notifications, fed by the platform binding (or a test) and
// observed by the root view and the save guard. Observers are told in registration order.
// UI thread.
class AppLifecycle {
public:
    using Observer = std::function<void(AppLifecycleState)>;

    static AppLifecycle& instance();

    Subscription observe(Observer observer);
    // Tells every observer; repeated states are passed on too.
    void notify(AppLifecycleState state);
    AppLifecycleState current() const { return m_current; }

private:
    struct Entry {
        int id;
        Observer observer;
    };
    std::vector<Entry> m_observers;
    int m_nextId = 0;
    AppLifecycleState m_current = AppLifecycleState::resumed;
};

} // namespace velmora
