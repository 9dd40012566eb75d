/*
 * Keeps this device's row in the session table up to date, answers whether the session is still
 * active, and renews the authentication token before it expires. Status answers pass through a
 * short-lived cache, which a periodic timer and direct callers share through checkSessionStatus.
 * The token timer is one-shot, and each successful refresh arms the next one. Work that may finish
 * late holds a weak reference to m_alive and checks it before touching the manager, because the
 * manager can be destroyed during an await.
 */
#include "data/services/auth/session_manager.h"

#include "core/date_time.h"
#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/ids.h"
#include "core/platform/backend_platform.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"

namespace velmora {

namespace {

const QString kSessionsTable = QStringLiteral("device_sessions");
const QString kDeviceType = backendPlatformName();

// The scheduler's clock drives both the cache expiry and the touch throttle, so their values can
// be compared with each other. Token expiry is measured in epoch seconds and uses m_epochSeconds
// instead.
Scheduler::Microseconds schedulerNow()
{
    return Scheduler::current().now();
}

// Timestamp columns read a value without zone as UTC, so the time goes out in UTC.
QString utcNow()
{
    return DateTime::nowUtc().toIso8601();
}

// The 32 random bytes become 64 hexadecimal characters.
QString newDeviceToken()
{
    return QString::fromLatin1(randomBytes(32).toHex());
}

// Matching is exact and case-sensitive. The stored word "pending" maps to requirePassword, and
// anything unlisted, including empty text, maps to unknown.
SessionStatus statusFromText(const std::string& text)
{
    if (text == "active") {
        return SessionStatus::active;
    }
    if (text == "revoked") {
        return SessionStatus::revoked;
    }
    if (text == "pending") {
        return SessionStatus::requirePassword;
    }
    return SessionStatus::unknown;
}

} // namespace

QString toString(SessionStatus status)
{
    switch (status) {
    case SessionStatus::active:
        return QStringLiteral("SessionStatus.active");
    case SessionStatus::revoked:
        return QStringLiteral("SessionStatus.revoked");
    case SessionStatus::requirePassword:
        return QStringLiteral("SessionStatus.requirePassword");
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumeration. With no default branch, a compiler can warn when a new enumerator is not
    // handled.
    case SessionStatus::unknown:
        break;
    }
    return QStringLiteral("SessionStatus.unknown");
}

bool CachedSessionStatus::isExpired() const
{
    // The comparison is strict, so an entry is still valid at the exact moment of expiresAt.
    return schedulerNow() > expiresAt;
}

// A null realtime client is accepted: subscribing then does nothing. The clock can be supplied by
// the caller, which makes the refresh timing controllable.
SessionManager::SessionManager(BackendClient& client, RealtimeClient* realtime, QString deviceId,
    std::shared_ptr<RequestExecutor> executor, EpochClock epochSeconds)
    : RepositoryRunner(std::move(executor))
    , m_client(client)
    , m_realtime(realtime)
    , m_deviceId(std::move(deviceId))
    , m_epochSeconds(std::move(epochSeconds))
{
    if (!m_epochSeconds) {
        // Integer division drops the fraction: 1,700,000,000,500,000 microseconds become
        // 1,700,000,000 seconds, the unit that startTokenRefresh compares with expiresAt.
        m_epochSeconds = [] { return DateTime::nowUtc().microsecondsSinceEpoch / 1000000; };
    }
}

// Stops both timers, whose callbacks capture this, and removes the channel for the same reason. It
// does this directly, as a destructor cannot await dispose.
SessionManager::~SessionManager()
{
    *m_alive = false;
    m_tokenTimer.cancel();
    m_statusTimer.cancel();
    if (m_channel && m_realtime) {
        m_realtime->removeChannel(m_channel);
    }
}

const std::optional<AuthSession>& SessionManager::currentSession() const
{
    return m_client.auth().currentSession();
}

QString SessionManager::currentUserId() const
{
    const std::optional<AuthSession>& session = currentSession();
    return session ? session->userId() : QString();
}

// Writes the full row for this device and user. Every failure, including a missing session, leaves
// as one SessionException with the original as its cause.
Task<void> SessionManager::registerDevice(
    QString deviceModel, QString deviceName, QString osVersion)
{
    std::exception_ptr failure;
    try {
        const QString userId = currentUserId();
        if (userId.isEmpty()) {
            throw SessionException(QStringLiteral("Cannot register device: not authenticated"),
                { .sessionState = QStringLiteral("no_user") });
        }
        // The row is built once, outside the lambda, so the token and timestamp stay the same
        // however often the runner calls the lambda.
        const Json row { { "user_id", userId.toStdString() },
            { "device_id", m_deviceId.toStdString() }, { "device_name", deviceName.toStdString() },
            { "device_type", kDeviceType.toStdString() },
            { "device_model", deviceModel.toStdString() },
            { "os_version", osVersion.toStdString() }, { "app_version", "" },
            { "status", "active" }, { "is_trusted", false },
            { "device_token", newDeviceToken().toStdString() },
            { "authorized_by", "trusted_device" }, { "authorized_by_device_id", "" },
            { "last_active_at", utcNow().toStdString() } };
        BackendClient* client = &m_client;
        Task<RestResult> pending1 = run<RestResult>(
            [client, row] {
                // The conflict key is user and device together, so registering again replaces the
                // values of the existing row: its status returns to active and it gets a new
                // device token. The same device under another user has a row of its own.
                return client->from(kSessionsTable)
                    .upsert(row, QStringLiteral("user_id,device_id"))
                    .execute();
            },
            QStringLiteral("session.registerDevice"), { .direction = QStringLiteral("upload") });
        co_await pending1;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw SessionException(QStringLiteral("Failed to register device"),
            { .cause = ErrorCause::of(failure), .wasRevoked = false });
    }
}

// Reports that the device is in use, at most once per kTouchInterval as long as the calls succeed.
// Without a session, or within the interval, it returns without a request. Failures are not
// reported to the caller.
Task<void> SessionManager::touchDeviceSession(
    QString appVersion, QString deviceModel, QString deviceName, QString osVersion)
{
    if (!currentSession()) {
        co_return;
    }
    const Scheduler::Microseconds now = schedulerNow();
    if (m_lastTouch && now - *m_lastTouch < kTouchInterval) {
        co_return;
    }
    // Set before the await, so a second call made while the request is running is held back as
    // well. A failure clears it again below.
    m_lastTouch = now;
    const std::weak_ptr<bool> alive = m_alive;
    const Json params { { "p_device_id", m_deviceId.toStdString() },
        { "p_device_type", kDeviceType.toStdString() },
        { "p_device_name", deviceName.toStdString() },
        { "p_device_model", deviceModel.toStdString() },
        { "p_os_version", osVersion.toStdString() },
        { "p_app_version", appVersion.toStdString() } };
    bool failed = false;
    try {
        BackendClient* client = &m_client;
        Task<Json> pending2 = run<Json>(
            [client, params] {
                return client->rpc(QStringLiteral("touch_device_session"), params);
            },
            QStringLiteral("session.touchDevice"), { .direction = QStringLiteral("upload") });
        co_await pending2;
    } catch (...) {
        failed = true;
    }
    // The manager may have been destroyed while the request ran, so m_lastTouch is touched only if
    // m_alive still exists.
    if (failed && !alive.expired()) {
        m_lastTouch.reset(); // the next call tries again
    }
}

// Answers from the cache while it is valid and queries the backend otherwise. A failed query does
// not reach the caller: it ends in a cached status or in requirePassword, so being offline is
// never taken for an active session without a valid cache entry.
Task<SessionStatus> SessionManager::checkSessionStatus()
{
    if (m_cached && !m_cached->isExpired()) {
        co_return m_cached->status;
    }
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<SessionStatus> answer;
    try {
        Task<SessionStatus> querying = queryStatus();
        answer = co_await querying;
    } catch (...) {
        answer.reset();
    }
    if (answer) {
        co_return *answer;
    }
    // The cache was missing or expired on entry, but another call may have filled it during the
    // await, so it is looked at again before the fallback.
    if (!alive.expired() && m_cached && !m_cached->isExpired()) {
        co_return m_cached->status;
    }
    co_return SessionStatus::requirePassword;
}

// Asks the backend directly and throws if there is no user or the request fails;
// checkSessionStatus turns both into a fallback. Only a status read from an existing row is
// cached.
Task<SessionStatus> SessionManager::queryStatus()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        throw SessionException(QStringLiteral("Cannot check session: not authenticated"),
            { .sessionState = QStringLiteral("no_user") });
    }
    const std::weak_ptr<bool> alive = m_alive;
    BackendClient* client = &m_client;
    const QString deviceId = m_deviceId;
    Task<Json> pending3 = run<Json>(
        [client, deviceId, userId] {
            return client->from(kSessionsTable)
                .select(QStringLiteral("status"))
                .eq(QStringLiteral("device_id"), deviceId.toStdString())
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .maybeSingle();
        },
        QStringLiteral("session.checkStatus"));
    const Json row = co_await pending3;
    if (!row.is_object()) {
        // No row for this device and user. The answer is not cached, so the next check asks again
        // and sees a registration made in the meantime.
        co_return SessionStatus::requirePassword;
    }
    // A missing or non-text status becomes empty text, which statusFromText maps to unknown.
    // Reading it without the type check would throw.
    const SessionStatus status = statusFromText(row.contains("status") && row["status"].is_string()
            ? row["status"].get<std::string>()
            : std::string());
    if (!alive.expired()) {
        m_cached = CachedSessionStatus { status, schedulerNow() + kStatusCacheLifetime };
    }
    co_return status;
}

