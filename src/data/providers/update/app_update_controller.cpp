/*
 * Runs the app's self-update as a status that moves from idle through checking and downloading to
 * ready, applying, up to date or failed, stored in the notifier state beside the persisted record.
 * Building publishes either unsupported or idle, then restores the earlier outcome in a microtask.
 * Silent and manual checks share one guarded run. Service calls that change the record are
 * followed by a reload, so widgets see what was stored. Coroutines hold a keepAlive() handle
 * across each wait and ask mounted() again before touching state.
 */
#include "data/providers/update/app_update_controller.h"

#include "core/analytics/analytics_service.h"
#include "core/app_version.h"
#include "core/async/microtask_queue.h"
#include "core/network/health/network_health_monitor.h"
#include "data/providers/network_providers.h"
#include "data/providers/update/update_providers.h"
#include "data/services/update/app_update_service.h"
#include "data/services/update/update_failure.h"
#include "domain/analytics/analytics_events.h"

namespace velmora {

using Kind = AppUpdateStatus::Kind;

namespace {

// Starts a task nobody waits for; its error is read and dropped here.
template<typename T> void ignore(Task<T> task)
{
    task.then([](const Task<T>& done) { (void)done.error(); });
}

// A throwing analytics call must not turn a finished update step into a failed one.
void trackQuietly(const AnalyticsEvent& event)
{
    try {
        track(event);
    } catch (...) {
    }
}

} // namespace

// Held by shared pointer so that coroutines and callbacks can keep their own reference across a
// wait.
struct AppUpdateController::Flags {
    // Blocks further silent checks once any check was begun; only a channel switch clears it.
    bool started = false;
    // Keeps two checks from overlapping.
    bool running = false;
    // Is not cleared again, so a controller registers for the network's return at most once.
    bool armed = false;
    // Completed whether restoring succeeds, fails or is skipped, so that waiters do not hang.
    Completer<void> restoredSignal;
};

const state::NotifierProvider<AppUpdateController> appUpdateControllerProvider {
    state::Lifetime::kept
};

const state::Provider<std::optional<UpdateNotice>> updateNoticeProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<UpdateNotice> {
        const AppUpdateState& s = ref.watch(appUpdateControllerProvider);
        // Applying counts as staged, which keeps the notice up during the restart. With 2.1.0
        // staged and 2.0.0 dismissed the notice shows; with 2.1.0 dismissed the what's-new record
        // gets its turn instead.
        const bool staged = s.status.kind == Kind::ready || s.status.kind == Kind::applying;
        if (staged && s.status.staged && s.status.staged->version != s.record.dismissedVersion)
            return UpdateNotice { UpdateNotice::Kind::ready, s.status.staged, std::nullopt };
        if (s.record.whatsNew)
            return UpdateNotice { UpdateNotice::Kind::whatsNew, std::nullopt, s.record.whatsNew };
        return std::nullopt;
    }
};

bool forceUpdateRequired(state::Ref& ref)
{
    // The record is watched, so dependents are evaluated again when it changes; the service is
    // only read, as it just supplies the rule.
    const UpdateStateRecord record = ref.watch(appUpdateControllerProvider).record;
    return ref.read(appUpdateServiceProvider)->requiresUpdate(record);
}

AppUpdateController::AppUpdateController()
    : m_flags(std::make_shared<Flags>())
{
}

AppUpdateState AppUpdateController::build()
{
    const std::shared_ptr<AppUpdateService> service = ref().watch(appUpdateServiceProvider);
    std::optional<UpdateUnsupportedReason> reason;
    const std::optional<VelopackInstall> install = service->install();
    // The first obstacle found wins: a missing install is reported before a read-only one, and
    // that before missing trust settings.
    if (!install)
        reason = UpdateUnsupportedReason::notInstalled;
    else if (!install->writable)
        reason = UpdateUnsupportedReason::notWritable;
    else if (!service->trustConfigured())
        reason = UpdateUnsupportedReason::unconfigured;
    if (reason) {
        // Nothing will be restored on this path, so the signal is completed at once.
        m_flags->restoredSignal.complete();
        AppUpdateStatus status = AppUpdateStatus::of(Kind::unsupported);
        status.reason = *reason;
        return { status, {} };
    }
    const std::shared_ptr<Flags> flags = m_flags;
    // Restoring publishes state, so it waits until build() has returned the initial one. If the
    // notifier is gone by then, only the signal is completed.
    scheduleMicrotask([this, flags, alive = keepAlive()] {
        if (mounted())
            ignore(restore());
        else
            flags->restoredSignal.complete();
    });
    return { AppUpdateStatus::of(Kind::idle), {} };
}

