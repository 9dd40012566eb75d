#pragma once

#include "core/async/task.h"

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

class BackendClient;
class NetworkHealthMonitor;

// One cheap backend query on demand, its outcome reported to the monitor. UI thread.
class ProbeAdapter {
public:
    static constexpr std::chrono::milliseconds kTimeout { 3000 };
    // The backend client; throws (StateError) while the client service is not initialised.
    using ClientSource = std::function<BackendClient&()>;

    ProbeAdapter(std::shared_ptr<NetworkHealthMonitor> monitor, ClientSource client);

    // Whether the backend answered one-row read of `strategies` within 3 s. A refusal of the
    // REST or authentication service is an answer too. Never fails. Keep the adapter alive
    // until the task completes.
    Task<bool> probe();

private:
    std::shared_ptr<NetworkHealthMonitor> m_monitor;
    ClientSource m_client;
};

} // namespace velmora