// Returns the signed-in user's rows as raw Json, and an empty list without a user. Backend
// failures propagate to the caller.
Task<std::vector<Json>> SessionManager::getDevices()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return std::vector<Json> {};
    }
    BackendClient* client = &m_client;
    Task<RestResult> pending4 = run<RestResult>(
        [client, userId] {
            return client->from(kSessionsTable)
                .select()
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .order(QStringLiteral("last_active_at"), false)
                .execute();
        },
        QStringLiteral("session.getDevices"));
    const RestResult result = co_await pending4;
    std::vector<Json> rows;
    if (result.rows.is_array()) {
        rows.assign(result.rows.begin(), result.rows.end());
    }
    co_return rows;
}

// Marks the row as revoked and keeps it, recording the time and this device as the one that did
// it. Without a user it returns silently; a failed request throws.
Task<void> SessionManager::revokeDevice(QString deviceId)
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return;
    }
    BackendClient* client = &m_client;
    const Json values { { "status", "revoked" }, { "revoked_at", utcNow().toStdString() },
        { "revoked_by_device_id", m_deviceId.toStdString() } };
    Task<RestResult> pending5 = run<RestResult>(
        [client, userId, deviceId, values] {
            // Both filters are needed: a device id alone could match rows of other users, and the
            // user id alone would revoke all of the user's devices.
            return client->from(kSessionsTable)
                .update(values)
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .eq(QStringLiteral("device_id"), deviceId.toStdString())
                .execute();
        },
        QStringLiteral("session.revokeDevice"), { .direction = QStringLiteral("upload") });
    co_await pending5;
}