Task<void> AppUpdateController::restored() const
{
    return m_flags->restoredSignal.task();
}

// Replaces the status and keeps the record. Does nothing once unmounted.
void AppUpdateController::setStatus(AppUpdateStatus status)
{
    if (!mounted())
        return;
    AppUpdateState next = state();
    next.status = std::move(status);
    setState(std::move(next));
}

Task<void> AppUpdateController::restore()
{
    const auto alive = keepAlive();
    const std::shared_ptr<Flags> flags = m_flags;
    try {
        const std::shared_ptr<AppUpdateService> service = ref().read(appUpdateServiceProvider);
        // Reconciling comes before reading the record, so the record published is the one
        // reconciling leaves behind.
        const std::optional<UpdateReconciled> result = co_await service->reconcile();
        const UpdateStateRecord record = co_await service->state();
        if (mounted()) {
            if (result && result->outcome == UpdateReconciliation::applied)
                trackQuietly(analytics::AppUpdateApplied(
                    result->pendingApply.from, result->pendingApply.to));
            else if (result)
                trackQuietly(analytics::AppUpdateFailed(QStringLiteral("apply")));
            AppUpdateState next = state();
            if (record.staged) {
                next.status = AppUpdateStatus::of(Kind::ready);
                next.status.staged = record.staged;
            } else {
                next.status = AppUpdateStatus::of(Kind::idle);
            }
            next.record = record;
            setState(std::move(next));
        }
    } catch (...) {
    }
    // Reached after a failure too; the status then stays as it was.
    flags->restoredSignal.complete();
}

// Runs at most one automatic check until the channel changes. Spacing is judged by the record in
// state, which restore() fills, so a caller that needs it honoured waits for restored() first.
Task<void> AppUpdateController::checkSilently()
{
    const auto alive = keepAlive();
    const std::shared_ptr<Flags> flags = m_flags;
    if (!mounted() || flags->started || state().status.kind == Kind::unsupported)
        co_return;
    try {
        if (ref().read(networkHealthMonitorProvider)->current().state
            == NetworkHealthState::offline) {
            armForNetwork();
            co_return;
        }
    } catch (...) {
        // Without a monitor the network counts as usable.
    }
    if (const auto last = state().record.lastCheckAtMs) {
        const int64_t elapsed = (*ref().read(updateClockProvider))() - *last;
        // A negative gap means the clock was set back, and counts as due: last 5000 and now 4000
        // gives -1000, so the check runs.
        if (elapsed >= 0 && elapsed < kCheckSpacingMs)
            co_return;
    }
    // Set only after the gates above, so being offline or too early does not use up the automatic
    // check.
    flags->started = true;
    co_await runCheck();
}

void AppUpdateController::armForNetwork()
{
    if (m_flags->armed || !mounted())
        return;
    m_flags->armed = true;
    const std::shared_ptr<Flags> flags = m_flags;
    // The callback goes through checkSilently() again, so its gates are tested afresh when the
    // network returns.
    whenNotOffline(
        ref(), [this, flags] { return !flags->started && mounted(); },
        [this] { ignore(checkSilently()); });
}

// Skips the network and spacing gates, and marks the check as started so that no silent one
// follows.
Task<void> AppUpdateController::checkNow()
{
    const auto alive = keepAlive();
    if (!mounted() || state().status.kind == Kind::unsupported)
        co_return;
    m_flags->started = true;
    co_await runCheck();
}

