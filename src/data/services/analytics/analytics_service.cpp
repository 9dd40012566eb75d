/*
 * Turns tracked events into numbered, persisted envelopes and uploads them in batches. track()
 * gives an event its session and number, then passes it to persist(), or to m_buffer until
 * consent, device id and an open outbox are all there. start() has to run before the outbox can
 * open. The scheduler calls flush(), runFlush() sends the oldest rows, and apply() turns the
 * answer into removals, retries or back-off. Declining consent and signing out both empty the
 * queue. Coroutines hold a copy of m_alive to notice after a wait that the service is gone.
 */
#include "data/services/analytics/analytics_service.h"

#include "core/app_version.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/ids.h"
#include "core/json.h"
#include "domain/analytics/analytics_events.h"

namespace velmora::analytics {

using namespace std::chrono_literals;

namespace {
// Names the property that tells repeats of an event apart within a session. An empty result means
// that the event may occur any number of times.
QString dedupProp(const QString& name)
{
    if (name == QLatin1String("tool_selected"))
        return QStringLiteral("tool");
    if (name == QLatin1String("app_message_shown"))
        return QStringLiteral("slug");
    return {};
}

QString propText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}
} // namespace

AnalyticsService::AnalyticsService(AnalyticsServiceOptions options)
    : m_options(std::move(options))
    , m_metadata(m_options.opener)
    , m_deviceId(m_options.secureStorage)
    , m_outbox(m_options.opener)
    , m_scheduler([this](QString reason) { return flush(reason); },
          m_options.random ? m_options.random : std::function<int64_t(int64_t)>(secureRandomBelow))
{
    // A session exists from construction on, so events tracked before start() already have an id
    // and a number.
    const DateTime at = now();
    newSession(randomUuidV4(), at);
}

AnalyticsService::~AnalyticsService()
{
    *m_alive = false;
    dispose();
}

DateTime AnalyticsService::now() const
{
    return (m_options.clock ? m_options.clock() : DateTime::nowUtc()).toUtc();
}

AnalyticsPolicy AnalyticsService::policy() const
{
    AnalyticsPolicy policy;
    policy.consent = m_consent;
    const bool granted = m_consent == ConsentState::granted;
    // A question that is unset or throws counts as a no, so a failing environment blocks uploading
    // and nothing else.
    const auto ask = [](const std::function<bool()>& question) {
        try {
            return question && question();
        } catch (...) {
            return false;
        }
    };
    // Without granted consent the environment is not asked at all.
    policy.account = granted && ask(m_options.environment.hasRealAccount);
    policy.backend = granted && ask(m_options.environment.backendConfigured);
    policy.network = granted && ask(m_options.environment.networkUsable);
    return policy;
}

bool AnalyticsService::canPersist() const
{
    // The device id must already be cached because persist() reads it without waiting.
    return m_deviceId.cached().has_value() && m_consent == ConsentState::granted
        && m_outbox.isOpen();
}

void AnalyticsService::newSession(const QString& id, const DateTime& startedAt)
{
    // Numbering starts at 1, since session_start carries 0.
    m_session = AnalyticsSession { id, startedAt, startedAt, 1, {} };
}

void AnalyticsService::track(const AnalyticsEvent& event)
{
    try {
        // Only a declined consent stops an event here; while the choice is unknown or not yet
        // asked, it goes to the buffer.
        if (!policy().mayBuffer())
            return;
        if (!isWellFormed(event))
            return;
        const QString prop = dedupProp(event.name);
        if (!prop.isEmpty()) {
            const Json& props = event.props();
            const auto it = props.find(prop.toStdString());
            // For tool_selected with the tool "abc" the key is "tool_selected:abc". A second such
            // event in the session is dropped before it takes a number, so it leaves no gap. A
            // missing property gives "tool_selected:" and is deduplicated as well.
            const QString key
                = event.name + QLatin1Char(':') + (it == props.end() ? QString() : propText(*it));
            if (!m_session.dedupKeys.insert(key).second)
                return;
        }
        const DateTime at = now();
        m_session.lastActiveAt = at;
        // Session, minute and number are fixed now, so an event that waits in the buffer still
        // belongs to the session in which it happened.
        Pending pending { event, AnalyticsEnvelope::truncateToMinute(at), m_session.id, 0 };
        if (event.name != QLatin1String("session_start"))
            pending.seq = m_session.nextSeq++;
        if (canPersist()) {
            persist(pending);
            return;
        }
        m_buffer.push_back(std::move(pending));
        // A full buffer gives up its oldest events first.
        while (m_buffer.size() > bufferCap)
            m_buffer.pop_front();
    } catch (...) {
        // Analytics never changes what the user's action does.
    }
}

