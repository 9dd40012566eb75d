#include "presentation/widgets/team/team_hub_view.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_invitations.h"
#include "data/providers/team/team_members.h"
#include "data/services/team/team_hub_rules.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/team/team_hub_board.h"
#include "presentation/widgets/team/team_landing_view.h"
#include "presentation/widgets/team/team_parts.h"

#include "core/async/scheduler.h"

#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

namespace {

// The team a value carries, also while it reloads or after a failed reload.
std::optional<Team> teamOf(const state::AsyncValue<std::optional<Team>>& value)
{
    return value.value() ? *value.value() : std::nullopt;
}

} // namespace

TeamHubView::TeamHubView(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("TeamHubView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    watch(currentTeamProvider);
    listen(currentTeamProvider, [this](const auto& previous, const auto& next) {
        if (!previous)
            return;
        const std::optional<Team> after = teamOf(next);
        if (!keysRotated(teamOf(*previous), after) || !canInvite(this->container(), *after))
            return;
        m_rotatedTeamId = after->id();
        m_rotatedVersion = after->gskVersion();
        tellRotation();
    });
    rebuildNow();
}

void TeamHubView::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    tellRotation();
}

void TeamHubView::tellRotation()
{
    // A hub under another page waits until it is shown again: snack bars replace each other, so
    // telling now would take the outcome of what the user does on that page (removing a member
    // rotates the key) off the screen.
    if (!m_rotatedTeamId || !isVisible())
        return;
    const QString rotated = *std::exchange(m_rotatedTeamId, std::nullopt);
    // Nothing to tell of a team left meanwhile.
    const std::optional<Team> team = teamOf(container().read(currentTeamProvider));
    if (!team || team->id() != rotated)
        return;
    // A link made under the new key is good: the warning is for links made before the rotation.
    const auto invitations = container().read(teamInvitationsProvider(rotated));
    if (invitations.value()) {
        for (const TeamInvitation& invitation : *invitations.value()) {
            if (invitation.gskVersionAtCreation().value_or(0) >= m_rotatedVersion)
                return;
        }
    }
    AppSnack::of(this).show(AppSnackKind::warning, teamText("team.inviteLinksExpiredAfterRotation"),
        std::nullopt, std::chrono::milliseconds(6000));
}

bool TeamHubView::canInvite(state::ProviderContainer& container, const Team& team)
{
    const std::optional<QString> userId = container.read(currentUserIdProvider);
    const state::AsyncValue<std::vector<TeamMember>> members
        = container.read(teamMembersProvider(team.id()));
    if (!userId || !members.value())
        return false;
    for (const TeamMember& member : *members.value()) {
        if (member.userId() == *userId)
            return member.role() != TeamRole::player;
    }
    return false;
}

void TeamHubView::show(QWidget* widget, Face face)
{
    if (m_shown) {
        m_layout->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = widget;
    m_face = face;
    m_layout->addWidget(widget, 1);
    widget->show();
}

void TeamHubView::rebuild()
{
    const state::AsyncValue<std::optional<Team>> current = container().read(currentTeamProvider);
    // A reload that still carries its team keeps the board in place.
    const std::optional<Team> team = teamOf(current);
    if (current.isLoading() && !current.value()) {
        if (m_face != Face::loading || !m_shown) {
            auto* holder = new QWidget(this);
            auto* column = new QVBoxLayout(holder);
            auto* spinner = new ProgressMark(36, holder);
            spinner->setRunning(true);
            column->addWidget(spinner, 0, Qt::AlignCenter);
            show(holder, Face::loading);
        }
        m_boardTeam.reset();
        return;
    }
    if (current.hasError() && !current.value()) {
        if (m_face != Face::failed) {
            state::ProviderContainer* held = &container();
            show(new ErrorStateView(
                     teamText("team.failedToLoadTeam"),
                     [held] { held->invalidate(currentTeamProvider); }, teamText("general.retry"),
                     this),
                Face::failed);
        }
        m_boardTeam.reset();
        return;
    }
    if (!team) {
        if (m_face != Face::landing)
            show(new TeamLandingView(container(), *m_router, this), Face::landing);
        m_boardTeam.reset();
        // A load under way may bring a team (one just joined): a parting is told once it settles.
        if (!current.isLoading())
            tellDeparture();
        return;
    }
    // The board leaves a parting not told yet in place: the next landing tells it.
    if (m_face != Face::board || m_boardTeam != team) {
        m_boardTeam = team;
        show(new TeamHubBoard(container(), *m_router, *team, this), Face::board);
    }
}

void TeamHubView::tellDeparture()
{
    const std::optional<TeamDeparture> departure
        = container().notifier(currentTeamProvider)->consumeDeparture();
    if (!departure)
        return;
    const char* key = departure->kind == TeamDepartureKind::dissolved ? "team.teamDissolved"
        : departure->kind == TeamDepartureKind::left                  ? "team.leftTeam"
                                                                      : "team.removedFromTeam";
    const QString message = teamText(key, { { QStringLiteral("name"), departure->teamName } });
    QPointer<TeamHubView> self(this);
    Scheduler::current().addPostFrameCallback([self, message] {
        if (!self || !StillShown(self.data()))
            return;
        AppSnack::of(self.data())
            .show(AppSnackKind::info, message, std::nullopt, std::chrono::milliseconds(5000));
    });
}

} // namespace velmora
