/*
 * Serves the viewing figures of the current team. Each figure provider first resolves the team id,
 * returns an empty result without one, and otherwise asks the shared repository. The per-play
 * figures are then completed with names from the member list, while the alerts combine the figures
 * of all listed plays with a count of active players and leave the judgement to the analytics
 * service. Since the inputs are watched, a change of team or repository recomputes the results.
 */
#include "data/providers/team/team_analytics_data_provider.h"

#include "data/providers/network_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/repositories/team_analytics/team_analytics_repository.h"
#include "domain/services/team/team_analytics_service.h"

#include "core/state/ref.h"

#include <QHash>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;
using state::Ref;

namespace {

// Watches instead of reading, so a provider that calls this is recomputed when the current team
// changes. A team still without a value is treated like no team.
std::optional<QString> currentTeamId(Ref& ref)
{
    const AsyncValue<std::optional<Team>> current = ref.watch(currentTeamProvider);
    if (!current.value() || !*current.value())
        return std::nullopt;
    return (*current.value())->id();
}

} // namespace

const state::Provider<std::shared_ptr<TeamAnalyticsRepository>> teamAnalyticsRepositoryProvider {
    Lifetime::autoDispose,
    [](Ref& ref) {
        return std::make_shared<TeamAnalyticsRepository>(
            RemoteBackend::of(*ref.watch(supabaseServiceProvider)),
            ref.watch(requestExecutorProvider));
    }
};

const state::Provider<std::shared_ptr<TeamAnalyticsService>> teamAnalyticsServiceProvider {
    Lifetime::autoDispose,
    [](Ref& ref) {
        (void)ref.watch(teamAnalyticsRepositoryProvider);
        // The service takes no repository, so the discarded watch above is the only tie between
        // the two.
        return std::make_shared<TeamAnalyticsService>();
    }
};

const state::FutureProvider<TeamOverviewStats> teamOverviewStatsProvider { Lifetime::autoDispose,
    [](Ref& ref) -> Task<TeamOverviewStats> {
        const std::optional<QString> teamId = currentTeamId(ref);
        if (!teamId)
            co_return TeamOverviewStats::empty(QString());
        const std::shared_ptr<TeamAnalyticsRepository> repository
            = ref.watch(teamAnalyticsRepositoryProvider);
        Task<TeamOverviewStats> reading = repository->getTeamOverview(*teamId);
        co_return co_await reading;
    } };

const state::FutureProvider<WeeklyViewData> weeklyViewDataProvider { Lifetime::autoDispose,
    [](Ref& ref) -> Task<WeeklyViewData> {
        const std::optional<QString> teamId = currentTeamId(ref);
        if (!teamId)
            co_return WeeklyViewData({ DateTime::now(), {} });
        const std::shared_ptr<TeamAnalyticsRepository> repository
            = ref.watch(teamAnalyticsRepositoryProvider);
        Task<WeeklyViewData> reading = repository->getWeeklyViews(*teamId);
        co_return co_await reading;
    } };

const state::FutureProviderFamily<StrategyAnalytics, QString> strategyAnalyticsProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& teamStrategyId) -> Task<StrategyAnalytics> {
        // Copied because the parameter is a reference, which a coroutine does not keep alive
        // across a suspension.
        const QString playId = teamStrategyId;
        const std::optional<QString> teamId = currentTeamId(ref);
        if (!teamId)
            co_return StrategyAnalytics::empty(playId);
        const std::shared_ptr<TeamAnalyticsRepository> repository
            = ref.watch(teamAnalyticsRepositoryProvider);
        Task<StrategyAnalytics> reading = repository->getStrategyAnalytics(*teamId, playId);
        const StrategyAnalytics figures = co_await reading;
        // Names are an addition, not a condition: while the members have no value, the figures go
        // out as the repository gave them. A member list arriving later runs the provider again.
        const AsyncValue<std::vector<TeamMember>> members = ref.watch(teamMembersProvider(*teamId));
        if (!members.value())
            co_return figures;
        QHash<QString, QString> names;
        for (const TeamMember& member : *members.value()) {
            if (member.displayName())
                names.insert(member.userId(), *member.displayName());
        }
        if (names.isEmpty())
            co_return figures;
        std::vector<PlayerViewSummary> viewers;
        for (const PlayerViewSummary& viewer : figures.viewerBreakdown()) {
            // The contains test matters because QHash::value returns an empty string for an
            // unknown id, which would then pass for a name. With "u1" known as "Ana", an unnamed
            // viewer "u1" becomes "Ana", while an unnamed "u2" stays unnamed.
            if (!viewer.displayName() && names.contains(viewer.viewerId()))
                viewers.push_back(
                    viewer.copyWith({ .displayName = names.value(viewer.viewerId()) }));
            else
                viewers.push_back(viewer);
        }
        std::vector<ClarificationEntry> questions;
        for (const ClarificationEntry& question : figures.clarifications()) {
            if (!question.displayName() && names.contains(question.viewerId()))
                questions.push_back(
                    question.copyWith({ .displayName = names.value(question.viewerId()) }));
            else
                questions.push_back(question);
        }
        co_return figures.copyWith(
            { .viewerBreakdown = std::move(viewers), .clarifications = std::move(questions) });
    }
};

const state::FutureProvider<std::vector<AnalyticsAlert>> analyticsAlertsProvider {
    Lifetime::autoDispose,
    [](Ref& ref) -> Task<std::vector<AnalyticsAlert>> {
        const std::optional<QString> teamId = currentTeamId(ref);
        if (!teamId)
            co_return std::vector<AnalyticsAlert> {};
        {
            // Only the waiting and the dependency count here: the alerts start after the overview
            // has completed and are recomputed when it changes, but its numbers are not used.
            Task<TeamOverviewStats> overview = ref.watchFuture(teamOverviewStatsProvider);
            (void)co_await overview;
        }
        const std::shared_ptr<TeamAnalyticsService> service
            = ref.watch(teamAnalyticsServiceProvider);
        const std::shared_ptr<TeamAnalyticsRepository> repository
            = ref.watch(teamAnalyticsRepositoryProvider);
        // Not caught, so a failed play list fails the alerts as a whole.
        Task<std::vector<TeamStrategy>> listing = ref.watchFuture(teamStrategiesProvider);
        const std::vector<TeamStrategy> plays = co_await listing;
        std::vector<StrategyAnalytics> figures;
        // Read one after another, so the figures keep the order of the play list and the time
        // taken grows with its length.
        for (const TeamStrategy& play : plays) {
            Task<StrategyAnalytics> reading = repository->getStrategyAnalytics(*teamId, play.id());
            figures.push_back(co_await reading);
        }
        const AsyncValue<std::vector<TeamMember>> members = ref.watch(teamMembersProvider(*teamId));
        // Stays 0 both when the members have no value and when nobody qualifies. An active owner,
        // two active players and a player with another status give 2.
        int64_t players = 0;
        if (members.value()) {
            for (const TeamMember& member : *members.value()) {
                if (member.status() == TeamMemberStatus::active
                    && member.role() == TeamRole::player)
                    ++players;
            }
        }
        co_return service->computeAlerts(figures, players);
    }
};

} // namespace velmora