void AnalyticsService::persist(const Pending& pending)
{
    AnalyticsEnvelope envelope;
    envelope.id = randomUuidV4();
    envelope.event = pending.event;
    envelope.clientTs = pending.clientTs;
    envelope.sessionId = pending.sessionId;
    envelope.seq = pending.seq;
    QString role;
    try {
        if (m_options.environment.roleName)
            role = m_options.environment.roleName();
    } catch (...) {
    }
    // If the question cannot be answered, the row is marked as pre-account and is later subject to
    // reconcilePreAccountRows().
    bool realAccount = false;
    try {
        realAccount
            = m_options.environment.hasRealAccount && m_options.environment.hasRealAccount();
    } catch (...) {
    }
    envelope.context = AnalyticsContext { AppVersion::full(), analyticsPlatform(),
        role.isEmpty() ? QStringLiteral("coach") : role, m_deviceId.cached().value_or(QString()),
        !realAccount };
    envelope.enq = m_enqueueCounter++;
    // The lane is chosen before add(), so the new envelope does not count itself.
    envelope.lane = m_outbox.laneForNext();
    envelope.attempts = 0;
    m_outbox.add(std::move(envelope));
    m_scheduler.onEnqueued(m_outbox.length());
}

void AnalyticsService::drainBuffer()
{
    // The condition is tested again for each event, and the oldest goes first so that enq follows
    // the order of tracking.
    while (canPersist() && !m_buffer.empty()) {
        const Pending pending = std::move(m_buffer.front());
        m_buffer.pop_front();
        persist(pending);
    }
}

void AnalyticsService::openOutboxIfAllowed()
{
    if (!m_started || m_consent != ConsentState::granted)
        return;
    if (!m_outbox.isOpen()) {
        try {
            m_outbox.open();
        } catch (...) {
            return; // events keep buffering
        }
    }
    drainBuffer();
}

void AnalyticsService::rememberSession()
{
    // Before start() nothing is stored, so the record of the previous run is still there when
    // start() reads it.
    if (!m_started)
        return;
    m_metadata.setLastSession(
        LastSessionRecord { m_session.id, m_session.startedAt, m_session.lastActiveAt });
}

Task<void> AnalyticsService::start(SessionEntry entry)
{
    if (m_started)
        co_return;
    // Set before the first wait, so a second call made meanwhile returns at once.
    m_started = true;
    newSession(m_session.id, m_session.startedAt);
    const auto alive = m_alive;
    const DateTime at = now();
    // Starting from the current time in microseconds places the rows of this run after those left
    // by earlier runs, as long as the clock has not gone back.
    m_enqueueCounter = at.microsecondsSinceEpoch;
    (void)co_await m_deviceId.get();
    if (!*alive)
        co_return;
    // A session left over from an earlier run is closed now, with its length taken from its last
    // activity rather than from the present.
    if (const auto last = m_metadata.lastSession(); last && last->id != m_session.id) {
        track(SessionEnd(SessionRules::bucket(
            last->lastActiveAt.microsecondsSinceEpoch - last->startedAt.microsecondsSinceEpoch)));
    }
    track(SessionStart(entry));
    if (!m_metadata.hasFirstOpenAt()) {
        // The mark is stored before the event is tracked, so an event is tracked only once the
        // mark has been written.
        m_metadata.setFirstOpenAt(now());
        track(AppFirstOpen());
    }
    rememberSession();
    // Opening comes after the events above, which wait in the buffer if the outbox is still closed
    // and are drained here in order.
    openOutboxIfAllowed();
    m_scheduler.startPeriodic([this] { return m_outbox.length() > 0; });
}

void AnalyticsService::onBackgrounded()
{
    m_backgroundedAt = now();
    m_scheduler.stopPeriodic();
    persistAndRemember().then([](const Task<void>& done) { (void)done.error(); });
}