void SessionManager::startStatusRefresh()
{
    // A second start replaces the running timer, so two periodic checks do not run side by side.
    m_statusTimer.cancel();
    const std::weak_ptr<bool> alive = m_alive;
    m_statusTimer = Scheduler::current().periodic(
        std::chrono::duration_cast<std::chrono::milliseconds>(kStatusRefreshInterval),
        [this, alive] {
            if (alive.expired()) {
                return;
            }
            // The tick only renews the cache; checkSessionStatus never fails.
            checkSessionStatus().then([](const Task<SessionStatus>& done) { (void)done.error(); });
        });
}

void SessionManager::stopStatusRefresh()
{
    m_statusTimer.cancel();
}

// Arms a one-shot timer for kTokenRefreshLead before the token expires. If the lead were 60 and
// expiresAt 10,000, the target would be 9,940: at 9,000 the timer waits 940 seconds, while at
// 9,950 the wait is -10 and the refresh starts at once. Without a session it does nothing.
void SessionManager::startTokenRefresh()
{
    const std::optional<AuthSession>& session = currentSession();
    if (!session) {
        return;
    }
    m_tokenTimer.cancel();
    const int64_t target = session->expiresAt - kTokenRefreshLead.count();
    const int64_t wait = target - m_epochSeconds();
    const std::weak_ptr<bool> alive = m_alive;
    if (wait <= 0) {
        refreshToken(alive, this).then([](const Task<void>& done) { (void)done.error(); });
        return;
    }
    m_tokenTimer = Scheduler::current().singleShot(std::chrono::seconds(wait), [this, alive] {
        refreshToken(alive, this).then([](const Task<void>& done) { (void)done.error(); });
    });
}

