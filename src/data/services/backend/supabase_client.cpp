/*
 * Builds the process-wide backend objects and derives an online flag from two signals, the network
 * interfaces and a heartbeat channel. initialize puts the instance into slot() before it waits for
 * anything, then arranges the tracking and restores the session. An interface coming up opens the
 * heartbeat channel, whose status callback sets the flag; a lost channel leads to a timed new
 * attempt. Since shutdown can run during the start signals, code resuming after them compares
 * slot() with its own pointer first.
 */
#include "data/services/backend/supabase_client.h"

#include "core/env_config.h"
#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"
#include "data/network/adapters/connectivity.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"

#include <QUrl>

namespace velmora {

namespace {

std::unique_ptr<SupabaseClientService>& slot()
{
    static std::unique_ptr<SupabaseClientService> service;
    return service;
}

// The placeholder of an unconfigured build: a reserved top-level domain that never resolves.
const QString kPlaceholderUrl = QStringLiteral("https://unconfigured.invalid");
const QString kPlaceholderKey = QStringLiteral("unconfigured-placeholder-key");

// Judges by the scheme alone: an http address counts as loopback whatever its host, an https one
// does not.
bool isLoopbackBackend(const QUrl& url)
{
    return url.scheme() == QLatin1String("http");
}

QUrl realtimeUrl(QUrl base)
{
    base.setScheme(
        base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QString path = base.path();
    // One trailing slash goes, so that /base/ and /base both end up as
    // /base/realtime/v1/websocket.
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    base.setPath(path + QStringLiteral("/realtime/v1/websocket"));
    return base;
}

} // namespace

Task<SupabaseClientService*> SupabaseClientService::initialize()
{
    return initialize(Options {});
}

Task<SupabaseClientService*> SupabaseClientService::initialize(Options options)
{
    // A call made while the first one still waits gets the same instance at once, possibly before
    // the session is restored.
    if (slot()) {
        co_return slot().get();
    }
    std::unique_ptr<SupabaseClientService> service(new SupabaseClientService());
    service->m_configured = EnvConfig::isSupabaseConfigured();
    const QUrl url(service->m_configured ? EnvConfig::supabaseUrl() : kPlaceholderUrl);
    const QString key = service->m_configured ? EnvConfig::supabaseAnonKey() : kPlaceholderKey;
    service->m_http = std::make_unique<ResilientHttpClient>();
    std::shared_ptr<SecureStorage> storage
        = options.storage ? options.storage : SecureStorage::instance();
    service->m_client = std::make_unique<BackendClient>(url, key, *service->m_http, storage);
    // Stays null without configuration, which listenToAuth and setupHeartbeatChannel check for.
    if (service->m_configured) {
        service->m_realtime = std::make_unique<RealtimeClient>(realtimeUrl(url), key);
    }
    service->m_givenConnectivity = std::move(options.connectivity);
    SupabaseClientService* raw = service.get();
    slot() = std::move(service);
    // Comes before the restore below, so that a session announced by it also reaches the realtime
    // client.
    raw->listenToAuth();
    if (!options.trackingStart.isValid() || options.trackingStart.isReady()) {
        raw->startTracking();
    } else {
        options.trackingStart.then([raw](const Task<void>& started) {
            // A signal dropped unfinished: the process is ending.
            if (!started.error() && slot().get() == raw) {
                raw->startTracking();
            }
        });
    }
    bool restore = raw->m_configured;
    if (restore && options.restoreStart.isValid()) {
        try {
            co_await options.restoreStart;
        } catch (...) {
            // A signal dropped unfinished: the process is ending.
            restore = false;
        }
        // Only the address is compared here; after a shutdown `raw` no longer points to a live
        // object.
        if (slot().get() != raw)
            throw StateError(QStringLiteral("SupabaseClientService shut down while starting"));
    }
    if (restore) {
        // The signed-in session of the last run, so that nobody signs in at every start.
        try {
            Task<void> restoring = raw->m_client->auth().restoreSession();
            co_await restoring;
        } catch (const std::exception&) {
            // An unreadable store is no session.
        }
    }
    co_return raw;
}

SupabaseClientService& SupabaseClientService::instance()
{
    if (!slot()) {
        throw StateError(QStringLiteral("SupabaseClientService not initialized. Call "
                                        "SupabaseClientService.initialize() first."));
    }
    return *slot();
}

bool SupabaseClientService::isInitialized()
{
    return slot() != nullptr;
}

// Destroys the instance, so references from instance() and pointers from initialize are invalid
// afterwards.
void SupabaseClientService::shutdown()
{
    slot().reset();
}

SupabaseClientService::~SupabaseClientService()
{
    // The timer and the subscriptions go first because their callbacks use the members below. The
    // HTTP client goes last, since m_client was built on it.
    m_reconnectTimer.cancel();
    m_interfaceChanges.reset();
    m_authChanges.reset();
    m_heartbeat.reset();
    m_realtime.reset();
    m_client.reset();
    m_http.reset();
}

AuthClient& SupabaseClientService::auth() const
{
    return m_client->auth();
}

Json SupabaseClientService::currentUser() const
{
    return m_client->auth().currentUser();
}

void SupabaseClientService::listenToAuth()
{
    if (m_realtime) {
        // Joined channels carry the session's token from now on.
        m_authChanges
            = m_client->auth().onAuthStateChange().listen([this](const AuthStateChange& change) {
                  m_realtime->setAuth(change.session ? change.session->accessToken : QString());
              });
    }
}

const std::shared_ptr<Connectivity>& SupabaseClientService::connectivity()
{
    startTracking();
    return m_connectivity;
}

void SupabaseClientService::startTracking()
{
    if (m_connectivity) {
        return;
    }
    m_connectivity = m_givenConnectivity
        ? m_givenConnectivity
        : Connectivity::platform(isLoopbackBackend(m_client->baseUrl()));
    updateNetworkInterface(m_connectivity->current());
    m_interfaceChanges = m_connectivity->changes().listen(
        [this](const QStringList& kinds) { updateNetworkInterface(kinds); });
    // Needed even when current() reported no interface, since updateNetworkInterface then returned
    // without opening the channel.
    setupHeartbeatChannel();
}

void SupabaseClientService::updateNetworkInterface(const QStringList& kinds)
{
    const bool up = !kinds.isEmpty() && !kinds.contains(QStringLiteral("none"));
    // Moving between two sets of interfaces that both count as up changes nothing here and leaves
    // the heartbeat channel alone.
    if (up == m_interfaceUp) {
        return;
    }
    m_interfaceUp = up;
    if (up) {
        setupHeartbeatChannel();
    } else {
        setOnlineStatus(false);
    }
}

void SupabaseClientService::setupHeartbeatChannel()
{
    if (!m_configured || !m_realtime) {
        return;
    }
    if (m_heartbeat) {
        // Emptied before the removal, so that a status the old channel reports while leaving fails
        // the comparison in the callback and cannot change the flag.
        auto old = std::exchange(m_heartbeat, nullptr);
        m_realtime->removeChannel(old);
    }
    m_heartbeat = m_realtime->channel(QStringLiteral("connectivity-heartbeat"), true);
    RealtimeChannel* channel = m_heartbeat.get();
    channel->subscribe(
        [this, channel](RealtimeSubscribeStatus status, const std::optional<QString>&) {
            if (m_heartbeat.get() != channel) {
                return; // a replaced channel's last words
            }
            if (status == RealtimeSubscribeStatus::subscribed) {
                setOnlineStatus(true);
                return;
            }
            setOnlineStatus(false);
            if (m_interfaceUp) {
                scheduleReconnect();
            }
        });
}

void SupabaseClientService::scheduleReconnect()
{
    // Several failures in a row leave a single timer, counted from the last.
    m_reconnectTimer.cancel();
    m_reconnectTimer = Scheduler::current().singleShot(kReconnectDelay, [this] {
        // Either may have changed during the wait, and a needless attempt would replace a working
        // channel.
        if (m_interfaceUp && !m_isOnline) {
            setupHeartbeatChannel();
        }
    });
}

void SupabaseClientService::setOnlineStatus(bool online)
{
    if (online == m_isOnline) {
        return;
    }
    // Stored before the event goes out, so a listener that asks isOnline() gets the new value.
    m_isOnline = online;
    m_online.add(online);
}

} // namespace velmora
