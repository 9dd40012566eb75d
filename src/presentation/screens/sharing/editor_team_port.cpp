/*
 * Gives the editor its view of the team and of the signed-in account by reading state providers
 * through a container. The team port also subscribes to two team providers when it is made and
 * closes those subscriptions when it goes, while the account side just reads. Nothing is cached
 * here, so two calls in a row can give different answers. Both keep a plain pointer to the
 * container, which therefore has to outlive them.
 */
#include "presentation/screens/sharing/editor_team_port.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/services/team/team_hub_rules.h"

#include "core/state/provider_container.h"

#include <functional>
#include <type_traits>

namespace velmora {

namespace {

class TeamPort final : public EditorTeamAccess {
public:
    explicit TeamPort(state::ProviderContainer& container)
        : m_container(&container)
    {
        // Watched for the port's life: the user's role keeps the team and its members loaded.
        keep(myTeamRoleProvider);
        keep(teamStrategiesProvider);
    }
    ~TeamPort() override
    {
        // Runs before m_closes itself is destroyed, so the closures can still be called.
        for (const auto& close : m_closes)
            close();
    }

    std::optional<TeamSnapshot> currentTeam() const override
    {
        const auto team = m_container->read(currentTeamProvider);
        // Two things can be absent: the loaded value and, inside it, the team. Either one gives no
        // snapshot.
        if (!team.value() || !*team.value())
            return std::nullopt;
        const Team& current = **team.value();
        TeamSnapshot snapshot;
        snapshot.teamId = current.id();
        snapshot.ownerId = current.ownerId().value_or(QString());
        snapshot.canWrite = TeamSunset::canWrite(current, DateTime::now());
        const std::optional<QString> userId = m_container->read(currentUserIdProvider);
        if (const std::optional<TeamRole> role = m_container->read(myTeamRoleProvider);
            role && userId) {
            // Only the user's own membership is listed, put together from the role and the id. If
            // either is missing, members stays empty.
            TeamMember::Fields me;
            me.teamId = current.id();
            me.userId = *userId;
            me.role = *role;
            me.status = TeamMemberStatus::active;
            snapshot.members.push_back(TeamMember(std::move(me)));
        }
        const auto strategies = m_container->read(teamStrategiesProvider);
        // With no plays loaded the snapshot is still returned, just without them.
        if (strategies.value())
            snapshot.strategies = *strategies.value();
        return snapshot;
    }

    Task<void> updateSharedStrategy(
        const Strategy& strategy, const QString& teamStrategyId) override
    {
        return m_container->notifier(teamStrategiesProvider)
            ->updateSharedStrategy(strategy, teamStrategyId);
    }

private:
    template<typename P> void keep(const P& provider)
    {
        using State = typename std::remove_cvref_t<P>::State;
        // std::function takes only copyable closures, so the subscription sits behind a
        // shared_ptr. The listener does nothing, because what counts is that the subscription
        // exists.
        auto held = std::make_shared<state::ProviderSubscription<State>>(
            m_container->listen(provider, [](const auto&, const auto&) {}));
        m_closes.push_back([held] { held->close(); });
    }

    state::ProviderContainer* m_container;
    std::vector<std::function<void()>> m_closes;
};

class Account final : public AccountInfo {
public:
    explicit Account(state::ProviderContainer& container)
        : m_container(&container)
    {
    }
    std::optional<QString> userId() const override
    {
        return m_container->read(currentUserIdProvider);
    }
    std::optional<QString> email() const override
    {
        const auto auth = m_container->read(authProvider);
        if (!auth.value() || !auth.value()->user || auth.value()->user->email.isEmpty())
            return std::nullopt;
        return auth.value()->user->email;
    }

private:
    state::ProviderContainer* m_container;
};

} // namespace

std::shared_ptr<EditorTeamAccess> makeEditorTeamAccess(state::ProviderContainer& container)
{
    return std::make_shared<TeamPort>(container);
}

std::shared_ptr<AccountInfo> makeEditorAccountInfo(state::ProviderContainer& container)
{
    return std::make_shared<Account>(container);
}

} // namespace velmora
