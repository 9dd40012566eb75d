#include "data/providers/planner/session_sheet_providers.h"

#include "data/models/team/team_models.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/training_plans_provider.h"

#include "core/state/ref.h"

#include <QHash>

#include <algorithm>
#include <deque>

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProviderFamily<std::optional<SessionSheet>, QString>
    personalSessionSheetProvider { Lifetime::autoDispose,
        [](Ref& ref, const QString& planId) -> Task<std::optional<SessionSheet>> {
            Task<std::vector<PersonalPlan>> loading = ref.watchFuture(personalPlansProvider);
            const std::vector<PersonalPlan> plans = co_await loading;
            const PersonalPlan* plan = nullptr;
            for (const auto& p : plans) {
                if (p.id() == planId) {
                    plan = &p;
                    break;
                }
            }
            if (!plan)
                co_return std::nullopt;
            Task<MetadataList> reading = ref.watchFuture(strategiesMetadataCacheProvider);
            const MetadataList plays = co_await reading;
            QHash<QString, QString> names;
            for (const auto& play : plays)
                names.insert(play.id(), play.name());
            co_return buildPersonalSessionSheet(*plan, names);
        } };

const state::FutureProviderFamily<std::optional<SessionSheet>, QString> teamSessionSheetProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& planId) -> Task<std::optional<SessionSheet>> {
        // The team first: while it loads, its plans and plays read as none, and a sheet built
        // then would answer "no such plan" for good.
        Task<std::optional<Team>> finding = ref.watchFuture(currentTeamProvider);
        const std::optional<Team> current = co_await finding;
        Task<std::vector<TrainingPlan>> loading = ref.watchFuture(trainingPlansProvider);
        const std::vector<TrainingPlan> plans = co_await loading;
        const auto plan = std::find_if(plans.begin(), plans.end(),
            [&planId](const TrainingPlan& each) { return each.id() == planId; });
        if (plan == plans.end())
            co_return std::nullopt;
        // Names and plays come from the display cache, which the item names ask to resolve; only
        // a play the cache does not hold (yet) is opened here, so that a print never waits for
        // the cache and a rebuild decrypts nothing the cache has.
        (void)ref.watch(planItemNamesProvider(planId));
        Task<std::vector<TeamStrategy>> sharing = ref.watchFuture(teamStrategiesProvider);
        const std::vector<TeamStrategy> shared = co_await sharing;
        const TeamStrategyDisplayMap displays = ref.watch(teamStrategyDisplayCacheProvider);
        const std::shared_ptr<TeamStrategies> plays = ref.notifier(teamStrategiesProvider);
        QHash<QString, SessionSheetView> views;
        QHash<QString, QString> playNames;
        QHash<QString, QString> sourceIds;
        // The first listed row of each id, as a plan item takes it, and its play once looked
        // up: the cache's own copy, or the one opened here (none when it does not open). One
        // lookup per item.
        struct Listed {
            const TeamStrategy* row = nullptr;
            bool looked = false;
            const Strategy* play = nullptr;
        };
        QHash<QString, Listed> rows;
        rows.reserve(qsizetype(shared.size()));
        for (auto row = shared.rbegin(); row != shared.rend(); ++row)
            rows.insert(row->id(), Listed { &*row });
        std::deque<Strategy> decrypted;
        for (const TrainingPlanItem& item : plan->items()) {
            const auto listed = rows.find(item.teamStrategyId());
            if (listed == rows.end())
                continue;
            if (!listed->looked) {
                const TeamStrategy* found = listed->row;
                if (found->strategyId())
                    sourceIds.insert(found->id(), *found->strategyId());
                const Strategy* play = nullptr;
                if (const auto* display = displays.find(found->id()); display && display->value()) {
                    play = &display->value()->strategy;
                    playNames.insert(found->id(), display->value()->name);
                } else {
                    // A build the cache's next change replaced opens nothing more.
                    if (!ref.mounted())
                        co_return std::nullopt;
                    // A play that does not open keeps no name and no view: it prints as
                    // encrypted.
                    try {
                        Task<Strategy> decrypting = plays->decryptStrategy(*found);
                        play = &decrypted.emplace_back(co_await decrypting);
                        playNames.insert(found->id(), play->name());
                    } catch (...) {
                        play = nullptr;
                    }
                }
                listed->looked = true;
                listed->play = play;
            }
            const Strategy* play = listed->play;
            if (!play)
                continue;
            SessionSheetView view;
            view.localStrategyId = play->id();
            if (item.presetId()) {
                if (const VisibilityPreset* preset
                    = play->visibilityPresets().find(*item.presetId()))
                    view.viewName = preset->name();
            }
            views.insert(item.uid().isEmpty() ? item.teamStrategyId() : item.uid(), view);
        }
        // Awaited, not read as they stand: a sheet built before the members arrive would be
        // built again when they do, and the first build (the one a print waits for) abandoned.
        QHash<QString, QString> memberNames;
        std::vector<TeamMember> members;
        try {
            if (current) {
                Task<std::vector<TeamMember>> listing
                    = ref.watchFuture(teamMembersProvider(current->id()));
                members = co_await listing;
            }
        } catch (const std::exception&) {
            // Without the team's members every side's player prints as a former member.
            members.clear();
        }
        // The role's name only for a member without one of their own: it is looked up in the
        // texts.
        for (const TeamMember& member : members) {
            const std::optional<QString>& own = member.displayName();
            memberNames.insert(member.userId(), own ? *own : displayName(member.role()));
        }
        co_return buildTeamSessionSheet(*plan, views, memberNames, playNames, sourceIds);
    }
};

} // namespace velmora
