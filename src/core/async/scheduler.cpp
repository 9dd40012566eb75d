/*
 * Builds delays, sub-millisecond timers and the ticker on the virtual timer and clock calls, which
 * an implementation supplies. It also keeps the pointer to the installed scheduler. With none
 * installed, a Qt one serves as the fallback.
 */
#include "core/async/scheduler.h"

#include "core/async/qt_scheduler.h"

namespace velmora {
namespace {

Scheduler* installed = nullptr;

} // namespace

void TimerHandle::cancel() const
{
    if (m_record) {
        m_record->cancel();
    }
}

bool TimerHandle::isActive() const
{
    return m_record && m_record->isActive();
}

int TimerHandle::tick() const
{
    return m_record ? m_record->tick() : 0;
}

Scheduler::~Scheduler() = default;

TimerHandle Scheduler::periodic(Milliseconds interval, std::function<void()> callback)
{
    return periodic(interval, [callback = std::move(callback)](const TimerHandle&) { callback(); });
}

Task<void> Scheduler::delay(Milliseconds duration)
{
    Completer<void> completer;
    // The callback holds the last completer copy after return, so destroying it unfired fails the
    // task instead of leaving awaiters hanging.
    singleShot(duration, [completer] { completer.complete(); });
    return completer.task();
}

TimerHandle Scheduler::singleShotMicroseconds(Microseconds delay, std::function<void()> callback)
{
    // Rounding up keeps a wait from ending early: 1500 µs becomes 2 ms.
    return singleShot(std::chrono::ceil<Milliseconds>(delay), std::move(callback));
}

Task<void> Scheduler::delayMicroseconds(Microseconds duration)
{
    Completer<void> completer;
    singleShotMicroseconds(duration, [completer] { completer.complete(); });
    return completer.task();
}

TimerHandle Scheduler::startTicker(std::function<void(Microseconds elapsed)> onTick)
{
    const Microseconds start = now();
    return periodic(tickInterval,
        [this, start, onTick = std::move(onTick)](const TimerHandle&) { onTick(now() - start); });
}

Scheduler& Scheduler::current()
{
    if (installed != nullptr) {
        return *installed;
    }
    // Built on the first call that finds none installed; its QObject belongs to that calling
    // thread.
    static QtScheduler qtScheduler;
    return qtScheduler;
}

Scheduler* Scheduler::setCurrent(Scheduler* scheduler)
{
    return std::exchange(installed, scheduler);
}

} // namespace velmora
