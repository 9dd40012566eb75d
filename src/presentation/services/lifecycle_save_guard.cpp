#include "presentation/services/lifecycle_save_guard.h"

#include "core/analytics/analytics_service.h"
#include "core/async/scheduler.h"
#include "core/platform_errors.h"
#include "data/providers/init/startup_providers.h"
#include "domain/document/live_document.h"
#include "domain/document/save_status.h"

namespace velmora {

namespace {
std::unique_ptr<LifecycleSaveGuard>& guardSlot()
{
    static std::unique_ptr<LifecycleSaveGuard> guard;
    return guard;
}
} // namespace

LifecycleSaveGuard::LifecycleSaveGuard(state::ProviderContainer& container)
    : m_container(&container)
{
}

void LifecycleSaveGuard::initialize(state::ProviderContainer& container)
{
    if (guardSlot())
        return;
    guardSlot() = std::make_unique<LifecycleSaveGuard>(container);
    LifecycleSaveGuard* guard = guardSlot().get();
    guard->m_lifecycle = AppLifecycle::instance().observe(
        [guard](AppLifecycleState state) { guard->didChangeAppLifecycleState(state); });
}

LifecycleSaveGuard& LifecycleSaveGuard::instance()
{
    if (!guardSlot()) {
        throw StateError(QStringLiteral(
            "LifecycleSaveGuard.initialize(container) must be called from main before any platform "
            "lifecycle trigger can fire."));
    }
    return *guardSlot();
}

void LifecycleSaveGuard::resetForTesting()
{
    guardSlot().reset();
}

std::shared_ptr<AnalyticsService> LifecycleSaveGuard::analytics() const
{
    try {
        return m_container->read(analyticsServiceProvider);
    } catch (...) {
        return nullptr;
    }
}

void LifecycleSaveGuard::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed) {
        m_latch = false;
        onResumedExternally();
        return;
    }
    onTerminating(false).then([](const Task<void>& done) { (void)done.error(); });
}

void LifecycleSaveGuard::onResumedExternally()
{
    if (const auto service = analytics())
        service->onResumed();
}

void LifecycleSaveGuard::resetLatch()
{
    m_latch = false;
    m_running.reset();
}

Task<void> LifecycleSaveGuard::onTerminating(bool terminal)
{
    if (m_latch)
        co_return;
    m_latch = true;
    const auto service = analytics();
    if (service)
        service->onBackgrounded();
    if (m_running) {
        const Task<void> running = *m_running;
        co_await running;
        co_return;
    }
    ++m_cycles;
    const Task<void> cycle = runSaveCycle();
    m_running = cycle;
    co_await cycle;
    if (m_running && *m_running == cycle)
        m_running.reset();
    if (service)
        co_await service->onTerminating(terminal);
}

Task<void> LifecycleSaveGuard::runSaveCycle()
{
    try {
        const auto document = m_container->notifier(currentStrategyProvider);
        if (!document->document())
            throw StateError(QStringLiteral("No strategy is open"));
        Scheduler& scheduler = Scheduler::current();
        const auto deadline = scheduler.now() + std::chrono::microseconds(std::chrono::seconds(1));
        while (scheduler.now() < deadline
            && m_container->read(saveStatusProvider).status == SaveStatus::saving)
            co_await scheduler.delay(std::chrono::milliseconds(50));
        co_await document->saveImmediately();
        document->syncToCloud(true);
        co_await document->flushToDisk();
    } catch (...) {
        // A failed departure save must not stop the application from leaving.
    }
}

} // namespace velmora
