#pragma once

#include "core/async/broadcast_stream.h"
#include "core/async/task.h"
#include "core/subscription.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace velmora {

class NetworkHealthMonitor;
class ResilientHttpClient;

// The backend client service's heartbeat flag as realtime reports to the monitor; a fall from
// online to offline recycles the HTTP pool. UI thread.
class RealtimeHealthAdapter {
public:
    // `isOnline` and `online` are the service's flag and its changes; `http` may be null and
    // a recycle after it is gone does nothing.
    RealtimeHealthAdapter(std::shared_ptr<NetworkHealthMonitor> monitor,
        std::function<bool()> isOnline, Stream<bool> online, ResilientHttpClient* http);
    ~RealtimeHealthAdapter();

    // Reports the flag now, then each change. Only the first call does anything.
    Task<void> start();
    Task<void> dispose();

    bool isStarted() const { return m_started; }

private:
    void onValue(bool online);

    std::shared_ptr<NetworkHealthMonitor> m_monitor;
    std::function<bool()> m_isOnline;
    Stream<bool> m_online;
    QPointer<ResilientHttpClient> m_http; // gone with the backend client service
    Subscription m_changes;
    bool m_started = false;
    bool m_lastOnline = true;
};

} // namespace velmora
