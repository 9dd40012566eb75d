/*
 * Resumes a pending key rotation from a provider build. The build watches the team, the user and
 * the members, and schedules a run once all three show that this user may finish it; the run hands
 * the team to the key manager and refreshes the dependent providers if the key version moved on.
 * The in-flight key, shared by both steps, stops rebuilds in between from starting the same run
 * twice.
 */
#include "data/providers/team/pending_rekey_runner.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"

#include "core/async/scheduler.h"
#include "core/async/unhandled_error.h"
#include "core/state/ref.h"

namespace velmora {

bool PendingRekeyRunner::build()
{
    const auto current = ref().watch(currentTeamProvider);
    if (!current.value() || !*current.value() || !(*current.value())->pendingRekey())
        return false;
    const Team team = **current.value();
    const std::optional<QString> userId = ref().watch(currentUserIdProvider);
    if (!userId)
        return false;
    const auto members = ref().watch(teamMembersProvider(team.id()));
    if (!members.value())
        return false;
    std::optional<TeamRole> role;
    for (const TeamMember& member : *members.value()) {
        if (member.userId() == *userId) {
            role = member.role();
            break;
        }
    }
    // A user missing from the member list leaves the role empty, which differs from both values
    // and so ends here too.
    if (role != TeamRole::owner && role != TeamRole::coach)
        return false;
    // Team "t1" at key version 4 gives "t1:4", so another team or a newer version counts as a
    // separate run.
    const QString key = team.id() + QLatin1Char(':') + QString::number(team.gskVersion());
    if (m_inFlightKey == key)
        return true;
    m_inFlightKey = key;
    const auto alive = keepAlive();
    Scheduler::current().singleShot(Scheduler::Milliseconds(0), [this, alive, team, key] {
        if (mounted())
            run(team, key);
    });
    return true;
}

void PendingRekeyRunner::run(Team team, QString key)
{
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    // Taken before the rotation starts, as the mark against which the continuation tells whether
    // the version really advanced.
    const int64_t before = ref().read(gskManagerProvider).gskVersion;
    const auto alive = keepAlive();
    keys->completePendingRekey(std::move(team))
        .then([this, alive, keys, before, key](const Task<int64_t>& done) {
            const std::exception_ptr failure = done.error();
            if (mounted()) {
                // A later build may have stored another key meanwhile; that run's mark must
                // survive the end of this one.
                if (m_inFlightKey == key)
                    m_inFlightKey.reset();
                // Finishing without an error is not enough: if the version did not rise, nothing
                // was rotated here and the providers keep their state. The result is read only
                // after the error check.
                if (!failure && keys->mounted()
                    && ref().read(gskManagerProvider).gskVersion > before) {
                    if (const int64_t left = done.result(); left > 0)
                        ref().notifier(rekeyItemsLeftProvider)->post(left);
                    ref().invalidate(currentTeamProvider);
                    // Their rows were re-wrapped under the new key.
                    ref().invalidate(teamStrategiesProvider);
                }
            }
            if (failure)
                reportUnhandledError(failure);
        });
}

const state::NotifierProvider<PendingRekeyRunner> pendingRekeyRunnerProvider {
    state::Lifetime::kept
};

const state::NotifierProvider<RekeyItemsLeft> rekeyItemsLeftProvider { state::Lifetime::kept };

} // namespace velmora
