/*
 * Builds the team hub page and tells the router how to make each of the team screens. The
 * constructor stacks a title bar, the hub view and the bottom navigation, then reports items that
 * a key rotation left behind. That report has two sources, a listener for later counts and one
 * direct read for a count already present, and both go through the same lambda. registerRoutes()
 * is independent of any hub instance and ties route names to factories.
 */
#include "presentation/screens/team/team_hub_screen.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/team/strategy_detail_analytics_screen.h"
#include "presentation/screens/team/team_analytics_screen.h"
#include "presentation/screens/team/team_calendar_screen.h"
#include "presentation/screens/team/team_create_screen.h"
#include "presentation/screens/team/team_invite_screen.h"
#include "presentation/screens/team/team_join_screen.h"
#include "presentation/screens/team/team_management_screen.h"
#include "presentation/screens/team/team_strategy_browser_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/team/team_hub_view.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/providers/team/pending_rekey_runner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

TeamHubScreen::TeamHubScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("TeamHubScreen"));
    setAutoFillBackground(true);
    // No back control: a back request pops, else goes to the role's home.
    routing::setBackAction(*this, [router = &router] { leaveScreen(*router); });
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("teamHubBar"));
    bar->setFixedHeight(56);
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(16, 0, 8, 0);
    // The title takes all the spare width, which pushes the help button to the right edge of the
    // bar.
    line->addWidget(
        teamLabel(teamText("strategies.team"), theme.texts.titleLarge, bar, {}, false), 1);
    line->addWidget(new HelpButton(&router, HelpSource::teamHub, FaqCategory::sharing, bar));
    column->addWidget(bar);
    m_view = new TeamHubView(container, router, this);
    // The view alone has a stretch, so it takes the height left between the fixed bar and the
    // navigation.
    column->addWidget(m_view, 1);
    column->addWidget(new AppBottomNav(container, router, 1, this));
    // A rotation resumed at the team's load that left items under the old key says so once.
    const auto tellItemsLeft = [this](int64_t left) {
        // A count of zero means nothing was left behind, and without this return the user would be
        // told about zero items.
        if (left <= 0)
            return;
        AppSnack::of(this).show(AppSnackKind::info,
            teamText("team.keyRenewedItemsLeft", { { QStringLiteral("n"), left } }));
        // Taking the count after showing it is what keeps the message from being repeated when the
        // hub is opened again. The explicit this-> is needed because the constructor's parameter
        // hides the method of the same name.
        this->container().notifier(rekeyItemsLeftProvider)->take();
    };
    // The lambda is captured by copy, because the local one is gone once the constructor returns
    // and the listener runs later.
    listen(rekeyItemsLeftProvider,
        [tellItemsLeft](
            const std::optional<int64_t>&, const int64_t& left) { tellItemsLeft(left); });
    // The listener reports changes, so a count set before the hub opened needs this read. If 3
    // items were already left, the read yields 3 and the message appears with n = 3; if the count
    // is still 0, nothing shows until the listener hears of a new one.
    tellItemsLeft(container.read(rekeyItemsLeftProvider));
}

// Has to run before the router is asked for one of these names. The factories capture nothing:
// each takes the container from the router that calls it, so no screen or router needs to exist at
// registration. The names must match the router's own spelling exactly, since they are plain
// strings that the compiler cannot check.
void TeamHubScreen::registerRoutes()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("team-hub"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new TeamHubScreen(router.container(), router, parent);
        });
    routing::AppRouter::setScreenFactory(QStringLiteral("team-create"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new TeamCreateScreen(router.container(), router, parent);
        });
    routing::AppRouter::setScreenFactory(QStringLiteral("team-calendar"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new TeamCalendarScreen(router.container(), router, parent);
        });
    routing::AppRouter::setScreenFactory(QStringLiteral("team-manage"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new TeamManagementScreen(router.container(), router, parent);
        });
    routing::AppRouter::setScreenFactory(QStringLiteral("team-strategies"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new TeamStrategyBrowserScreen(router.container(), router, parent);
        });
    routing::AppRouter::setScreenFactory(QStringLiteral("team-analytics"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new TeamAnalyticsScreen(router.container(), router, parent);
        });
    // Unlike the plain team pages, this one needs to know which strategy it is about, so its
    // factory reads the id from the route's arguments and passes it on as text.
    routing::AppRouter::setScreenFactory(QStringLiteral("strategy-detail-analytics"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new StrategyDetailAnalyticsScreen(router.container(), router,
                arguments.value(QStringLiteral("strategyId")).toString(), parent);
        });
    routing::AppRouter::setScreenFactory(QStringLiteral("team-invite"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new TeamInviteScreen(router.container(), router, parent);
        });
    // Both values are passed as strings, so swapping them would still compile; the team id goes
    // first and the invite token second.
    routing::AppRouter::setScreenFactory(QStringLiteral("team-join"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new TeamJoinScreen(router.container(), router,
                arguments.value(QStringLiteral("teamId")).toString(),
                arguments.value(QStringLiteral("inviteToken")).toString(), parent);
        });
}

} // namespace velmora
