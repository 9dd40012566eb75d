#include "presentation/widgets/tutorial/onboarding_state.h"

#include "core/date_time.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/storage/user_role.h"

namespace velmora {

const state::AsyncNotifierProvider<OnboardingState> onboardingStateProvider {
    state::Lifetime::kept
};

namespace {

QString entry(UserRole role, const char* suffix)
{
    return QStringLiteral("onboarding_") + userRoleName(role) + QLatin1String(suffix);
}

Task<std::optional<bool>> storedFlag(BoxMetadataRepository& metadata, QString key)
{
    try {
        co_return co_await metadata.getValue<bool>(std::move(key));
    } catch (...) {
        co_return std::nullopt;
    }
}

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
    const auto storage = co_await r.readFuture(storageRepositoryProvider);
    flags.needsOnboarding
        = co_await storedFlag(storage->metadata(), entry(*role, "_completed")) != true;
    flags.browser
        = (co_await storedFlag(storage->metadata(), entry(*role, "_browser"))).value_or(false);
    co_return flags;
}

Task<void> OnboardingState::completeTour()
{
    const auto alive = keepAlive();
    const state::Ref r = ref();
    const std::optional<UserRole> role = co_await r.readFuture(userRoleManagerProvider);
    if (!role || !mounted())
        co_return;
    const auto storage = co_await r.readFuture(storageRepositoryProvider);
    BoxMetadataRepository& metadata = storage->metadata();
    for (const UserRole each : { UserRole::coach, UserRole::player })
        co_await metadata.setValue(entry(each, "_browser"), true);
    co_await metadata.setValue(entry(*role, "_completed"), true);
    co_await metadata.setValue(
        QStringLiteral("onboarding_last_shown"), DateTime::now().toIso8601());
    co_await metadata.setValue(QStringLiteral("onboarding_version"), QStringLiteral("1.0.0"));
    if (mounted())
        r.invalidateSelf();
}

Task<void> OnboardingState::reset()
{
    const auto alive = keepAlive();
    const state::Ref r = ref();
    const auto storage = co_await r.readFuture(storageRepositoryProvider);
    BoxMetadataRepository& metadata = storage->metadata();
    static const char* const flags[] = { "_completed", "_welcome", "_browser", "_field_editor",
        "_lateral_menu", "_timeline", "_share", "_import" };
    for (const UserRole each : { UserRole::coach, UserRole::player }) {
        for (const char* flag : flags)
            co_await metadata.removeValue(entry(each, flag));
    }
    co_await metadata.removeValue(QStringLiteral("onboarding_version"));
    co_await metadata.removeValue(QStringLiteral("onboarding_last_shown"));
    if (mounted())
        r.invalidateSelf();
}

} // namespace velmora
