/*
 * Turns Qt timer events and one kind of posted event into scheduler callbacks, through a single
 * private QObject. Starting a timer registers it with Qt and keeps a shared reference under Qt's
 * id, so it goes on after the caller drops its handle; the timer event looks it up by that id and
 * fires it. Post-frame callbacks gather until one posted event runs them. Both need the event loop
 * of the thread that created the scheduler.
 */
#include "core/async/qt_scheduler.h"

#include "core/async/internal/scheduler_parts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <unordered_map>

namespace velmora {
namespace {

const QEvent::Type frameEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

class QtScheduler::Impl final : public QObject {
public:
    class Timer final : public detail::SchedulerTimer {
    public:
        Timer(Impl* owner, bool periodic, std::function<void(const TimerHandle&)> callback)
            : SchedulerTimer(periodic, std::move(callback))
            , m_owner(owner)
        {
        }
        Timer(Impl* owner, std::function<void()> callback)
            : SchedulerTimer(std::move(callback))
            , m_owner(owner)
        {
        }
        void start(std::chrono::milliseconds interval)
        {
            // Qt returns 0 on failure, so an id of 0 also marks a timer that was never registered.
            m_id = m_owner->startTimer(interval, Qt::PreciseTimer);
            if (m_id == 0) {
                // Qt has warned already; a timer that can never fire is not left looking active.
                cancel();
                return;
            }
            // shared_from_this() needs an owning shared_ptr, so this cannot move into the
            // constructor.
            m_owner->m_timers.emplace(m_id, std::static_pointer_cast<Timer>(shared_from_this()));
        }
        void orphan() { m_owner = nullptr; }

    protected:
        // A timer without an owner skips Qt and the map, so a handle may outlive the scheduler.
        void detach() override
        {
            if (m_owner != nullptr && m_id != 0) {
                m_owner->killTimer(m_id);
                m_owner->m_timers.erase(m_id);
            }
            m_owner = nullptr;
        }

    private:
        Impl* m_owner;
        int m_id = 0;
    };

    Impl() { m_clock.start(); }
    ~Impl() override
    {
        auto timers = std::move(m_timers);
        m_timers.clear();
        // The owner is cleared before abandon(), so a detach() reached from there touches neither
        // Qt nor the map.
        for (auto& [id, timer] : timers) {
            killTimer(id);
            timer->orphan();
            timer->abandon();
        }
    }

    // The forwarded arguments choose the constructor: a callback alone makes a one-shot timer,
    // `true` before it a periodic one.
    template<typename... Made> TimerHandle start(std::chrono::milliseconds interval, Made&&... made)
    {
        auto timer = std::make_shared<Timer>(this, std::forward<Made>(made)...);
        timer->start(interval);
        return TimerHandle(timer);
    }

    void addPostFrameCallback(std::function<void()> callback)
    {
        m_frame.add(std::move(callback));
        // Callbacks added before the frame share one event. Without an application the flag stays
        // false, so a later add can still post.
        if (!m_framePosted && QCoreApplication::instance() != nullptr) {
            m_framePosted = true;
            // Low priority, like repaint requests: the frame's callbacks see what was painted.
            QCoreApplication::postEvent(this, new QEvent(frameEventType), Qt::LowEventPriority);
        }
    }

    std::chrono::microseconds now() const
    {
        return std::chrono::microseconds(m_clock.nsecsElapsed() / 1000);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        const auto found = m_timers.find(event->timerId());
        if (found == m_timers.end()) {
            killTimer(event->timerId());
            return;
        }
        // A copy, because erasing the map entry below may drop the last other reference before
        // fire().
        const auto timer = found->second;
        // Qt timers repeat, so a one-shot is unregistered before its callback, which could
        // otherwise fire again from a nested event loop.
        if (!timer->isPeriodic()) {
            killTimer(found->first);
            m_timers.erase(found);
            timer->orphan();
        }
        timer->fire();
    }

    bool event(QEvent* event) override
    {
        if (event->type() != frameEventType) {
            return QObject::event(event);
        }
        // Cleared first, so that a callback adding another one posts a new event for the next
        // frame.
        m_framePosted = false;
        m_frame.runFrame();
        return true;
    }

private:
    QElapsedTimer m_clock;
    std::unordered_map<int, std::shared_ptr<Timer>> m_timers;
    detail::FrameCallbacks m_frame;
    bool m_framePosted = false;
};

QtScheduler::QtScheduler()
    : m_impl(std::make_unique<Impl>())
{
}

QtScheduler::~QtScheduler() = default;

TimerHandle QtScheduler::singleShot(Milliseconds delay, std::function<void()> callback)
{
    return m_impl->start(std::max(delay, Milliseconds(0)), std::move(callback));
}

TimerHandle QtScheduler::periodic(
    Milliseconds interval, std::function<void(const TimerHandle&)> callback)
{
    // An interval of 0 or -5 ms becomes 1 ms.
    return m_impl->start(std::max(interval, Milliseconds(1)), true, std::move(callback));
}

void QtScheduler::addPostFrameCallback(std::function<void()> callback)
{
    m_impl->addPostFrameCallback(std::move(callback));
}

Scheduler::Microseconds QtScheduler::now() const
{
    return m_impl->now();
}

} // namespace velmora
