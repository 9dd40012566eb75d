// The team session sheet of a 40-step plan (40 plays of 22 players over 12 keyframes, a view
// chosen on every other step, a team of 20 members), every play already resolved in the team
// play display cache. Measured: the sheet's holder built anew (invalidated, then read while
// watched) until its value is in. Floor, paired in the same run: what the sheet reads from the
// caches, read afresh the same way: the plan list, the plan's item names built anew, the team's
// member names, then for each step its play's cache entry, its name and the chosen view's name.

#include "team_sheet.h"

#include "../support/median_time.h"
#include "../support/team_play.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"
#include "data/models/team/team_models.h"
#include "data/providers/planner/session_sheet_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/training_plans_provider.h"

#include <QHash>

#include <vector>

namespace velmora::bench {

namespace {

constexpr int kSteps = 40;
constexpr int kMembers = 20;
const QString kTeam = QStringLiteral("team-1");
const QString kPlan = QStringLiteral("plan-1");

QString playId(int n)
{
    return QStringLiteral("team-play-%1").arg(n);
}

class BenchTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override
    {
        return Task<std::optional<Team>>::ready(Team(Team::Fields { .id = kTeam }));
    }
};

class BenchPlays final : public TeamStrategies {
public:
    explicit BenchPlays(std::vector<TeamStrategy> plays)
        : m_plays(std::move(plays))
    {
    }
    Task<std::vector<TeamStrategy>> build() override
    {
        return Task<std::vector<TeamStrategy>>::ready(m_plays);
    }

private:
    std::vector<TeamStrategy> m_plays;
};

// Every play resolved, as the library leaves the cache once it has shown them.
class ResolvedCache final : public TeamStrategyDisplayCache {
public:
    explicit ResolvedCache(TeamStrategyDisplayMap entries)
        : m_entries(std::move(entries))
    {
    }
    TeamStrategyDisplayMap build() override { return m_entries; }

private:
    TeamStrategyDisplayMap m_entries;
};

} // namespace

TeamSheetFigures measureTeamSheet(int rounds)
{
    std::vector<TeamStrategy> records;
    TeamStrategyDisplayMap displays;
    std::vector<TrainingPlanItem> items;
    for (int n = 0; n < kSteps; ++n) {
        const QString name = QStringLiteral("Move %1").arg(n + 1);
        Strategy play = teamPlay(22, 12, QStringLiteral("strategy_local%1").arg(n), name);
        VisibilityPresetMap views;
        views.set(QStringLiteral("view"),
            VisibilityPreset({ .id = QStringLiteral("view"), .name = QStringLiteral("Attack") }));
        play = play.copyWith({ .visibilityPresets = views });
        records.emplace_back(TeamStrategy::Fields {
            .id = playId(n), .teamId = kTeam, .strategyId = QStringLiteral("source%1").arg(n) });
        displays.set(playId(n),
            state::AsyncValue<TeamStrategyDisplay>::data(
                TeamStrategyDisplay { QStringLiteral("rugby"), name, play }));
        items.emplace_back(TrainingPlanItem::Fields { .teamStrategyId = playId(n),
            .order = n,
            .notes = QStringLiteral("Keep the width"),
            .estimatedMinutes = 10,
            .presetId = n % 2 ? std::optional<QString>(QStringLiteral("view")) : std::nullopt,
            .uid = QStringLiteral("uid-%1").arg(n) });
    }
    std::vector<TeamMember> members;
    for (int m = 0; m < kMembers; ++m)
        members.emplace_back(TeamMember::Fields { .id = QStringLiteral("member-%1").arg(m),
            .teamId = kTeam,
            .userId = QStringLiteral("user-%1").arg(m),
            .displayName = QStringLiteral("Player %1").arg(m) });
    const TrainingPlan plan(TrainingPlan::Fields {
        .id = kPlan, .teamId = kTeam, .name = QStringLiteral("Thursday"), .items = items });

    state::ProviderContainer container({
        currentTeamProvider.overrideWith([] { return std::make_shared<BenchTeam>(); }),
        trainingPlansProvider.overrideWithValue({ plan }),
        teamStrategiesProvider.overrideWith(
            [records] { return std::make_shared<BenchPlays>(records); }),
        teamStrategyDisplayCacheProvider.overrideWith(
            [displays] { return std::make_shared<ResolvedCache>(displays); }),
        teamMembersProvider.overrideWith(
            [members](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                co_return members;
            }),
    });
    // The shared holders stay: only what each side builds for itself is built again.
    const auto keepTeam = container.listen(currentTeamProvider, [](const auto&, const auto&) {});
    const auto keepPlans = container.listen(trainingPlansProvider, [](const auto&, const auto&) {});
    const auto keepPlays
        = container.listen(teamStrategiesProvider, [](const auto&, const auto&) {});
    const auto keepCache
        = container.listen(teamStrategyDisplayCacheProvider, [](const auto&, const auto&) {});
    const auto keepMembers
        = container.listen(teamMembersProvider(kTeam), [](const auto&, const auto&) {});
    drainMicrotasks();

    std::size_t named = 0;
    std::size_t seen = 0;
    const auto prepare = [&] {
        const auto member = teamSessionSheetProvider(kPlan);
        container.invalidate(member);
        const auto watching = container.listen(member, [](const auto&, const auto&) {});
        Task<std::optional<SessionSheet>> reading = container.readFuture(member);
        while (!reading.isReady())
            drainMicrotasks();
        named = 0;
        if (const std::optional<SessionSheet>& sheet = reading.result()) {
            for (const SessionSheetBlock& block : sheet->blocks)
                for (const SessionSheetItem& item : block.items)
                    named += item.title.startsWith(QStringLiteral("Move ")) ? 1 : 0;
        }
    };
    const auto reads = [&] {
        const auto plans = container.read(trainingPlansProvider);
        seen += plans.value() && !plans.value()->empty() ? 1 : 0;
        const auto names = planItemNamesProvider(kPlan);
        container.invalidate(names);
        const auto watching = container.listen(names, [](const auto&, const auto&) {});
        const auto listed = container.read(names);
        QHash<QString, QString> memberNames;
        if (const auto team = container.read(teamMembersProvider(kTeam)); team.value())
            for (const TeamMember& m : *team.value())
                memberNames.insert(m.userId(), m.displayName().value_or(QString()));
        seen += std::size_t(memberNames.size());
        const TeamStrategyDisplayMap& cache = container.read(teamStrategyDisplayCacheProvider);
        QHash<QString, QString> views;
        for (const TrainingPlanItem& item : plan.items()) {
            const auto* entry = cache.find(item.teamStrategyId());
            if (!entry || !entry->value())
                continue;
            const Strategy& play = entry->value()->strategy;
            seen += std::size_t(listed.find(item.teamStrategyId()) != nullptr);
            QString view = play.id();
            if (item.presetId()) {
                if (const VisibilityPreset* preset
                    = play.visibilityPresets().find(*item.presetId()))
                    view += preset->name();
            }
            views.insert(item.uid(), view);
        }
        seen += std::size_t(views.size());
    };
    const double ratio = pairedRatio(rounds, prepare, reads);
    return { ratio, named == std::size_t(kSteps) ? seen + named : 0 };
}

} // namespace velmora::bench
