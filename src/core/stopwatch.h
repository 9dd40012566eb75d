#pragma once

#include <chrono>

namespace velmora {

// Measures elapsed time on Scheduler::current()'s clock, so that a VirtualScheduler drives it in
// tests. Starts stopped at 0. UI thread only (as the scheduler).
class Stopwatch {
public:
    using Microseconds = std::chrono::microseconds;

    void start();
    // Keeps the elapsed time.
    void stop();
    // Back to 0; keeps running when it was running.
    void reset();
    bool isRunning() const { return m_running; }
    Microseconds elapsed() const;
    double elapsedMilliseconds() const { return static_cast<double>(elapsed().count()) / 1000.0; }

private:
    bool m_running = false;
    Microseconds m_startedAt { 0 };
    Microseconds m_accumulated { 0 };
};

} // namespace velmora
