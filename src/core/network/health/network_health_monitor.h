#pragma once

#include "core/async/broadcast_stream.h"
#include "core/async/task.h"
#include "core/date_time.h"
#include "core/network/health/network_health.h"

#include <deque>
#include <exception>
#include <functional>
#include <optional>

namespace velmora {

// The shared judgement of the network, fed by remote calls, probes, interface reports and the
// realtime heartbeat. UI thread.
class NetworkHealthMonitor {
public:
    using Microseconds = NetworkHealth::Microseconds;

    virtual ~NetworkHealthMonitor() = default;

    virtual NetworkHealth current() const = 0;
    // New health values; no initial value, a late listener sees only later changes.
    virtual Stream<NetworkHealth> changes() const = 0;

    virtual void reportRequestSuccess(Microseconds latency) = 0;
    virtual void reportRequestFailure(const std::exception_ptr& error) = 0;
    virtual void reportProbeResult(bool ok, std::optional<Microseconds> latency = {},
        const std::exception_ptr& error = nullptr)
        = 0;
    virtual void reportRealtimeStatus(bool connected, std::optional<QString> detail = {}) = 0;
    virtual void reportInterfaceUp() = 0;
    virtual void reportInterfaceDown() = 0;
    // Ignores every later report and closes the change stream; a second call does nothing.
    virtual Task<void> dispose() = 0;
};

class DefaultNetworkHealthMonitor final : public NetworkHealthMonitor {
public:
    using Clock = std::function<DateTime()>;

    // `clock` gives the local time of each report (DateTime::now by default).
    explicit DefaultNetworkHealthMonitor(Clock clock = {});

    NetworkHealth current() const override { return m_current; }
    Stream<NetworkHealth> changes() const override { return m_changes.stream(); }

    void reportRequestSuccess(Microseconds latency) override;
    void reportRequestFailure(const std::exception_ptr& error) override;
    void reportProbeResult(bool ok, std::optional<Microseconds> latency = {},
        const std::exception_ptr& error = nullptr) override;
    void reportRealtimeStatus(bool connected, std::optional<QString> detail = {}) override;
    void reportInterfaceUp() override;
    void reportInterfaceDown() override;
    Task<void> dispose() override;

    // Recent failures still inside the 10 s window.
    int failureWindowSize() const { return static_cast<int>(m_failureWindow.size()); }

private:
    void recordFailure(const QString& reason);
    void transition(NetworkHealthState next, std::optional<QString> reason,
        std::optional<Microseconds> latency, bool clearFailures);

    Clock m_clock;
    std::deque<DateTime> m_failureWindow;
    NetworkHealth m_current;
    StreamController<NetworkHealth> m_changes;
    bool m_disposed = false;
};

} // namespace velmora
