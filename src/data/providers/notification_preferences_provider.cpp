/*
 * Loads one user's notification flags for one team and saves changes optimistically. The build
 * turns a failed read into defaults but remembers the failure; the save uses that memory to choose
 * between a full row and only the changed flags, and a save counter decides whether a failure may
 * undo what is shown.
 */
#include "data/providers/notification_preferences_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/settings_team_provider.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/remote_team_repository.h"

namespace velmora {

const state::AsyncNotifierProvider<NotificationPreferencesController>
    notificationPreferencesControllerProvider { state::Lifetime::kept };

namespace {

std::optional<QString> teamIdOf(const state::AsyncValue<std::optional<Team>>& team)
{
    // Two levels: the async value may hold nothing yet, and a loaded value may still say there is
    // no team.
    if (!team.hasValue() || !*team.value())
        return std::nullopt;
    return (*team.value())->id();
}

} // namespace

Task<NotificationPreferences> NotificationPreferencesController::build()
{
    const state::Ref r = ref();
    // Team and user are both watched before the early return, so either one turning up later
    // reruns the build.
    const std::optional<QString> teamId = teamIdOf(r.watch(settingsTeamProvider));
    const std::optional<QString> userId = r.watch(currentUserIdProvider);
    m_readFailed = false;
    if (!teamId || !userId)
        co_return NotificationPreferences();
    try {
        const std::shared_ptr<RemoteTeamRepository> teams = r.read(remoteTeamRepositoryProvider);
        if (!teams)
            throw std::runtime_error("no team repository");
        const std::optional<Json> row = co_await teams->fetchNotificationPrefs(*teamId, *userId);
        // A missing row is not a failed read: the defaults are shown and the next save writes a
        // full row.
        co_return row ? NotificationPreferences::fromSupabase(*row) : NotificationPreferences();
    } catch (...) {
        m_readFailed = true;
    }
    co_return NotificationPreferences();
}

Task<void> NotificationPreferencesController::save(NotificationPreferences preferences)
{
    const auto alive = keepAlive();
    const state::Ref r = ref();
    const std::optional<QString> teamId = teamIdOf(r.read(settingsTeamProvider));
    const std::optional<QString> userId = r.read(currentUserIdProvider);
    if (!teamId || !userId)
        co_return;
    // Taken before the new value is shown, since it is both the base for the changed flags and the
    // value to go back to.
    const state::AsyncValue<NotificationPreferences> before = state();
    // Say this save gets 1 and another starts before it fails: the counter is then 2, 1 no longer
    // matches, and the newer choice stays shown.
    const uint64_t mine = ++m_saves;
    setState(state::AsyncValue<NotificationPreferences>::data(preferences));
    const Json row = m_readFailed && before.hasValue()
        ? preferences.changedRow(*before.value(), *teamId, *userId)
        : preferences.toRow(*teamId, *userId);
    std::exception_ptr failure;
    try {
        const std::shared_ptr<RemoteTeamRepository> teams = r.read(remoteTeamRepositoryProvider);
        if (!teams)
            throw std::runtime_error("no team repository");
        co_await teams->upsertNotificationPrefs(row);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A later save shows what the user chose since: the failing earlier one leaves it.
    if (mounted() && mine == m_saves && before.hasValue())
        setState(before);
    std::rethrow_exception(failure);
}

} // namespace velmora