void AnalyticsService::onResumed()
{
    // Taking the value out ensures that one absence is judged once, even if a second resume
    // follows.
    const std::optional<DateTime> away = std::exchange(m_backgroundedAt, std::nullopt);
    const DateTime at = now();
    if (away
        && at.microsecondsSinceEpoch - away->microsecondsSinceEpoch > newSessionAfterMicroseconds) {
        // The old session ends at the moment of leaving: started at 10:00 and left at 10:20, it
        // counts 20 minutes however long the app was away. This has to be tracked before
        // newSession() replaces the start time.
        track(SessionEnd(SessionRules::bucket(
            away->microsecondsSinceEpoch - m_session.startedAt.microsecondsSinceEpoch)));
        newSession(randomUuidV4(), at);
        track(SessionStart(SessionEntry::resume));
    }
    // A failing metadata write must not keep the timer and the flush below from starting.
    try {
        rememberSession();
    } catch (...) {
    }
    if (m_started)
        m_scheduler.startPeriodic([this] { return m_outbox.length() > 0; });
    m_scheduler.request(QStringLiteral("resume")).then([](const Task<void>& done) {
        (void)done.error();
    });
}

Task<void> AnalyticsService::onTerminating(bool terminal)
{
    if (terminal) {
        track(SessionEnd(SessionRules::bucket(
            now().microsecondsSinceEpoch - m_session.startedAt.microsecondsSinceEpoch)));
    }
    // A non-terminal call while the app is in the foreground leaves the periodic timer running.
    if (terminal || m_backgroundedAt)
        m_scheduler.stopPeriodic();
    Task<void> writing = persistAndRemember();
    // The wait is bounded so that a slow disk cannot hold up the exit; a timeout or a failed write
    // is swallowed below.
    Task<void> limited = withTimeout(std::move(writing), exitWait, [] {
        return std::make_exception_ptr(
            TimeoutError(QStringLiteral("The outbox write took too long")));
    });
    try {
        co_await limited;
    } catch (...) {
    }
}

Task<void> AnalyticsService::persistAndRemember()
{
    rememberSession();
    if (m_outbox.isOpen()) {
        // Pending envelopes have to be in the box before the flush, or it would not cover them.
        co_await m_outbox.commit();
        m_outbox.flushToDisk();
    }
}

Task<void> AnalyticsService::setConsent(ConsentState state)
{
    if (state == m_consent)
        co_return;
    // The new state is stored first because openOutboxIfAllowed() and canPersist() read m_consent.
    const ConsentState previous = std::exchange(m_consent, state);
    switch (state) {
    case ConsentState::granted:
        openOutboxIfAllowed();
        // Going from unknown to granted opens the outbox but requests no flush; going from
        // notAsked or declined requests one at once.
        if (previous != ConsentState::unknown)
            m_scheduler.request(QStringLiteral("consent")).then([](const Task<void>& done) {
                (void)done.error();
            });
        break;
    case ConsentState::declined:
        co_await discardEverything();
        break;
    case ConsentState::unknown:
    // Both states leave the queued rows in place; uploading rests because consent is no longer
    // granted.
    case ConsentState::notAsked:
        break;
    }
}

Task<void> AnalyticsService::discardEverything()
{
    // Raised before any wait, so an upload under way sees the change when it returns and does not
    // apply its result to the emptied queue.
    ++m_discardGeneration;
    m_buffer.clear();
    m_session.dedupKeys.clear();
    m_scheduler.clearBackoff();
    const auto alive = m_alive;
    // A failed purge is swallowed so that the device id is still rotated.
    try {
        co_await m_outbox.purge();
    } catch (...) {
    }
    if (!*alive)
        co_return;
    (void)co_await m_deviceId.rotate();
}

void AnalyticsService::reconcilePreAccountRows()
{
    if (!m_outbox.hasPreAccountRows())
        return;
    // Rows from before the account are kept only if the account is known to have been created
    // here; a failed read counts as no and they are deleted.
    bool createdHere = false;
    try {
        createdHere = m_metadata.accountCreatedHere();
    } catch (...) {
    }
    if (!createdHere)
        m_outbox.deletePreAccountRows();
}

void AnalyticsService::onAccountEligible()
{
    // Lifts the limit that makes runFlush() give up after repeated notEligible answers.
    m_notEligible = 0;
    m_scheduler.clearBackoff();
    try {
        reconcilePreAccountRows();
    } catch (...) {
    }
    m_scheduler.request(QStringLiteral("account")).then([](const Task<void>& done) {
        (void)done.error();
    });
}

Task<void> AnalyticsService::onSignedOut()
{
    try {
        m_metadata.clearAccountCreatedHere();
    } catch (...) {
    }
    co_await discardEverything();
    // The purge closed the outbox, so it is opened again here if consent is still granted.
    openOutboxIfAllowed();
}

