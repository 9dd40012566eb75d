#include "presentation/screens/team/team_management_screen.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/team/member_position_sheet.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_member_card.h"
#include "presentation/widgets/team/team_owner_left_banner.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/providers/activity_preference_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_settings_controller.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_member_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t deleteForever = 0xE92B;
constexpr char32_t logout = 0xE9BA;

void clearLayout(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

TeamManagementScreen::TeamManagementScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("TeamManagementScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    routing::AppRouter* at = m_router;
    m_titleBar = teamTitleBar(this, teamText("team.teamMembers"), [at] { leaveScreen(*at); });
    outer->addWidget(m_titleBar);
    const TeamScrollPage body
        = teamScrollPage(this, QStringLiteral("teamManageScroll"), [this] { return refresh(); });
    ScrolledBarShadow::attach(m_titleBar)->follow(body.area);
    QWidget* page = body.page;
    QVBoxLayout* pageColumn = body.column;

    m_top = new QWidget(page);
    m_topColumn = new QVBoxLayout(m_top);
    m_topColumn->setContentsMargins(0, 0, 0, 0);
    m_top->hide();
    pageColumn->addWidget(m_top);

    // The search and the chips stay for the screen's life, so typing keeps its place.
    m_filters = new QWidget(page);
    auto* filters = new QVBoxLayout(m_filters);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(8);
    m_search = new AppSearchField({ .hint = teamText("general.search"),
                                      .onChanged = [this](const QString& text) { setQuery(text); },
                                      .field = nullptr,
                                      .autofocus = false,
                                      .debounce = Scheduler::Milliseconds { 250 },
                                      .onDismiss = {} },
        m_filters);
    filters->addWidget(m_search);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    const std::pair<std::optional<TeamRole>, const char*> roles[]
        = { { std::nullopt, "general.all" }, { TeamRole::coach, "team.roleCoach" },
              { TeamRole::player, "team.rolePlayer" } };
    for (const auto& [role, key] : roles) {
        QPushButton* chip = teamButton(teamText(key), "outlined", m_filters);
        chip->setCheckable(true);
        const std::optional<TeamRole> chosen = role;
        QObject::connect(
            chip, &QPushButton::clicked, this, [this, chosen] { setRoleFilter(chosen); });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);
    filters->addLayout(chips);
    m_filters->hide();

    m_list = new QWidget(page);
    m_column = new QVBoxLayout(m_list);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    pageColumn->addWidget(m_filters);
    pageColumn->addWidget(m_list);
    pageColumn->addStretch(1);
    outer->addWidget(body.area, 1);

    watch(currentTeamProvider);
    watch(currentUserIdProvider);
    watch(teamSettingsControllerProvider);
    watch(memberPositionsProvider);
    watch(selectedActivityProvider);
    listen(teamSettingsControllerProvider, [this](const auto&, const auto& next) {
        if (next.hasError())
            AppSnack::of(this).showOutcome(
                AppSnackKind::error, teamText("team.leaderboardSettingFailed"));
    });
    rebuildNow();
}

Task<void> TeamManagementScreen::refresh()
{
    // The gesture ends at once; the list follows when it has loaded again.
    if (m_team)
        container().invalidate(teamMembersProvider(m_team->id()));
    co_return;
}

TeamMemberCard* TeamManagementScreen::cardOf(const QString& userId) const
{
    const auto it = m_cards.find(userId);
    return it == m_cards.end() ? nullptr : it->second;
}

void TeamManagementScreen::setRoleFilter(std::optional<TeamRole> role)
{
    m_role = role;
    rebuildNow();
}

void TeamManagementScreen::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuildNow();
}

QString TeamManagementScreen::teamName() const
{
    return m_team && m_team->decryptedName() ? *m_team->decryptedName()
                                             : teamText("strategies.team");
}

