/*
 * Drives the update controller through a real provider container, with a service whose check and
 * hand-off the test controls. The fixture keeps one record store per test, and start() builds a
 * fresh service, monitor and container on it, so calling start() again acts as an application
 * restart that keeps the saved record. A test usually seeds the record, starts, calls the
 * controller, settles the queued work and then reads the status, the notice or the service's
 * counters. Time is fixed, and asynchronous steps move forward when the test drains them or
 * completes a held result.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/network/health/network_health_monitor.h"
#include "core/state/provider_container.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/update/app_update_controller.h"
#include "data/providers/update/update_providers.h"
#include "data/services/update/app_update_service.h"
#include "data/services/update/update_failure.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Kind = AppUpdateStatus::Kind;
// Milliseconds, shared by the service's clock and the controller's clock provider, so ages
// computed from it are exact.
constexpr int64_t kNow = 1'800'000'000'000;
constexpr int64_t kHour = 3'600'000;

// The service's record edits and reconciliation for real (on a state file of its own); the check
// and the hand-off are held by the test.
class HeldService final : public AppUpdateService {
public:
    // The base is initialised before m_store, so partsOf still sees a filled `store`; the move
    // happens afterwards.
    HeldService(std::shared_ptr<UpdateStateStore> store, QString running)
        : AppUpdateService(partsOf(store, running))
        , m_store(std::move(store))
    {
    }
    // The flags are read at call time, so start() can set them after construction but before the
    // controller exists.
    std::optional<VelopackInstall> install() override
    {
        if (!installed)
            return std::nullopt;
        return VelopackInstall { VelopackPaths {}, writable };
    }
    bool trustConfigured() const override { return configured; }
    // Returns a task that stays unfinished until the test completes `pending`. Each call replaces
    // `progress` and `pending`, so a test must let the controller start its check before using
    // either one.
    Task<UpdateCheckOutcome> checkAndStage(Progress onProgress) override
    {
        ++checks;
        progress = std::move(onProgress);
        pending = Completer<UpdateCheckOutcome>();
        return pending.task();
    }
    // Ends the held check with `staged` recorded.
    void stage(const StagedUpdate& staged)
    {
        m_store->update([staged](UpdateStateRecord r) {
            r.staged = staged;
            return r;
        });
        // The record edit has to land before the check completes, so that a controller reading the
        // record on completion finds the staged package.
        drainMicrotasks();
        pending.complete(CheckStaged { staged });
    }
    // While `holdReads`, each read of the record waits in `heldReads` to be answered.
    Task<UpdateStateRecord> state() override
    {
        if (!holdReads)
            return AppUpdateService::state();
        // The completer is stored before its task is handed out; the test later answers it through
        // heldReads.
        heldReads.emplace_back();
        return heldReads.back().task();
    }
    Task<void> apply(bool restart, StagedUpdate staged) override
    {
        // Recorded before the failure branch, so `applies` counts attempts, including those that
        // throw. The value tells a restart (true) from a quit (false).
        applies.push_back(restart);
        if (applyFails) {
            const auto change0 = [](UpdateStateRecord r) {
                r.staged.reset();
                return r;
            };
            // Awaited before the throw, so the stored record has already lost its staged package
            // when the caller sees the failure.
            co_await m_store->update(change0);
            throw UpdateFailure(UpdateStage::apply, QStringLiteral("staged package altered"));
        }
        (void)staged;
    }

    bool installed = true;
    bool writable = true;
    bool configured = true;
    bool applyFails = false;
    bool holdReads = false;
    std::vector<Completer<UpdateStateRecord>> heldReads;
    int checks = 0;
    std::vector<bool> applies;
    Progress progress;
    Completer<UpdateCheckOutcome> pending;

private:
    // Static because it runs while the base is still being constructed, before any member of this
    // class exists.
    static Parts partsOf(const std::shared_ptr<UpdateStateStore>& store, const QString& running)
    {
        Parts parts;
        parts.stateStore = store;
        parts.runningVersion = [running] { return running; };
        parts.nowMs = [] { return kNow; };
        parts.processId = [] { return qint64(1); };
        return parts;
    }
    std::shared_ptr<UpdateStateStore> m_store;
};

// The version is the one field that varies between tests; the rest is fixed filler.
StagedUpdate stagedOf(const char* version)
{
    return { QString::fromLatin1(version), QStringLiteral("/p/V.nupkg"), QString(64, u'a'), 1,
        std::nullopt };
}

class AppUpdateControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = std::make_shared<UpdateStateStore>(m_dir.filePath(QStringLiteral("updates")));
    }

    // Edits the stored record directly. Call it before start(), because a running controller has
    // already restored its state; tests that seed again also start again.
    void seed(std::function<void(UpdateStateRecord&)> change)
    {
        m_store->update([change](UpdateStateRecord r) {
            change(r);
            return r;
        });
        drainMicrotasks();
    }

    // A container as the application makes one; the controller restored.
    void start(
        QString running = QStringLiteral("1.0.0"), std::function<void(HeldService&)> setUp = {})
    {
        // Order matters: the held check is let go first, then the old container is destroyed, and
        // then the new service takes over.
        release();
        m_container.reset();
        m_service = std::make_shared<HeldService>(m_store, running);
        // Runs before the container is built, so the controller meets the adjusted flags from its
        // first read.
        if (setUp)
            setUp(*m_service);
        m_monitor = std::make_shared<DefaultNetworkHealthMonitor>();
        std::vector<state::Override> overrides;
        overrides.push_back(appUpdateServiceProvider.overrideWithValue(m_service));
        overrides.push_back(updateClockProvider.overrideWithValue(
            std::make_shared<const std::function<int64_t()>>([] { return kNow; })));
        overrides.push_back(networkHealthMonitorProvider.overrideWithValue(m_monitor));
        m_container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // The callback does nothing; the subscription is there to keep the notice provider
        // listened to throughout the test.
        m_notice = std::make_unique<state::ProviderSubscription<std::optional<UpdateNotice>>>(
            m_container->listen(updateNoticeProvider, [](const auto&, const auto&) {}));
        // The first read creates the controller and begins its restore, which settle() then
        // carries through.
        m_container->read(appUpdateControllerProvider);
        settle();
    }
    // Drains twice because work released by the scheduler may queue new microtasks. Advancing by
    // zero moves no virtual time.
    void settle()
    {
        drainMicrotasks();
        m_scheduler.advance(std::chrono::milliseconds(0));
        drainMicrotasks();
    }
    AppUpdateController& controller()
    {
        return *m_container->notifier(appUpdateControllerProvider);
    }
    AppUpdateState now() { return m_container->read(appUpdateControllerProvider); }
    std::optional<UpdateNotice> notice() { return m_container->read(updateNoticeProvider); }
    // A check still held would keep the service and the controller's check alive together.
    void release()
    {
        // The first start() of a test gets here before any service exists.
        if (!m_service)
            return;
        m_service->progress = {};
        m_service->pending = Completer<UpdateCheckOutcome>();
        drainMicrotasks();
    }
    void TearDown() override
    {
        // The held check is released and the subscription closed while the container they belong
        // to still exists.
        release();
        if (m_notice)
            m_notice->close();
        m_container.reset();
    }

    // Declared first so that it is destroyed last, after the scope that refers to it and the
    // objects that may have work scheduled on it.
    VirtualScheduler m_scheduler;
    ScopedCurrentScheduler m_scope { m_scheduler };
    QTemporaryDir m_dir;
    std::shared_ptr<UpdateStateStore> m_store;
    std::shared_ptr<HeldService> m_service;
    std::shared_ptr<DefaultNetworkHealthMonitor> m_monitor;
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<state::ProviderSubscription<std::optional<UpdateNotice>>> m_notice;
};

TEST_F(AppUpdateControllerTest, UnsupportedReasonsInOrderAndNothingRuns)
{
    // Each row clears one more obstacle than the row before. The first has all three flags false
    // yet expects notInstalled, which fixes the precedence.
    const struct {
        bool installed, writable, configured;
        UpdateUnsupportedReason reason;
    } cases[] = { { false, false, false, UpdateUnsupportedReason::notInstalled },
        { true, false, false, UpdateUnsupportedReason::notWritable },
        { true, true, false, UpdateUnsupportedReason::unconfigured } };
    for (const auto& c : cases) {
        start(QStringLiteral("1.0.0"), [&c](HeldService& s) {
            s.installed = c.installed;
            s.writable = c.writable;
            s.configured = c.configured;
        });
        EXPECT_EQ(now().status.kind, Kind::unsupported);
        EXPECT_EQ(now().status.reason, c.reason);
        controller().checkSilently();
        controller().checkNow();
        // The channel switch must be ignored too, so the record keeps its default.
        controller().setBetaChannel(true);
        settle();
        EXPECT_EQ(m_service->checks, 0);
        EXPECT_FALSE(now().record.betaChannel);
    }
}

TEST_F(AppUpdateControllerTest, SilentCheckKeepsFourHoursAndRunsOncePerProcess)
{
    // Three hours is inside the four-hour gap, so no check runs; the five hours seeded below are
    // outside it.
    seed([](UpdateStateRecord& r) { r.lastCheckAtMs = kNow - 3 * kHour; });
    start();
    controller().checkSilently();
    settle();
    EXPECT_EQ(m_service->checks, 0);
    seed([](UpdateStateRecord& r) { r.lastCheckAtMs = kNow - 5 * kHour; });
    start();
    controller().checkSilently();
    settle();
    EXPECT_EQ(m_service->checks, 1);
    EXPECT_EQ(now().status.kind, Kind::checking);
    m_service->pending.complete(CheckUpToDate {});
    settle();
    EXPECT_EQ(now().status.kind, Kind::upToDate);
    // Same process, second silent call: the count stays at 1. The held check writes no check time
    // itself, so the record's age is not what this service changes.
    controller().checkSilently();
    settle();
    EXPECT_EQ(m_service->checks, 1);
    // A check time in the future holds nothing back.
    seed([](UpdateStateRecord& r) { r.lastCheckAtMs = kNow + kHour; });
    // The age is now kNow - (kNow + kHour), minus one hour, which a bare "less than four hours"
    // comparison would take as too recent. The new service counts from zero, so 1 means this start
    // did check.
    start();
    controller().checkSilently();
    settle();
    EXPECT_EQ(m_service->checks, 1);
}

TEST_F(AppUpdateControllerTest, OfflineThenOnlineChecksOnce)
{
    start();
    m_monitor->reportInterfaceDown();
    settle();
    ASSERT_EQ(m_monitor->current().state, NetworkHealthState::offline);
    // Asked for while offline, the check is not lost: the interface coming back starts it without
    // another call.
    controller().checkSilently();
    settle();
    EXPECT_EQ(m_service->checks, 0);
    m_monitor->reportInterfaceUp();
    settle();
    EXPECT_EQ(m_service->checks, 1);
    m_service->pending.complete(CheckUpToDate {});
    // A second drop and return must not start another check, since the waiting request was already
    // used up.
    m_monitor->reportInterfaceDown();
    m_monitor->reportInterfaceUp();
    settle();
    EXPECT_EQ(m_service->checks, 1);
}

TEST_F(AppUpdateControllerTest, OneCheckAtATimeAndLateProgressKeepsReady)
{
    start();
    controller().checkNow();
    settle();
    controller().checkNow();
    settle();
    EXPECT_EQ(m_service->checks, 1);
    m_service->progress(0.25);
    settle();
    EXPECT_EQ(now().status.kind, Kind::downloading);
    EXPECT_EQ(now().status.progress, 0.25);
    // Copied so it can be called after the check has ended, as a late download report would be.
    auto progress = m_service->progress;
    m_service->stage(stagedOf("1.2.0"));
    settle();
    EXPECT_EQ(now().status.kind, Kind::ready);
    // Arrives when the status is already ready and must not turn it back to downloading.
    progress(0.9);
    settle();
    EXPECT_EQ(now().status.kind, Kind::ready);
    ASSERT_TRUE(notice());
    EXPECT_EQ(notice()->kind, UpdateNotice::Kind::ready);
}

TEST_F(AppUpdateControllerTest, DismissHoldsForThatVersionOnly)
{
    start();
    controller().checkNow();
    settle();
    m_service->stage(stagedOf("1.2.0"));
    settle();
    ASSERT_TRUE(notice());
    controller().dismiss();
    settle();
    EXPECT_FALSE(notice());
    // Also shows that a ready package does not block a new check. That check installs a fresh
    // `pending`, which stage() below completes.
    controller().checkNow();
    settle();
    m_service->stage(stagedOf("1.3.0"));
    settle();
    ASSERT_TRUE(notice());
    EXPECT_EQ(notice()->staged->version, QStringLiteral("1.3.0"));
}

TEST_F(AppUpdateControllerTest, RestartFailureShowsFailedAndDropsTheNotice)
{
    bool closed = false;
    start(QStringLiteral("1.0.0"), [](HeldService& s) { s.applyFails = true; });
    m_container->notifier(appWindowCloserProvider)
        ->setState({ std::make_shared<const std::function<void()>>([&closed] { closed = true; }) });
    controller().checkNow();
    settle();
    m_service->stage(stagedOf("1.2.0"));
    settle();
    // The failed restart ends once the record is read again.
    m_service->holdReads = true;
    // The task is kept so the test can see that it is still unfinished while the read is held.
    const Task<void> restart = controller().restartToUpdate();
    settle();
    // The failed status is already visible before the record has been read again.
    EXPECT_EQ(now().status.kind, Kind::failed);
    ASSERT_EQ(m_service->heldReads.size(), 1u);
    EXPECT_FALSE(restart.isReady());
    m_service->holdReads = false;
    // Answers with an empty record, so the state afterwards has no staged package and the notice
    // goes away.
    m_service->heldReads.front().complete(UpdateStateRecord {});
    settle();
    EXPECT_TRUE(restart.isReady());
    EXPECT_FALSE(now().record.staged);
    EXPECT_FALSE(notice());
    EXPECT_FALSE(closed);
    // On quit nothing is applied unless a package is ready.
    controller().applyOnQuit();
    settle();
    // The single entry is the failed restart; the quit added nothing.
    EXPECT_EQ(m_service->applies, std::vector<bool> { true });
}

TEST_F(AppUpdateControllerTest, RestartClosesTheWindowAndQuitAppliesWithoutRestart)
{
    int closes = 0;
    start();
    m_container->notifier(appWindowCloserProvider)
        ->setState({ std::make_shared<const std::function<void()>>([&closes] { ++closes; }) });
    controller().checkNow();
    settle();
    m_service->stage(stagedOf("1.2.0"));
    settle();
    // The quit path hands the package over with restart false and leaves the status at ready, so
    // the restart below is still possible.
    controller().applyOnQuit();
    settle();
    EXPECT_EQ(m_service->applies, std::vector<bool> { false });
    EXPECT_EQ(now().status.kind, Kind::ready);
    controller().restartToUpdate();
    settle();
    EXPECT_EQ(now().status.kind, Kind::applying);
    EXPECT_EQ(closes, 1);
    // Once applying, both calls do nothing: the two applies are the earlier quit and the restart,
    // and the check count stays at 1.
    controller().applyOnQuit();
    controller().checkNow();
    settle();
    EXPECT_EQ(m_service->applies.size(), 2u);
    EXPECT_EQ(m_service->checks, 1);
}

TEST_F(AppUpdateControllerTest, RestoreAfterAnUpdateShowsWhatsNewUntilDismissed)
{
    // The pending apply targets 1.2.0 and the next start runs as 1.2.0, so the restore treats the
    // update as done and offers its notes.
    seed([](UpdateStateRecord& r) {
        r.pendingApply = PendingApply { QStringLiteral("1.0.0"), QStringLiteral("1.2.0"),
            QStringLiteral("Notes") };
    });
    start(QStringLiteral("1.2.0"));
    EXPECT_EQ(now().status.kind, Kind::idle);
    ASSERT_TRUE(notice());
    EXPECT_EQ(notice()->kind, UpdateNotice::Kind::whatsNew);
    EXPECT_EQ(notice()->whatsNew->version, QStringLiteral("1.2.0"));
    controller().dismissWhatsNew();
    settle();
    EXPECT_FALSE(notice());
    // A new container on the same store still shows nothing, so the dismissal was saved in the
    // record and not just held in memory.
    start(QStringLiteral("1.2.0"));
    EXPECT_FALSE(notice());
}

TEST_F(AppUpdateControllerTest, BetaSwitchResetsAndAllowsTheNextSilentCheck)
{
    start();
    controller().checkNow();
    settle();
    m_service->pending.complete(CheckUpToDate {});
    settle();
    controller().setBetaChannel(true);
    settle();
    // The flag ends where it began, yet the switch has reset the status from upToDate to idle and
    // lets a silent check run again.
    controller().setBetaChannel(false);
    settle();
    EXPECT_EQ(now().status.kind, Kind::idle);
    EXPECT_FALSE(now().record.betaChannel);
    controller().checkSilently();
    settle();
    EXPECT_EQ(m_service->checks, 2);
}

TEST_F(AppUpdateControllerTest, MinimumVersionAboveTheRunningOneForcesTheUpdate)
{
    seed([](UpdateStateRecord& r) { r.minimumSupportedVersion = QStringLiteral("1.5.0"); });
    start(QStringLiteral("1.0.0"));
    EXPECT_TRUE(m_container->read(forceUpdateRequiredProvider));
    // Equal to the minimum is enough: 1.0.0 is below 1.5.0 and is forced, 1.5.0 is not. With no
    // minimum recorded, nothing is forced.
    start(QStringLiteral("1.5.0"));
    EXPECT_FALSE(m_container->read(forceUpdateRequiredProvider));
    seed([](UpdateStateRecord& r) { r.minimumSupportedVersion.reset(); });
    start(QStringLiteral("1.0.0"));
    EXPECT_FALSE(m_container->read(forceUpdateRequiredProvider));
}

} // namespace
} // namespace velmora
