#include "data/providers/planner/merged_sessions_provider.h"

#include "data/providers/planner/personal_plans_provider.h"

#include "core/state/ref.h"

namespace velmora {

const state::FutureProvider<std::vector<ScheduledSession>> mergedSessionsProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<std::vector<ScheduledSession>> {
        const std::vector<PersonalPlan> plans = co_await ref.watchFuture(personalPlansProvider);
        std::vector<ScheduledSession> sessions;
        for (const PersonalPlan& plan : plans) {
            if (!plan.scheduledAt())
                continue;
            ScheduledSession session;
            session.id = plan.id();
            session.name = plan.name();
            session.startsAt = *plan.scheduledAt();
            session.source = PlanSource::personal;
            session.type = plan.type();
            session.items = int64_t(plan.items().size());
            sessions.push_back(std::move(session));
        }
        co_return sessions;
    }
};

} // namespace velmora