void TeamManagementScreen::rebuild()
{
    const AppTheme& theme = currentTheme();
    clearLayout(m_column);
    clearLayout(m_topColumn);
    m_top->hide();
    m_cards.clear();
    const state::AsyncValue<std::optional<Team>> current = container().read(currentTeamProvider);
    m_team = current.value() ? *current.value() : std::nullopt;
    if (auto* title = m_titleBar->findChild<QLabel*>(QStringLiteral("pageTitle")))
        title->setText(teamText(m_team ? "team.teamMembers" : "team.members"));
    if (!m_team) {
        m_filters->hide();
        m_column->addWidget(teamLabel(teamText("team.noTeamAvailable"), theme.texts.bodyLarge,
                                m_list, theme.scheme.onSurfaceVariant),
            0, Qt::AlignHCenter);
        return;
    }
    const Team team = *m_team;
    if (!m_watchedTeams.contains(team.id())) {
        m_watchedTeams.insert(team.id());
        watch(teamMembersProvider(team.id()));
    }
    const state::AsyncValue<std::vector<TeamMember>> members
        = container().read(teamMembersProvider(team.id()));
    if (!members.value() && members.hasError()) {
        m_filters->hide();
        auto* glyph = new IconLabel(team_icons::error, 48, m_list);
        glyph->setColor(theme.scheme.error);
        m_column->addWidget(glyph, 0, Qt::AlignHCenter);
        // Centred text over the whole width: a wrapping label placed by alignment is given
        // the height of one line and cuts the rest off.
        QLabel* failure
            = teamLabel(teamText("team.failedToLoadMembers",
                            { { QStringLiteral("error"), teamFailureText(members.error()) } }),
                theme.texts.bodyMedium, m_list);
        failure->setAlignment(Qt::AlignHCenter);
        m_column->addWidget(failure);
        QPushButton* retry = teamButton(teamText("general.retry"), "outlined", m_list);
        const QString id = team.id();
        QObject::connect(retry, &QPushButton::clicked, this,
            [this, id] { container().invalidate(teamMembersProvider(id)); });
        m_column->addWidget(retry, 0, Qt::AlignHCenter);
        return;
    }
    if (!members.value()) {
        auto* busy = new ProgressMark(32, m_list);
        busy->setRunning(true);
        m_column->addWidget(busy, 0, Qt::AlignHCenter);
        m_filters->hide();
        return;
    }
    const std::vector<TeamMember>& list = *members.value();
    m_filters->setVisible(list.size() >= kMemberSearchFrom);
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        const std::optional<TeamRole> chipRole = i == 0 ? std::nullopt
            : i == 1                                    ? std::optional(TeamRole::coach)
                                                        : std::optional(TeamRole::player);
        m_chips[i]->setChecked(chipRole == m_role);
    }
    if (team.status() == TeamStatus::archived) {
        m_topColumn->addWidget(new TeamOwnerLeftBanner(container(), team, m_top));
        m_top->show();
    }
    if (list.empty()) {
        m_column->addWidget(teamLabel(teamText("team.noMembersYet"), theme.texts.bodyMedium, m_list,
                                theme.scheme.onSurfaceVariant),
            0, Qt::AlignHCenter);
        return;
    }
    const std::optional<QString> userId = container().read(currentUserIdProvider);
    const std::vector<TeamMember> sorted = sortedByRole(list);
    std::optional<TeamMember> viewer;
    for (const TeamMember& member : sorted) {
        if (userId && member.userId() == *userId) {
            viewer = member;
            break;
        }
    }
    const bool mayManage
        = viewer && (viewer->role() == TeamRole::owner || viewer->role() == TeamRole::coach);
    const bool viewerIsOwner = viewer && viewer->role() == TeamRole::owner;
    const DateTime now = DateTime::now();
    const PositionCatalog catalog = selectedPositionCatalog(container());
    const auto positions = container().read(memberPositionsProvider).value();
    for (const TeamMember& member : visibleMembers(sorted, m_role, m_query)) {
        const bool isSelf = userId && member.userId() == *userId;
        TeamMemberCard::Callbacks callbacks;
        callbacks.onRemove = [this, member] { runTeamAction(confirmRemove(member)); };
        callbacks.onRoleChange
            = [this, member](TeamRole role) { runTeamAction(changeRole(member, role)); };
        if (viewerIsOwner && !isSelf)
            callbacks.onTransfer = [this, member] { runTeamAction(confirmTransfer(member)); };
        if (mayManage && !catalog.empty())
            callbacks.onPositions = [this, member] {
                runTeamAction(MemberPositionSheet::show(this, container(), member));
            };
        std::optional<MemberPositionAssignment> assignment;
        if (positions)
            assignment = positions->value(member.userId());
        auto* card = new TeamMemberCard(member,
            { .mayManage = mayManage, .viewerIsOwner = viewerIsOwner, .isSelf = isSelf },
            std::move(callbacks), positionLabels(assignment, catalog), now, m_list);
        m_cards[member.userId()] = card;
        m_column->addWidget(card);
    }
    if (viewerIsOwner)
        m_column->addWidget(leaderboardSwitch(team, m_list));
    if (viewer) {
        const std::vector<TeamMember> candidates = transferCandidates(sorted, userId);
        m_column->addSpacing(8);
        m_column->addWidget(teamDangerZone(
            *viewer, !candidates.empty(), [this] { runTeamAction(confirmLeave()); },
            [this, candidates] { runTeamAction(pickNewOwner(candidates)); },
            [this] { runTeamAction(confirmDissolve()); }, m_list));
    }
}

