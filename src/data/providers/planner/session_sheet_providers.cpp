#include "data/providers/planner/session_sheet_providers.h"

#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"

#include <QHash>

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

} // namespace velmora