void AnalyticsService::markAccountCreatedHere()
{
    try {
        m_metadata.setAccountCreatedHere();
    } catch (...) {
    }
}

void AnalyticsService::forgetAccountCreatedHere()
{
    try {
        m_metadata.clearAccountCreatedHere();
    } catch (...) {
    }
}

void AnalyticsService::trackSyncFailed(SyncFailureState state)
{
    track(SyncFailed(state));
}

Task<void> AnalyticsService::flush(const QString&)
{
    if (m_flushInProgress)
        return *m_flushInProgress;
    Task<void> running = runFlush();
    if (running.isReady())
        return running;
    m_flushInProgress = running;
    // The copy of m_alive is tested before any member, since the upload may finish after the
    // service is destroyed.
    running.then([this, running, alive = m_alive](const Task<void>&) {
        if (*alive && m_flushInProgress && *m_flushInProgress == running)
            m_flushInProgress.reset();
    });
    return running;
}

Task<void> AnalyticsService::runFlush()
{
    if (!m_started || !m_outbox.isOpen() || !policy().mayUpload()
        || m_notEligible >= notEligibleLimit || !m_options.uploader) {
        co_return;
    }
    const auto alive = m_alive;
    try {
        reconcilePreAccountRows();
        // Batches are read from the stored rows alone, so pending envelopes must be written first
        // to be included.
        co_await m_outbox.commit();
        if (!*alive)
            co_return;
        const int64_t generation = m_discardGeneration;
        for (int round = 0; round < maxBatchesPerFlush; ++round) {
            // Read afresh in each round, because apply() has removed the rows accepted in the
            // round before.
            std::vector<AnalyticsEnvelope> batch = m_outbox.storedByEnq();
            if (batch.empty())
                break;
            if (static_cast<int64_t>(batch.size()) > batchSize)
                batch.resize(static_cast<size_t>(batchSize));
            // The local pointer keeps the uploader alive during the wait even if the service goes
            // away.
            const std::shared_ptr<EventUploader> uploader = m_options.uploader;
            const UploadResult result = co_await uploader->upload(batch);
            if (!*alive || m_discardGeneration != generation)
                co_return;
            apply(result, batch);
            // After any other answer the same rows could be first in line again, so the loop stops
            // and leaves them to a later flush.
            if (result.kind != UploadResult::Kind::accepted)
                break;
        }
    } catch (...) {
        // A failing flush leaves the rows for the next one.
    }
}

void AnalyticsService::apply(
    const UploadResult& result, const std::vector<AnalyticsEnvelope>& batch)
{
    switch (result.kind) {
    case UploadResult::Kind::accepted: {
        std::vector<QString> ids;
        ids.reserve(batch.size());
        for (const AnalyticsEnvelope& envelope : batch)
            ids.push_back(envelope.id);
        m_outbox.remove(ids);
        m_notEligible = 0;
        m_scheduler.clearBackoff();
        break;
    }
    case UploadResult::Kind::rejectedBatch: {
        std::vector<QString> spent;
        std::vector<AnalyticsEnvelope> again;
        for (const AnalyticsEnvelope& envelope : batch) {
            // A row survives two rejections: attempts goes from 0 to 1 and then to 2, and the
            // third rejection removes it. One bad row therefore cannot block the queue forever.
            if (envelope.attempts >= 2)
                spent.push_back(envelope.id);
            else
                again.push_back(envelope);
        }
        if (!spent.empty())
            m_outbox.remove(spent);
        if (!again.empty())
            m_outbox.bumpAttempts(again);
        m_scheduler.backOff(900s);
        break;
    }
    case UploadResult::Kind::missingRpc:
        // The rows stay queued; only uploading stops for the rest of the process.
        m_scheduler.disableUntilRestart();
        break;
    case UploadResult::Kind::notEligible:
        // Once the count reaches notEligibleLimit, runFlush() returns early until
        // onAccountEligible() resets it.
        ++m_notEligible;
        m_scheduler.backOff(300s);
        break;
    case UploadResult::Kind::rateLimited:
        // The scheduler caps the requested delay at one hour before adding its random extra.
        m_scheduler.backOff(result.retryAfter);
        break;
    case UploadResult::Kind::transport:
        m_scheduler.backOff(60s);
        break;
    }
}

void AnalyticsService::dispose()
{
    // Stops the timers without writing pending envelopes; onTerminating() is the step that commits
    // them.
    m_scheduler.dispose();
    m_outbox.dispose();
}

} // namespace velmora::analytics
