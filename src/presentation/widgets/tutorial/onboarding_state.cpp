#include "presentation/widgets/tutorial/onboarding_state.h"

#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/services/onboarding_service.h"

namespace velmora {

const state::AsyncNotifierProvider<OnboardingState> onboardingStateProvider {
    state::Lifetime::kept
};

namespace {

const QString browserTourId = QStringLiteral("browser");

} // namespace

Task<OnboardingFlags> OnboardingState::build()
{
    const state::Ref r = ref();
    // Each role has its own flags: a new role reads them again.
    r.watch(userRoleManagerProvider);
    const std::optional<UserRole> role = co_await r.readFuture(userRoleManagerProvider);
    OnboardingFlags flags;
    if (!role)
        co_return flags;
    // Watched: a new service reads the flags again.
    // An unreadable flag fails the state: nobody starts a tour on a guess.
    const auto service = co_await r.watchFuture(onboardingServiceProvider);
    flags.needsOnboarding = co_await service->needsOnboarding(*role);
    flags.browser = co_await service->hasCompletedTour(browserTourId, *role);
    co_return flags;
}

Task<void> OnboardingState::completeTour()
{
    const auto alive = keepAlive();
    const state::Ref r = ref();
    const std::optional<UserRole> role = co_await r.readFuture(userRoleManagerProvider);
    if (!role || !mounted())
        co_return;
    const auto service = co_await r.readFuture(onboardingServiceProvider);
    co_await service->completeTour(browserTourId, *role);
    if (mounted())
        r.invalidateSelf();
}

Task<void> OnboardingState::reset()
{
    const auto alive = keepAlive();
    const state::Ref r = ref();
    // Both roles' lessons and tours, and the shared entries.
    const auto service = co_await r.readFuture(onboardingServiceProvider);
    co_await service->resetOnboarding();
    if (mounted())
        r.invalidateSelf();
}

} // namespace velmora