// Callers test mounted() just before, since state() is read at once. A second call during a check
// returns without changing anything.
Task<void> AppUpdateController::runCheck()
{
    const auto alive = keepAlive();
    const std::shared_ptr<Flags> flags = m_flags;
    if (flags->running || state().status.kind == Kind::applying)
        co_return;
    flags->running = true;
    const std::shared_ptr<AppUpdateService> service = ref().read(appUpdateServiceProvider);
    const QString running = AppVersion::version();
    setStatus(AppUpdateStatus::of(Kind::checking));
    try {
        AppUpdateService::Progress onProgress = [this, alive](double p) {
            // Late progress must not replace a package that is already ready.
            if (!mounted() || state().status.kind == Kind::ready)
                return;
            AppUpdateStatus status = AppUpdateStatus::of(Kind::downloading);
            status.progress = p;
            setStatus(status);
        };
        const UpdateCheckOutcome outcome = co_await service->checkAndStage(std::move(onProgress));
        if (mounted()) {
            if (const auto* staged = std::get_if<CheckStaged>(&outcome)) {
                const AppUpdateStatus& now = state().status;
                // The status was set to checking above, so ready here was published during the
                // wait, for instance by restore(); the same version is then not tracked.
                const bool again = now.kind == Kind::ready && now.staged
                    && now.staged->version == staged->staged.version;
                if (!again)
                    trackQuietly(analytics::AppUpdateStaged(running, staged->staged.version));
                AppUpdateStatus ready = AppUpdateStatus::of(Kind::ready);
                ready.staged = staged->staged;
                setStatus(ready);
            } else {
                setStatus(AppUpdateStatus::of(Kind::upToDate));
            }
        }
    } catch (const UpdateFailure& failure) {
        if (mounted()) {
            setStatus(AppUpdateStatus::of(Kind::failed));
            trackQuietly(analytics::AppUpdateFailed(updateStageName(failure.stage())));
        }
    } catch (...) {
        if (mounted()) {
            setStatus(AppUpdateStatus::of(Kind::failed));
            trackQuietly(analytics::AppUpdateFailed(QStringLiteral("check")));
        }
    }
    flags->running = false;
    co_await reload();
}

// Takes the state after the wait and changes only its record, so a status set meanwhile survives.
// On failure the old record stays.
Task<void> AppUpdateController::reload()
{
    const auto alive = keepAlive();
    try {
        if (!mounted())
            co_return;
        const UpdateStateRecord record = co_await ref().read(appUpdateServiceProvider)->state();
        if (mounted()) {
            AppUpdateState next = state();
            next.record = record;
            setState(std::move(next));
        }
    } catch (...) {
    }
}

Task<void> AppUpdateController::restartToUpdate()
{
    const auto alive = keepAlive();
    if (!mounted() || state().status.kind != Kind::ready || !state().status.staged)
        co_return;
    // Copied first, because the next status change replaces the state it lives in.
    const StagedUpdate staged = *state().status.staged;
    // The package stays shown while the updater starts: the banner says it is restarting.
    AppUpdateStatus applying = AppUpdateStatus::of(Kind::applying);
    applying.staged = staged;
    setStatus(applying);
    const std::shared_ptr<AppUpdateService> service = ref().read(appUpdateServiceProvider);
    bool failed = false;
    try {
        co_await service->apply(true, staged);
    } catch (const UpdateFailure& failure) {
        failed = true;
        if (mounted()) {
            setStatus(AppUpdateStatus::of(Kind::failed));
            trackQuietly(analytics::AppUpdateFailed(updateStageName(failure.stage())));
        }
    }
    // No waiting inside a handler: the record is read again after it, so a failed restart ends
    // with the record as the failure left it.
    co_await reload();
    if (failed)
        co_return;
    if (!mounted())
        co_return;
    // The window closes only after the updater accepted the package; a failure leaves the app
    // open.
    const AppWindowCloser closer = ref().read(appWindowCloserProvider);
    if (closer.close && *closer.close)
        (*closer.close)();
}

// Leaves the status alone and swallows failures, so quitting goes on regardless.
Task<void> AppUpdateController::applyOnQuit()
{
    const auto alive = keepAlive();
    try {
        if (!mounted() || state().status.kind != Kind::ready || !state().status.staged)
            co_return;
        const StagedUpdate staged = *state().status.staged;
        co_await ref().read(appUpdateServiceProvider)->apply(false, staged);
    } catch (...) {
    }
}

Task<void> AppUpdateController::dismiss()
{
    const auto alive = keepAlive();
    if (!mounted() || state().status.kind != Kind::ready || !state().status.staged)
        co_return;
    // Dismissal is stored by version, so a later package raises the notice again.
    const QString version = state().status.staged->version;
    co_await ref().read(appUpdateServiceProvider)->dismiss(version);
    co_await reload();
}

Task<void> AppUpdateController::dismissWhatsNew()
{
    const auto alive = keepAlive();
    if (!mounted())
        co_return;
    co_await ref().read(appUpdateServiceProvider)->dismissWhatsNew();
    co_await reload();
}

Task<void> AppUpdateController::setBetaChannel(bool value)
{
    const auto alive = keepAlive();
    if (!mounted() || state().status.kind == Kind::unsupported
        || value == state().record.betaChannel)
        co_return;
    co_await ref().read(appUpdateServiceProvider)->setBetaChannel(value);
    if (!mounted())
        co_return;
    // Lets a silent check run for the new channel; none is started here. Going idle also drops the
    // staged package from the status.
    m_flags->started = false;
    setStatus(AppUpdateStatus::of(Kind::idle));
    co_await reload();
}

} // namespace velmora