// Receives the manager as self next to the alive marker and checks the marker before each use of
// self. A timer callback or a resumed await can thus end quietly after the manager is gone.
Task<void> SessionManager::refreshToken(std::weak_ptr<bool> alive, SessionManager* self)
{
    if (alive.expired()) {
        co_return;
    }
    bool refreshed = false;
    try {
        Task<AuthSession> refreshing = self->m_client.auth().refreshSession();
        co_await refreshing;
        refreshed = true;
    } catch (...) {
        refreshed = false; // the authentication state starts the next round
    }
    if (refreshed && !alive.expired()) {
        // Reads the session again, now with its new expiry, and arms the next timer. After a
        // failed refresh no timer is armed here.
        self->startTokenRefresh();
    }
}

void SessionManager::stopTokenRefresh()
{
    m_tokenTimer.cancel();
}

// Listens for updates to this device's row. It does nothing if a channel already exists, if there
// is no realtime client or if nobody is signed in, so repeated calls do not stack subscriptions.
void SessionManager::subscribeToSessionChanges()
{
    if (m_channel || !m_realtime) {
        return;
    }
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        return;
    }
    m_channel = m_realtime->channel(QStringLiteral("device_sessions:") + userId);
    const std::weak_ptr<bool> alive = m_alive;
    // The channel is named after the user, while the filter narrows the events to this device. The
    // handler is attached before subscribe is called, so it is in place when the first event
    // arrives.
    m_channel->onPostgresChanges(QStringLiteral("UPDATE"), kSessionsTable,
        QStringLiteral("device_id=eq.") + m_deviceId, [this, alive](const Json& change) {
            if (alive.expired()) {
                return;
            }
            // Events without an object record or a text status are ignored and leave the last
            // reported status as it was. The text is stored as received, without the mapping of
            // statusFromText.
            const Json record = change.value("record", Json::object());
            if (record.is_object() && record.contains("status") && record["status"].is_string()) {
                m_reportedStatus = QString::fromStdString(record["status"].get<std::string>());
            }
        });
    m_channel->subscribe();
}

Task<void> SessionManager::unsubscribeFromSessionChanges()
{
    if (m_channel && m_realtime) {
        // The member is emptied as its value is handed over, so subscribeToSessionChanges can open
        // a new channel afterwards and a repeated call here finds nothing to remove.
        m_realtime->removeChannel(std::exchange(m_channel, nullptr));
    }
    m_channel.reset();
    co_return;
}

// Stops both timers first, so that no new tick starts work during the teardown, then drops the
// channel and last the cached status. A later checkSessionStatus therefore has to ask the backend
// again.
Task<void> SessionManager::dispose()
{
    stopTokenRefresh();
    stopStatusRefresh();
    Task<void> unsubscribing = unsubscribeFromSessionChanges();
    co_await unsubscribing;
    m_cached.reset();
}

} // namespace velmora
