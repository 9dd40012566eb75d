/*
 * Turns timers and direct calls into calls of one flush callback. The threshold timer, the
 * periodic timer and outside callers meet in request(), which joins a flush already running, does
 * nothing while switched off or backing off, and otherwise starts a new one. The owner reports
 * outcomes through backOff(), clearBackoff() and disableUntilRestart(), and canFlush() reads that
 * state on the next request.
 */
#include "data/services/analytics/analytics_flush_scheduler.h"

#include "core/ids.h"

#include <cstring>

namespace velmora::analytics {

AnalyticsFlushScheduler::AnalyticsFlushScheduler(
    std::function<Task<void>(QString)> flush, std::function<int64_t(int64_t)> random)
    : m_flush(std::move(flush))
    , m_random(std::move(random))
{
}

AnalyticsFlushScheduler::~AnalyticsFlushScheduler()
{
    dispose();
}

void AnalyticsFlushScheduler::onEnqueued(int64_t outboxLength)
{
    // A running timer is not restarted, so a burst of events leads to one request, timed from the
    // first event that met the threshold.
    if (outboxLength < threshold || m_thresholdTimer.isActive())
        return;
    m_thresholdTimer = Scheduler::current().singleShot(thresholdDelay, [this] {
        m_thresholdTimer = {};
        request(QStringLiteral("threshold")).then([](const Task<void>& done) {
            (void)done.error();
        });
    });
}

Task<void> AnalyticsFlushScheduler::request(const QString& reason)
{
    // Callers arriving during a flush share its task, even if a back-off has begun meanwhile.
    if (m_inProgress)
        return *m_inProgress;
    if (!canFlush())
        return Task<void>::ready();
    Task<void> running = m_flush(reason);
    if (running.isReady())
        return running;
    m_inProgress = running;
    running.then([this, running](const Task<void>&) {
        if (m_inProgress && *m_inProgress == running)
            m_inProgress.reset();
    });
    return running;
}

bool AnalyticsFlushScheduler::canFlush() const
{
    if (m_disabled)
        return false;
    return !m_nextAllowed || Scheduler::current().now() >= *m_nextAllowed;
}

void AnalyticsFlushScheduler::backOff(Milliseconds delay)
{
    const Milliseconds capped = std::min(delay, maximumBackoff);
    // The cap comes before the random extra: 900000 ms gives a quarter of 225000, so the wait is
    // 900000 to 1124999 ms. Delays under 4 ms get no extra.
    const int64_t quarter = capped.count() / 4;
    const int64_t jitter = quarter >= 1 ? m_random(quarter) : 0;
    m_nextAllowed = Scheduler::current().now() + capped + Milliseconds(jitter);
}

void AnalyticsFlushScheduler::startPeriodic(std::function<bool()> condition)
{
    m_periodicTimer.cancel();
    m_periodicTimer
        = Scheduler::current().periodic(periodicInterval, [this, condition = std::move(condition)] {
              if (condition && condition()) {
                  request(QStringLiteral("periodic")).then([](const Task<void>& done) {
                      (void)done.error();
                  });
              }
          });
}

void AnalyticsFlushScheduler::stopPeriodic()
{
    m_periodicTimer.cancel();
    m_periodicTimer = {};
}

void AnalyticsFlushScheduler::dispose()
{
    m_thresholdTimer.cancel();
    m_periodicTimer.cancel();
}

int64_t secureRandomBelow(int64_t bound)
{
    if (bound <= 1)
        return 0;
    // Rejection sampling keeps the draw free of modulo bias.
    const uint64_t range = static_cast<uint64_t>(bound);
    // A multiple of the range: for a bound of 10 it ends in ...610, and draws from ...610 to
    // ...615 are repeated.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
    for (;;) {
        uint64_t value = 0;
        const QByteArray bytes = randomBytes(sizeof value);
        std::memcpy(&value, bytes.constData(), sizeof value);
        if (value < limit)
            return static_cast<int64_t>(value % range);
    }
}

} // namespace velmora::analytics