QWidget* TeamManagementScreen::leaderboardSwitch(const Team& team, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    QFrame* card = teamCard(parent, QStringLiteral("leaderboardSwitch"));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    auto* glyph = new IconLabel(team_icons::leaderboard, 22, card);
    glyph->setColor(theme.accentText());
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    ThemeTextStyle title = theme.texts.titleSmall;
    title.weight = 600;
    texts->addWidget(teamLabel(teamText("team.leaderboardSetting"), title, card));
    texts->addWidget(teamLabel(teamText("team.leaderboardSettingHint"), theme.texts.bodySmall, card,
        theme.scheme.onSurfaceVariant));
    line->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(card);
    toggle->setCheckable(true);
    toggle->setAccessibleName(teamText("team.leaderboardSetting"));
    toggle->setChecked(team.leaderboardEnabled());
    toggle->setEnabled(!container().read(teamSettingsControllerProvider).isLoading());
    const QString id = team.id();
    QObject::connect(toggle, &QAbstractButton::clicked, this, [this, id](bool on) {
        runTeamAction(
            container().notifier(teamSettingsControllerProvider)->setLeaderboardEnabled(id, on));
    });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return card;
}

Task<void> TeamManagementScreen::runFlow(std::optional<ConfirmRequest> ask,
    std::function<Task<void>()> act, const char* failureKey, QString success,
    std::function<void()> after, QString progress)
{
    const StillShown shown(this);
    AppSnack snack = AppSnack::of(this);
    if (ask) {
        Task<bool> asking = showConfirm(this, std::move(*ask));
        const bool confirmed = co_await asking;
        if (!confirmed || !shown)
            co_return;
    }
    // Stands until the outcome's snack replaces it: the work takes a call per team row.
    QPointer<SnackBar> notice;
    if (!progress.isEmpty())
        notice
            = snack.show(AppSnackKind::info, progress, std::nullopt, std::chrono::hours(1), true);
    std::exception_ptr failure;
    try {
        Task<void> acting = act();
        co_await acting;
    } catch (...) {
        failure = std::current_exception();
    }
    // The call goes on to its end; a screen gone by then shows nothing of it.
    if (!shown) {
        if (notice)
            notice->close(SnackBar::Closed::removed);
        co_return;
    }
    if (failure) {
        snack.showOutcome(AppSnackKind::error,
            teamText(failureKey, { { QStringLiteral("error"), teamFailureText(failure) } }));
        co_return;
    }
    if (!success.isEmpty())
        snack.show(AppSnackKind::info, success);
    if (after)
        after();
}

Task<void> TeamManagementScreen::changeRole(TeamMember member, TeamRole role)
{
    if (!m_team)
        return Task<void>::ready();
    const std::shared_ptr<TeamMemberActions> actions
        = container().notifier(teamMemberActionsProvider(m_team->id()));
    const QString userId = member.userId();
    return runFlow(std::nullopt,
        [actions, userId, role] { return actions->changeRole(userId, role); },
        "team.failedToChangeRole",
        teamText("team.roleChangedTo", { { QStringLiteral("role"), teamRoleName(role) } }), {});
}

Task<void> TeamManagementScreen::confirmRemove(TeamMember member)
{
    if (!m_team)
        return Task<void>::ready();
    const std::shared_ptr<KeyManager> keys = container().read(backendKeyManagerProvider);
    if (!keys || !keys->hasActiveDek()) {
        showUnlockDialog(*m_router);
        return Task<void>::ready();
    }
    const std::shared_ptr<TeamMemberActions> actions
        = container().notifier(teamMemberActionsProvider(m_team->id()));
    const QString userId = member.userId();
    const auto removal = std::make_shared<MemberRemoval>();
    const auto removing = [actions, userId, removal]() -> Task<void> {
        Task<MemberRemoval> running = actions->removeMember(userId);
        *removal = co_await running;
    };
    // The member is gone even when the key could not be renewed: that is said, not a failure.
    const QPointer<TeamManagementScreen> self(this);
    const auto told = [self, removal] {
        if (!self)
            return;
        QString text = teamText("team.memberRemoved");
        if (!removal->rekeyed)
            text = teamText("team.memberRemovedKeyRenewalPending");
        else if (removal->nameLeft)
            text = teamText("team.memberRemovedNameLeft");
        else if (removal->itemsLeft > 0)
            text = teamText(
                "team.memberRemovedItemsLeft", { { QStringLiteral("n"), removal->itemsLeft } });
        AppSnack::of(self).show(AppSnackKind::info, text);
    };
    return runFlow(ConfirmRequest { .title = teamText("team.removeMemberQuestion"),
                       .message = teamText("team.removeMemberWarning"),
                       .confirmLabel = teamText("general.remove"),
                       .icon = ShellIcons::personRemove,
                       .isDestructive = true,
                       .typeToConfirm = std::nullopt },
        removing, "team.failedToRemoveMember", QString(), told, teamText("team.removingMember"));
}

