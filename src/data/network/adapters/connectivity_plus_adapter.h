#pragma once

#include "core/async/task.h"
#include "core/subscription.h"

#include <QPointer>

#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

class Connectivity;
class NetworkHealthMonitor;
class ResilientHttpClient;

// The platform's interface reports as interface up/down reports to the monitor; a change of the
// active interface (after the first report) recycles the HTTP pool. UI thread.
class ConnectivityPlusAdapter {
public:
    // `http` may be null (no pool to recycle); a recycle after it is gone does nothing.
    ConnectivityPlusAdapter(std::shared_ptr<NetworkHealthMonitor> monitor,
        std::shared_ptr<Connectivity> connectivity, ResilientHttpClient* http);
    ~ConnectivityPlusAdapter();

    // Publishes the current list, then each change (consecutive equal lists once). Only the
    // first call does anything.
    Task<void> start();
    Task<void> dispose();

    bool isStarted() const { return m_started; }

private:
    void publish(const QStringList& kinds);

    std::shared_ptr<NetworkHealthMonitor> m_monitor;
    std::shared_ptr<Connectivity> m_connectivity;
    QPointer<ResilientHttpClient> m_http; // gone with the backend client service
    Subscription m_changes;
    bool m_started = false;
    std::optional<QString> m_lastInterface;
    bool m_handledAny = false;
    std::optional<QStringList> m_lastList;
};

} // namespace velmora
