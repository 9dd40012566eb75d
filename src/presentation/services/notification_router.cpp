#include "presentation/services/notification_router.h"

#include "core/state/ref.h"
#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/user_role_provider.h"
#include "presentation/routing/route_location.h"

namespace velmora {

namespace {
const char* const kPlanTypes[]
    = { "plan_published", "plan_updated", "plan_reminder", "training_plan_published" };
const char* const kTeamStrategyTypes[] = { "strategy_shared", "strategy_updated", "thread_created",
    "thread_message", "thread_resolved", "comment_reply" };

// The user's role as the plan's link needs it: in the current team, a coach who plays in
// another coach's team studies its plans; none while the team or its members still load.
std::optional<UserRole> roleInCurrentTeam(const state::Ref& ref)
{
    if (!ref.mounted())
        return UserRole::coach;
    const auto team = ref.read(currentTeamProvider);
    if (!team.hasValue() && !team.hasError())
        return std::nullopt;
    if (!team.value() || !*team.value())
        return ref.read(requireUserRoleProvider);
    const auto members = ref.read(teamMembersProvider((*team.value())->id()));
    if (!members.hasValue() && !members.hasError())
        return std::nullopt;
    const std::optional<QString> userId = ref.read(currentUserIdProvider);
    for (const TeamMember& member : members.value().value_or(std::vector<TeamMember> {})) {
        if (userId && member.userId() == *userId)
            return member.role() == TeamRole::owner || member.role() == TeamRole::coach
                ? UserRole::coach
                : UserRole::player;
    }
    return UserRole::player;
}

} // namespace

NotificationRouter::NotificationRouter(RoleResolver resolver)
    : m_resolver(std::move(resolver))
{
}

bool NotificationRouter::isPlanType(const QString& type)
{
    for (const char* plan : kPlanTypes) {
        if (type == QLatin1String(plan))
            return true;
    }
    return false;
}

std::optional<QString> NotificationRouter::locationFor(const NotificationData& data, UserRole role)
{
    const QString type = data.value(QStringLiteral("type"));
    if (isPlanType(type)) {
        const QString planId = data.value(QStringLiteral("plan_id"));
        if (planId.isEmpty())
            return std::nullopt;
        const QString base = role == UserRole::player ? QStringLiteral("/study/")
                                                      : QStringLiteral("/training-plans/");
        return base + routing::encodeComponent(planId);
    }
    for (const char* team : kTeamStrategyTypes) {
        if (type == QLatin1String(team))
            return QStringLiteral("/team/strategies");
    }
    if (type == QLatin1String("clarification_raised"))
        return QStringLiteral("/team/analytics");
    if (type == QLatin1String("achievement_unlocked"))
        return QStringLiteral("/achievements");
    return std::nullopt;
}

void NotificationRouter::handleTap(const NotificationData& data)
{
    if (!m_navigate || !m_ready) {
        m_pending = data;
        return;
    }
    UserRole role = UserRole::coach;
    if (isPlanType(data.value(QStringLiteral("type")))) {
        if (data.value(QStringLiteral("plan_id")).isEmpty())
            return;
        const std::optional<UserRole> resolved
            = m_resolver ? m_resolver() : std::optional<UserRole>(UserRole::coach);
        if (!resolved) {
            m_pending = data;
            return;
        }
        role = *resolved;
    }
    if (const std::optional<QString> location = locationFor(data, role))
        m_navigate(*location);
}

void NotificationRouter::attachNavigator(Navigate navigate)
{
    m_navigate = std::move(navigate);
    if (m_ready)
        retryPending();
}

void NotificationRouter::markReady()
{
    m_ready = true;
    m_pending.reset();
}

bool NotificationRouter::dispatchPending()
{
    m_ready = true;
    if (!m_pending)
        return false;
    const NotificationData data = std::move(*m_pending);
    m_pending.reset();
    handleTap(data);
    return !m_pending.has_value();
}

void NotificationRouter::retryPending()
{
    if (!m_ready || !m_pending)
        return;
    const NotificationData data = std::move(*m_pending);
    m_pending.reset();
    handleTap(data);
}

const state::Provider<std::shared_ptr<NotificationRouter>> notificationRouterProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) {
        auto router = std::make_shared<NotificationRouter>(
            [ref]() -> std::optional<UserRole> { return roleInCurrentTeam(ref); });
        // A tap kept while the team or its members loaded goes on once the role is known.
        const std::weak_ptr<NotificationRouter> weak = router;
        const auto retry = [weak](const auto&, const auto&) {
            if (const auto held = weak.lock())
                held->retryPending();
        };
        ref.listen(currentTeamProvider, retry);
        ref.listen(myTeamRoleProvider, retry);
        return router;
    }
};

} // namespace velmora
