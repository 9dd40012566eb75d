#pragma once

#include "core/async/broadcast_stream.h"
#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/json.h"

#include <QString>

#include <memory>

namespace velmora {

class AuthClient;
class BackendClient;
class Connectivity;
class RealtimeChannel;
class RealtimeClient;
class ResilientHttpClient;
class SecureStorage;

// The backend client of the process and its online flag. Created once at start-up by
// initialize (before the container exists) and kept until the process ends. Without a usable
// backend configuration the client points at a placeholder under ".invalid" and the system
// runs offline. The flag is true while the "connectivity-heartbeat" channel is subscribed,
// false at once when the last interface goes, and re-tried 5 s after a lost channel while an
// interface is up. UI thread.
class SupabaseClientService {
public:
    static constexpr std::chrono::milliseconds kReconnectDelay { 5000 };

    struct Options {
        std::shared_ptr<Connectivity> connectivity {}; // the platform's when none
        std::shared_ptr<SecureStorage> storage {}; // SecureStorage::instance() when none
        // Connectivity tracking (the network-status source and the heartbeat channel) starts
        // when this completes, at once when it is not valid; a failed one leaves the start to
        // the first connectivity() call. Start-up hands in its first frame: loading the network
        // and TLS plugins would hold that frame back.
        Task<void> trackingStart {};
        // The session of the last run is read (the secure storage's first use, which asks the
        // desktop keyring) once this completes, at once when it is not valid; a failed one reads
        // none. Start-up hands in its first frame: the keyring's library and bus would hold it.
        Task<void> restoreStart {};
    };

    // Idempotent: a second call returns the existing instance.
    static Task<SupabaseClientService*> initialize(Options options);
    static Task<SupabaseClientService*> initialize();
    // StateError "SupabaseClientService not initialized. Call
    // SupabaseClientService.initialize() first." before initialize has finished.
    static SupabaseClientService& instance();
    static bool isInitialized();
    // Drops the instance: at the end of the process, before the application object goes (and in
    // tests).
    static void shutdown();

    ~SupabaseClientService();

    BackendClient& client() const { return *m_client; }
    AuthClient& auth() const;
    Json currentUser() const;
    ResilientHttpClient& httpClient() const { return *m_http; }
    // Null without backend configuration.
    RealtimeClient* realtime() const { return m_realtime.get(); }
    bool isOnline() const { return m_isOnline; }
    Stream<bool> onlineStream() const { return m_online.stream(); }
    bool isConfigured() const { return m_configured; }
    // The platform's network-status source the service follows; asking for it starts the
    // tracking if it has not started yet.
    const std::shared_ptr<Connectivity>& connectivity();

private:
    SupabaseClientService() = default;
    void listenToAuth();
    void startTracking();
    void updateNetworkInterface(const QStringList& kinds);
    void setupHeartbeatChannel();
    void scheduleReconnect();
    void setOnlineStatus(bool online);

    bool m_configured = false;
    std::unique_ptr<ResilientHttpClient> m_http;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<RealtimeClient> m_realtime;
    std::shared_ptr<Connectivity> m_connectivity; // null until tracking starts
    std::shared_ptr<Connectivity> m_givenConnectivity; // Options::connectivity
    Subscription m_interfaceChanges;
    Subscription m_authChanges;
    std::shared_ptr<RealtimeChannel> m_heartbeat;
    TimerHandle m_reconnectTimer;
    bool m_isOnline = false;
    bool m_interfaceUp = false;
    StreamController<bool> m_online;
};

} // namespace velmora
