#pragma once

#include "core/analytics/analytics_service.h"
#include "core/date_time.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/analytics/analytics_device_id.h"
#include "data/services/analytics/analytics_envelope.h"
#include "data/services/analytics/analytics_flush_scheduler.h"
#include "data/services/analytics/analytics_metadata.h"
#include "data/services/analytics/analytics_outbox.h"
#include "data/services/analytics/event_uploader.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace velmora {
class SecureStorage;
}

namespace velmora::analytics {

// The current analytics session.
struct AnalyticsSession {
    QString id;
    DateTime startedAt;
    DateTime lastActiveAt;
    int64_t nextSeq = 1;
    std::set<QString> dedupKeys;
};

// What the service asks of the rest of the application each time it decides.
struct AnalyticsEnvironment {
    std::function<bool()> hasRealAccount; // authenticated with a user
    std::function<bool()> backendConfigured; // a backend client with a real address
    std::function<bool()> networkUsable;
    std::function<QString()> roleName; // empty while no role is stored
};

struct AnalyticsServiceOptions {
    // The device safe's boxes (metadata, outbox); may throw while storage is not open.
    std::function<BoxOpener()> opener;
    std::shared_ptr<SecureStorage> secureStorage;
    std::shared_ptr<EventUploader> uploader;
    AnalyticsEnvironment environment;
    // UTC wall time; DateTime::nowUtc when empty.
    std::function<DateTime()> clock;
    // A whole number from 0 to n - 1 for the back-off jitter; the CSPRNG when empty.
    std::function<int64_t(int64_t)> random;
};

// The one analytics object of the process: the session, consent, device id, the in-memory
// buffer, the outbox and the flush scheduler, and the lifecycle hooks. `track` never fails and
// never blocks. UI thread; the container keeps it for the life of the process.
class AnalyticsService final : public velmora::AnalyticsService {
public:
    static constexpr size_t bufferCap = 100;
    static constexpr int64_t newSessionAfterMicroseconds = 1'800'000'000;
    static constexpr int64_t batchSize = 200;
    static constexpr int maxBatchesPerFlush = 5;
    static constexpr int notEligibleLimit = 3;
    static constexpr std::chrono::milliseconds exitWait { 500 };

    explicit AnalyticsService(AnalyticsServiceOptions options);
    ~AnalyticsService() override;

    Task<void> start(SessionEntry entry) override;
    void track(const AnalyticsEvent& event);
    // Single flight: a flush under way is returned as it is.
    Task<void> flush(const QString& reason);
    void onBackgrounded() override;
    void onResumed() override;
    Task<void> onTerminating(bool terminal) override;
    Task<void> setConsent(ConsentState state) override;
    void onAccountEligible();
    Task<void> onSignedOut();
    void markAccountCreatedHere() override;
    void forgetAccountCreatedHere() override;
    void trackSyncFailed(SyncFailureState state) override;
    void dispose();

    AnalyticsPolicy policy() const;
    ConsentState consent() const { return m_consent; }
    const AnalyticsSession& session() const { return m_session; }
    bool started() const { return m_started; }
    size_t bufferSize() const { return m_buffer.size(); }
    std::optional<QString> deviceId() const { return m_deviceId.cached(); }
    int64_t discardGeneration() const { return m_discardGeneration; }
    AnalyticsOutbox& outbox() { return m_outbox; }
    AnalyticsFlushScheduler& scheduler() { return m_scheduler; }

private:
    struct Pending {
        AnalyticsEvent event;
        DateTime clientTs;
        QString sessionId;
        int64_t seq = 0;
    };

    DateTime now() const;
    bool canPersist() const;
    void persist(const Pending& pending);
    void drainBuffer();
    void openOutboxIfAllowed();
    void newSession(const QString& id, const DateTime& startedAt);
    void rememberSession();
    Task<void> persistAndRemember();
    Task<void> discardEverything();
    void reconcilePreAccountRows();
    Task<void> runFlush();
    void apply(const UploadResult& result, const std::vector<AnalyticsEnvelope>& batch);

    AnalyticsServiceOptions m_options;
    BoxAnalyticsMetadata m_metadata;
    AnalyticsDeviceId m_deviceId;
    AnalyticsOutbox m_outbox;
    AnalyticsFlushScheduler m_scheduler;
    ConsentState m_consent = ConsentState::unknown;
    bool m_started = false;
    int64_t m_discardGeneration = 0;
    int64_t m_enqueueCounter = 0;
    int m_notEligible = 0;
    std::optional<DateTime> m_backgroundedAt;
    std::deque<Pending> m_buffer;
    AnalyticsSession m_session;
    std::optional<Task<void>> m_flushInProgress;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora::analytics