Task<void> TeamManagementScreen::confirmTransfer(TeamMember member)
{
    if (!m_team)
        return Task<void>::ready();
    const std::shared_ptr<TeamMemberActions> actions
        = container().notifier(teamMemberActionsProvider(m_team->id()));
    const QString userId = member.userId();
    const QString label = memberDialogLabel(member);
    return runFlow(ConfirmRequest { .title = teamText("team.transferOwnershipQuestion",
                                        { { QStringLiteral("name"), label } }),
                       .message = teamText("team.transferOwnershipWarning"),
                       .confirmLabel = teamText("team.makeOwner"),
                       .icon = ShellIcons::starOutline,
                       .isDestructive = false,
                       .typeToConfirm = std::nullopt },
        [actions, userId] { return actions->transferOwnership(userId); },
        "team.failedToTransferOwnership",
        teamText("team.ownershipTransferred", { { QStringLiteral("name"), label } }), {});
}

Task<void> TeamManagementScreen::pickNewOwner(std::vector<TeamMember> candidates)
{
    // The picker: one confirmation per candidate would be clumsy, so the list is the choice.
    // A card of its own: the dialog route draws no ground under its content.
    QFrame* content = teamCard(nullptr, QStringLiteral("transferPicker"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    const AppTheme& theme = currentTheme();
    ThemeTextStyle title = theme.texts.titleMedium;
    title.weight = 600;
    column->addWidget(teamLabel(teamText("team.transferOwnership"), title, content));
    auto chosen = std::make_shared<std::optional<TeamMember>>();
    for (const TeamMember& member : candidates) {
        // One option per candidate: the role's icon, the name and, below it, the role.
        auto* option = new PressFrame(
            [content, chosen, member] {
                *chosen = member;
                popModalOf(content, true);
            },
            content);
        option->setObjectName(QStringLiteral("transferOption"));
        option->setAccessibleName(memberDialogLabel(member));
        auto* line = new QHBoxLayout(option);
        line->setContentsMargins(8, 8, 8, 8);
        line->setSpacing(14);
        auto* glyph = new IconLabel(
            member.role() == TeamRole::coach ? team_icons::admin : team_icons::person, 24, option);
        glyph->setColor(theme.accentText());
        line->addWidget(glyph, 0, Qt::AlignVCenter);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(teamLabel(memberDialogLabel(member), theme.texts.bodyLarge, option));
        names->addWidget(teamLabel(teamRoleName(member.role()), theme.texts.bodySmall, option,
            theme.scheme.onSurfaceVariant));
        line->addLayout(names, 1);
        column->addWidget(option);
    }
    const StillShown shown(this);
    Task<std::any> picking = m_router->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("transfer-picker"), content, true);
    (void)co_await picking;
    if (!shown || !*chosen)
        co_return;
    Task<void> transferring = confirmTransfer(**chosen);
    co_await transferring;
}

Task<void> TeamManagementScreen::confirmLeave()
{
    const std::shared_ptr<CurrentTeam> current = container().notifier(currentTeamProvider);
    routing::AppRouter* router = m_router;
    return runFlow(
        ConfirmRequest {
            .title = teamText("team.leaveTeamQuestion", { { QStringLiteral("name"), teamName() } }),
            .message = teamText("team.leaveTeamWarning"),
            .confirmLabel = teamText("general.leave"),
            .icon = logout,
            .isDestructive = true,
            .typeToConfirm = std::nullopt },
        [current] { return current->leaveTeam(); }, "team.failedToLeaveTeam", {},
        [router] { router->go(QStringLiteral("/strategy-browser?tab=team")); });
}

Task<void> TeamManagementScreen::confirmDissolve()
{
    const std::shared_ptr<CurrentTeam> current = container().notifier(currentTeamProvider);
    routing::AppRouter* router = m_router;
    const QString name = teamName();
    return runFlow(
        ConfirmRequest {
            .title = teamText("team.dissolveTeamQuestion", { { QStringLiteral("name"), name } }),
            .message = teamText("team.dissolveTeamWarning"),
            .confirmLabel = teamText("team.dissolveTeam"),
            .icon = deleteForever,
            .isDestructive = true,
            .typeToConfirm = name },
        [current] { return current->dissolveTeam(); }, "team.failedToDissolveTeam", {},
        [router] { router->go(QStringLiteral("/strategy-browser?tab=team")); });
}

} // namespace velmora
