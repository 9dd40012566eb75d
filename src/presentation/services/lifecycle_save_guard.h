#pragma once

#include "core/async/task.h"
#include "core/platform/app_lifecycle.h"
#include "core/state/provider_container.h"

#include <memory>
#include <optional>

namespace velmora {

class AnalyticsService;

// Saves the open play, hands it to the sync and flushes the store once per departure of the
// application (leaving the foreground, closing the window, leaving the editor). A latch makes
// one save out of the lifecycle states that follow one another; a running save is shared.
// UI thread.
class LifecycleSaveGuard {
public:
    explicit LifecycleSaveGuard(state::ProviderContainer& container);

    // Only the first call makes the process's guard and registers it for lifecycle changes.
    static void initialize(state::ProviderContainer& container);
    // Throws StateError before initialize.
    static LifecycleSaveGuard& instance();
    static void resetForTesting();

    Task<void> onTerminating(bool terminal = false);
    void resetLatch();
    void didChangeAppLifecycleState(AppLifecycleState state);
    void onResumedExternally();

    bool latched() const { return m_latch; }
    int cyclesStarted() const { return m_cycles; }

private:
    std::shared_ptr<AnalyticsService> analytics() const;
    Task<void> runSaveCycle();

    state::ProviderContainer* m_container;
    bool m_latch = false;
    std::optional<Task<void>> m_running;
    int m_cycles = 0;
    Subscription m_lifecycle;
};

} // namespace velmora
