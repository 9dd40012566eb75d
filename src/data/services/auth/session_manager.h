#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/json.h"
#include "data/network/executor/repository_runner.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class BackendClient;
class RealtimeChannel;
class RealtimeClient;
struct AuthSession;

enum class SessionStatus { active, revoked, requirePassword, unknown };
// "SessionStatus.<name>".
QString toString(SessionStatus status);

struct CachedSessionStatus {
    SessionStatus status = SessionStatus::unknown;
    // On the scheduler's clock.
    Scheduler::Microseconds expiresAt {};
    bool isExpired() const;
};

// This installation's row of the account's `device_sessions`: registers and touches it, reads
// and caches its status, lists and revokes the account's devices, refreshes the backend token
// ahead of its expiry and follows changes of the row. Every backend call goes through the
// repository runner. Timers run on Scheduler::current(). UI thread; the client and the
// realtime client must outlive the manager.
class SessionManager : public RepositoryRunner {
public:
    static constexpr std::chrono::seconds kStatusCacheLifetime { 900 };
    static constexpr std::chrono::seconds kStatusRefreshInterval { 300 };
    static constexpr std::chrono::seconds kTokenRefreshLead { 300 };
    static constexpr std::chrono::hours kTouchInterval { 1 };
    // Seconds since the epoch, the clock session expiries are counted on.
    using EpochClock = std::function<int64_t()>;

    // `realtime` may be null (no backend configured): nothing is followed then.
    SessionManager(BackendClient& client, RealtimeClient* realtime, QString deviceId,
        std::shared_ptr<RequestExecutor> executor = {}, EpochClock epochSeconds = {});
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // Upserts this device's row with a fresh device token; SessionException "Failed to register
    // device" with the cause on any failure (also without a signed-in user).
    Task<void> registerDevice(QString deviceModel, QString deviceName, QString osVersion);
    // Marks the row active, at most once an hour; failures are swallowed (the next call tries
    // again). Nothing without a session.
    Task<void> touchDeviceSession(
        QString appVersion, QString deviceModel, QString deviceName, QString osVersion);
    // The row's status, cached for 900 s; no row reads as requirePassword (not cached). Never
    // fails: the unexpired cached status, else requirePassword.
    Task<SessionStatus> checkSessionStatus();
    // The account's rows, newest activity first; none without a signed-in user.
    Task<std::vector<Json>> getDevices();
    // Marks another device's row revoked by this device; nothing without a signed-in user.
    Task<void> revokeDevice(QString deviceId);

    void startStatusRefresh();
    void stopStatusRefresh();
    // Refreshes the session 300 s before it expires (at once when that has passed), then again
    // for the new expiry; a failed refresh schedules nothing further.
    void startTokenRefresh();
    void stopTokenRefresh();
    // Opens "device_sessions:<user id>" for updates of this device's row; once.
    void subscribeToSessionChanges();
    Task<void> unsubscribeFromSessionChanges();

    // Whether the token refresh and the status check are scheduled and this device's session
    // channel is open (between a sign-in and the next sign-out).
    bool isWatching() const
    {
        return m_tokenTimer.isActive() && m_statusTimer.isActive() && m_channel != nullptr;
    }

    const std::optional<AuthSession>& currentSession() const;
    const std::optional<CachedSessionStatus>& cachedStatus() const { return m_cached; }
    const QString& deviceId() const { return m_deviceId; }
    // The status the session channel last reported for this device's row.
    const std::optional<QString>& lastReportedStatus() const { return m_reportedStatus; }

    Task<void> dispose();

private:
    QString currentUserId() const;
    Task<SessionStatus> queryStatus();
    static Task<void> refreshToken(std::weak_ptr<bool> alive, SessionManager* self);

    BackendClient& m_client;
    RealtimeClient* m_realtime;
    QString m_deviceId;
    EpochClock m_epochSeconds;
    TimerHandle m_tokenTimer;
    TimerHandle m_statusTimer;
    std::shared_ptr<RealtimeChannel> m_channel;
    std::optional<CachedSessionStatus> m_cached;
    std::optional<Scheduler::Microseconds> m_lastTouch;
    std::optional<QString> m_reportedStatus;
    // Ends with the manager: timers and late answers check it before touching the manager.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
