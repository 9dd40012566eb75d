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

void recordStage(analytics::SyncUnlockStage stage)
{
    track(analytics::SyncUnlock(analytics::SyncUnlockSource::banner, stage));
}

void goToSignIn(state::ProviderContainer& container, routing::AppRouter* router)
{
    if (router)
        router->push(syncSignInLocation(authNow(container), router->currentLocation()));
}

} // namespace

bool isSyncLocked(const std::optional<AuthState>& auth)
{
    return auth && auth->status == AuthStatus::authenticated && !auth->hasEncryptionKeys;
}

QString syncSignInLocation(const std::optional<AuthState>& auth, const QString& currentLocation)
{
    const QString path = currentLocation.section(QLatin1Char('?'), 0, 0);
    const QString email = auth && auth->user ? auth->user->email : QString();
    QString location = QStringLiteral("/auth?tab=sign-in");
    if (!email.isEmpty())
        location += QStringLiteral("&email=") + routing::encodeComponent(email);
    return location + QStringLiteral("&return=") + routing::encodeComponent(path);
}

Task<void> unlockSync(HolderWidget* view, routing::AppRouter* router, bool recordStages)
{
    StillShown shown = view->stillShown();
    state::ProviderContainer& container = view->container();
    if (recordStages)
        recordStage(analytics::SyncUnlockStage::prompted);
    const std::optional<AuthState> before = authNow(container);
    if (!before || !before->biometricAvailable) {
        goToSignIn(container, router);
        co_return;
    }
    bool revoked = false;
    try {
        Task<void> unlocking = container.notifier(authProvider)->signInWithBiometric();
        co_await unlocking;
    } catch (const SessionException&) {
        revoked = true;
    } catch (...) {
        // A cancelled or failed prompt leaves the keys locked; the check below leads on.
    }
    if (!shown)
        co_return;
    if (revoked) {
        goToSignIn(container, router);
        co_return;
    }
    const std::optional<AuthState> after = authNow(container);
    const bool unlocked = after && after->hasEncryptionKeys;
    if (recordStages)
        recordStage(
            unlocked ? analytics::SyncUnlockStage::unlocked : analytics::SyncUnlockStage::failed);
    if (!unlocked)
        goToSignIn(container, router);
}

} // namespace velmora
