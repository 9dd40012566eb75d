#pragma once

#include "core/async/scheduler.h"

#include <memory>

namespace velmora {

// The Scheduler of the running application, over Qt's precise timers. A frame is a posted event:
// it runs after the events already queued (pending repaints included) and before timers that
// come due later. Timers still pending when the scheduler is destroyed never fire and turn
// inactive. Create and use on the UI thread.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    using Scheduler::periodic;
    TimerHandle singleShot(Milliseconds delay, std::function<void()> callback) override;
    TimerHandle periodic(
        Milliseconds interval, std::function<void(const TimerHandle&)> callback) override;
    void addPostFrameCallback(std::function<void()> callback) override;
    Microseconds now() const override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace velmora
