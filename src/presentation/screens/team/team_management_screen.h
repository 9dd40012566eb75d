#pragma once

#include "data/models/team/team_models.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QSet>
#include <QString>

#include <functional>

#include <map>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class AppSearchField;
class TeamMemberCard;

// "/team/manage": the team's members by role, each with what the viewer may do to them (role,
// removal, ownership), the weekly leaderboard switch for the owner and the viewer's way out of
// the team. From six members on, a search and role chips narrow the list. UI thread.
class TeamManagementScreen : public HolderWidget {
public:
    TeamManagementScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    AppSearchField* searchField() const { return m_search; }
    // The card of the member with `userId`, or none when it is not shown.
    TeamMemberCard* cardOf(const QString& userId) const;
    void setRoleFilter(std::optional<TeamRole> role);
    void setQuery(const QString& query);

protected:
    void rebuild() override;

private:
    Task<void> refresh();
    // Asks first when `ask` is given, then runs `act`: its failure shows `failureKey` with the
    // error's text, its success `success` (when not empty), then `after` runs. A `progress`
    // text shows as a busy notice while `act` runs.
    Task<void> runFlow(std::optional<ConfirmRequest> ask, std::function<Task<void>()> act,
        const char* failureKey, QString success, std::function<void()> after,
        QString progress = {});
    Task<void> changeRole(TeamMember member, TeamRole role);
    Task<void> confirmRemove(TeamMember member);
    Task<void> confirmTransfer(TeamMember member);
    Task<void> pickNewOwner(std::vector<TeamMember> candidates);
    Task<void> confirmLeave();
    Task<void> confirmDissolve();
    QWidget* leaderboardSwitch(const Team& team, QWidget* parent);
    QString teamName() const;

    routing::AppRouter* m_router;
    QWidget* m_titleBar = nullptr;
    QVBoxLayout* m_column = nullptr;
    // Above the search: the owner-left banner of an archived team.
    QWidget* m_top = nullptr;
    QVBoxLayout* m_topColumn = nullptr;
    QWidget* m_filters = nullptr;
    AppSearchField* m_search = nullptr;
    std::vector<QPushButton*> m_chips;
    QWidget* m_list = nullptr;
    QString m_query;
    std::optional<TeamRole> m_role;
    std::optional<Team> m_team;
    QSet<QString> m_watchedTeams;
    std::map<QString, TeamMemberCard*> m_cards;
};

} // namespace velmora
