#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/subscription.h"

#include <QPointer>

#include <memory>

namespace velmora {

class ProbeAdapter;
class ResilientHttpClient;

// Recycles the HTTP pool when the application goes to the background and again when it comes
// back, then probes the backend once. UI thread.
class NetworkLifecycleObserver {
public:
    // `http` may be null; a recycle after it is gone does nothing.
    NetworkLifecycleObserver(ResilientHttpClient* http, std::shared_ptr<ProbeAdapter> probe);
    ~NetworkLifecycleObserver();

    // Registers with the application's lifecycle observers.
    void start();
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state);

private:
    QPointer<ResilientHttpClient> m_http; // gone with the backend client service
    std::shared_ptr<ProbeAdapter> m_probe;
    Subscription m_observer;
    bool m_started = false;
};

} // namespace velmora
