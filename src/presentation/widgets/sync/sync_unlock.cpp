/*
 * Decides whether sync waits for locked keys, and runs the unlock: first the stored quick-unlock
 * key, then the sign-in route if that does not open them. `unlockSyncWith` holds the whole flow
 * and `unlockSync` calls it with default options. The auth state is read afresh before and after
 * the prompt, because the prompt changes it.
 */
#include "presentation/widgets/sync/sync_unlock.h"
#include "domain/analytics/analytics_events.h"

#include "core/analytics/analytics_service.h"
#include "core/errors/auth_exceptions.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/widgets/holder_widget.h"

namespace velmora {

namespace {

std::optional<AuthState> authNow(state::ProviderContainer& container)
{
    const state::AsyncValue<AuthState> auth = container.read(authProvider);
    return auth.hasValue() ? std::optional(*auth.value()) : std::nullopt;
}

// Reads the state again at the moment of leaving, so the route is built from what the attempt left
// behind.
void goToSignIn(state::ProviderContainer& container, routing::AppRouter* router,
    const SyncUnlockOptions& options)
{
    if (!router)
        return;
    const std::optional<AuthState> auth = authNow(container);
    router->push(options.signInLocation ? options.signInLocation(auth)
                                        : syncSignInLocation(auth, router->currentLocation()));
}

} // namespace

bool isSyncLocked(const std::optional<AuthState>& auth)
{
    // An unknown state is not locked, so nothing asks for an unlock before the auth state has
    // loaded.
    return auth && auth->status == AuthStatus::authenticated && !auth->hasEncryptionKeys;
}

QString syncSignInLocation(const std::optional<AuthState>& auth, const QString& currentLocation)
{
    // "/a?b=1" gives "/a"; a location without a query stays whole.
    const QString path = currentLocation.section(QLatin1Char('?'), 0, 0);
    const QString email = auth && auth->user ? auth->user->email : QString();
    QString location = QStringLiteral("/auth?tab=sign-in");
    // Encoded, so that a character such as & in the address cannot start another query parameter.
    if (!email.isEmpty())
        location += QStringLiteral("&email=") + routing::encodeComponent(email);
    return location + QStringLiteral("&return=") + routing::encodeComponent(path);
}

Task<void> unlockSync(HolderWidget* view, routing::AppRouter* router, bool recordStages)
{
    SyncUnlockOptions options;
    options.recordStages = recordStages;
    (void)co_await unlockSyncWith(view, router, std::move(options));
}

Task<bool> unlockSyncWith(HolderWidget* view, routing::AppRouter* router, SyncUnlockOptions options)
{
    // Taken before the first wait, since `view` may be destroyed during the prompt; past that
    // point `shown` has to be checked before going on.
    StillShown shown = view->stillShown();
    state::ProviderContainer& container = view->container();
    const auto recordStage = [&options](analytics::SyncUnlockStage stage) {
        if (options.recordStages)
            track(analytics::SyncUnlock(options.source, stage));
    };
    recordStage(analytics::SyncUnlockStage::prompted);
    const std::optional<AuthState> before = authNow(container);
    if (!before || !before->biometricAvailable) {
        goToSignIn(container, router, options);
        co_return false;
    }
    bool revoked = false;
    try {
        // Its result is not a return value: the flow learns whether the keys opened from the auth
        // state read afterwards.
        Task<void> unlocking = container.notifier(authProvider)->signInWithBiometric();
        co_await unlocking;
    } catch (const SessionException&) {
        revoked = true;
    } catch (...) {
        // A cancelled or failed prompt leaves the keys locked; the check below leads on.
    }
    // Comes before stages and navigation, so a view closed during the prompt records no outcome
    // and leads nowhere.
    if (!shown)
        co_return false;
    if (revoked) {
        // The settings count a revoked device as a failed unlock; the banner just leads on.
        if (options.source == analytics::SyncUnlockSource::settings)
            recordStage(analytics::SyncUnlockStage::failed);
        goToSignIn(container, router, options);
        co_return false;
    }
    const std::optional<AuthState> after = authNow(container);
    const bool unlocked = after && after->hasEncryptionKeys;
    recordStage(
        unlocked ? analytics::SyncUnlockStage::unlocked : analytics::SyncUnlockStage::failed);
    if (!unlocked)
        goToSignIn(container, router, options);
    co_return unlocked;
}

} // namespace velmora
