/*
 * Keeps pending timers in a map sorted by due time and start order, and fires them as advance()
 * walks the clock from one due time to the next. A timer carries its own map key, so detaching it
 * can erase its entry. Between timers, settle() drains microtasks and runs a requested frame while
 * the clock still shows the moment that caused them. Destruction and abandonPending() share one
 * path, which cuts the timers off from the scheduler before dropping their callbacks.
 */
#include "core/async/virtual_scheduler.h"

#include "core/async/internal/scheduler_parts.h"
#include "core/async/microtask_queue.h"
#include "core/platform_errors.h"

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace velmora {

class VirtualScheduler::Timer final : public detail::SchedulerTimer {
public:
    Timer(VirtualScheduler* owner, bool periodic, Milliseconds interval,
        std::function<void(const TimerHandle&)> callback)
        : SchedulerTimer(periodic, std::move(callback))
        , m_owner(owner)
        , m_interval(interval)
    {
    }
    Timer(VirtualScheduler* owner, std::function<void()> callback)
        : SchedulerTimer(std::move(callback))
        , m_owner(owner)
        , m_interval(0)
    {
    }
    Milliseconds interval() const { return m_interval; }
    // Must be the key of the timer's current map entry; arm() sets it anew for each period, so
    // that detach() erases the right one.
    void setKey(Key key) { m_key = key; }
    void orphan() { m_owner = nullptr; }

protected:
    void detach() override
    {
        // Null once the timer is orphaned: its entry is already out of the map, and the scheduler
        // itself may be gone.
        if (m_owner != nullptr) {
            m_owner->m_timers.erase(m_key);
        }
        m_owner = nullptr;
    }

private:
    VirtualScheduler* m_owner;
    Milliseconds m_interval;
    Key m_key {};
};

struct VirtualScheduler::Frame {
    detail::FrameCallbacks callbacks;
};

VirtualScheduler::VirtualScheduler()
    : m_frame(std::make_unique<Frame>())
{
}

namespace {

VirtualScheduler::PendingAtDestruction& pendingAtDestructionHandler()
{
    static VirtualScheduler::PendingAtDestruction handler;
    return handler;
}

} // namespace

VirtualScheduler::~VirtualScheduler()
{
    // Counted before abandonPending(), which leaves the map empty.
    if (pendingAtDestructionHandler() && !m_timers.empty())
        pendingAtDestructionHandler()(int(m_timers.size()));
    abandonPending();
}

VirtualScheduler::PendingAtDestruction VirtualScheduler::setPendingAtDestructionHandlerForTesting(
    PendingAtDestruction handler)
{
    return std::exchange(pendingAtDestructionHandler(), std::move(handler));
}

void VirtualScheduler::abandonPending()
{
    // Orphan first: dropping a timer's callback may release a completer whose awaiters then
    // queue microtasks, and nothing may reach back into this scheduler's timers meanwhile.
    auto timers = std::move(m_timers);
    // A moved-from map has no guaranteed content, so it is emptied explicitly.
    m_timers.clear();
    for (auto& [key, timer] : timers) {
        timer->orphan();
        timer->abandon();
    }
    const auto frame = std::move(m_frame->callbacks);
    m_frame->callbacks = {};
}

TimerHandle VirtualScheduler::singleShot(Milliseconds delay, std::function<void()> callback)
{
    // A negative delay counts as zero. Even a zero delay waits for the next advance(); advance(0)
    // is enough to fire it.
    delay = std::max(delay, Milliseconds(0));
    auto timer = std::make_shared<Timer>(this, std::move(callback));
    arm(timer, m_now + delay);
    return TimerHandle(timer);
}

TimerHandle VirtualScheduler::singleShotMicroseconds(
    Microseconds delay, std::function<void()> callback)
{
    delay = std::max(delay, Microseconds(0));
    auto timer = std::make_shared<Timer>(this, std::move(callback));
    arm(timer, m_now + delay);
    return TimerHandle(timer);
}

TimerHandle VirtualScheduler::periodic(
    Milliseconds interval, std::function<void(const TimerHandle&)> callback)
{
    // With an interval of zero, advance() would re-arm the timer at the same due time for ever.
    interval = std::max(interval, Milliseconds(1));
    auto timer = std::make_shared<Timer>(this, true, interval, std::move(callback));
    arm(timer, m_now + interval);
    return TimerHandle(timer);
}

void VirtualScheduler::addPostFrameCallback(std::function<void()> callback)
{
    m_frame->callbacks.add(std::move(callback));
}

void VirtualScheduler::arm(const std::shared_ptr<Timer>& timer, Microseconds due)
{
    // The sequence number makes each key unique and lets timers with the same due time fire in the
    // order they were armed.
    const Key key { due, m_nextSequence++ };
    timer->setKey(key);
    m_timers.emplace(key, timer);
}

void VirtualScheduler::settle()
{
    // Microtasks go first, so a frame that one of them requests still runs in this step.
    drainMicrotasks();
    // A frame callback may ask for another frame; that one runs at the next step, as on screen.
    if (!m_frame->callbacks.isEmpty()) {
        m_frame->callbacks.runFrame();
    }
}

void VirtualScheduler::advance(Milliseconds duration)
{
    if (m_advancing) {
        // Time cannot jump again from inside a callback that is itself running at a moment.
        throw StateError(QStringLiteral("VirtualScheduler.advance called from inside a callback"));
    }
    m_advancing = true;
    // Clears the flag also when a callback's exception leaves advance(), which would otherwise
    // refuse every later call.
    const auto reset = qScopeGuard([this] { m_advancing = false; });
    const Microseconds end = m_now + std::max(duration, Milliseconds(0));
    settle();
    // The map's start is looked up afresh each turn, as callbacks may add or cancel timers. From
    // 0, advance(10 ms) fires a 4 ms periodic timer at 4 and 8, leaves it armed for 12 and ends at
    // 10.
    while (!m_timers.empty() && m_timers.begin()->first.first <= end) {
        const auto first = m_timers.begin();
        const Microseconds due = first->first.first;
        // This copy keeps the timer alive once its map entry is erased.
        const auto timer = first->second;
        m_timers.erase(first);
        m_now = due;
        if (timer->isPeriodic()) {
            // Re-armed before it runs so that cancelling from inside the callback finds it;
            // periods count from the due time, so late work never makes the timer drift.
            arm(timer, due + timer->interval());
        } else {
            timer->orphan();
        }
        timer->fire();
        settle();
    }
    m_now = end;
}

void VirtualScheduler::runFrame()
{
    m_frame->callbacks.runFrame();
}

int VirtualScheduler::pendingTimerCount() const
{
    return static_cast<int>(m_timers.size());
}

bool VirtualScheduler::hasPendingFrame() const
{
    return !m_frame->callbacks.isEmpty();
}

} // namespace velmora
